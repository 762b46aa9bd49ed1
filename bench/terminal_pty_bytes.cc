// Bytes the real program sends to its terminal: vimo runs on a
// pseudo-terminal of 80x25 in a fresh directory holding a complete design,
// and everything it writes is counted. Reports the start up to the main
// menu, the menu's frame, a turn that changes nothing (an unlisted key),
// full redraws after resizes, and the end (ALT-Q).
//
//   terminal_pty_bytes [path/to/vimo] [TERM]
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing/pty_io.h"

namespace {

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int master = -1;
std::string output;  // everything read so far

// Reads until the output has been quiet for `quiet_ms` (or the program
// ended); returns what came.
std::string ReadQuiet(int quiet_ms) {
  std::string got = vimo::ReadPtyUntilQuiet(master, quiet_ms);
  output += got;
  return got;
}

// Reads until `text` has come (at most `limit_ms`), then until quiet.
std::string ReadUntil(const std::string& text, int limit_ms, int quiet_ms) {
  std::string got = vimo::ReadPtyUntil(master, text, limit_ms, 20);
  output += got;
  return got + ReadQuiet(quiet_ms);
}

void Send(const char* keys) {
  if (!vimo::TypeIntoPty(master, keys)) perror("write");
}

void PutText(std::vector<char>& record, int offset, int capacity, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(capacity));
  record[offset] = static_cast<char>(n);
  std::memcpy(&record[offset + 1], text.data(), n);
}

// design.001-003 as a finished design leaves them (texts in ASCII, which
// code page 865 shares).
void WriteDesign(const std::string& dir) {
  std::vector<char> menu(256), labels(256), colours(256);
  PutText(menu, 235, 20, "VIMO KARTOTEK");
  PutText(menu, 0, 20, "HOVEDMENU");
  const int items[] = {32, 64, 96, 128, 149, 171, 193, 214};
  const char* texts[] = {"Opret", "Tilfoej", "Vis", "Find", "Ret", "Sorter", "Udtag", "Slut"};
  for (int i = 0; i < 8; ++i) PutText(menu, items[i], 20, texts[i]);
  const int label_offsets[] = {21, 53, 85, 117};
  const char* label_texts[] = {"Navn", "Adresse", "By", "Telefon"};
  for (int i = 0; i < 4; ++i) PutText(labels, label_offsets[i], 10, label_texts[i]);
  colours[170] = 1;
  colours[192] = 14;
  for (auto [name, record] :
       {std::pair{"design.001", &menu}, {"design.002", &labels}, {"design.003", &colours}}) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f || std::fwrite(record->data(), 1, 256, f) != 256) std::perror(name);
    if (f) std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  char vimo[PATH_MAX];
  if (!realpath(argc > 1 && *argv[1] ? argv[1] : VIMO_BINARY, vimo)) return perror("vimo"), 1;
  const char* term = argc > 2 ? argv[2] : "xterm-256color";
  char dir_template[] = "/tmp/vimo-bench.XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (!dir) return perror("mkdtemp"), 1;
  WriteDesign(dir);

  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return perror("forkpty"), 1;
  if (child == 0) {
    if (chdir(dir) != 0) _exit(126);
    setenv("TERM", term, 1);
    execl(vimo, vimo, static_cast<char*>(nullptr));
    _exit(127);
  }

  const int64_t start = NowMs();
  // The splash ends with a 2.5 s wait; the menu comes after it in one go.
  std::string before_menu;
  std::string burst;
  const int64_t limit = start + 15000;
  while (NowMs() < limit) {
    burst = ReadQuiet(300);
    if (burst.find("Indtast \xc3\xb8nske") != std::string::npos) break;
    before_menu += burst;
  }
  const std::string menu = burst;
  if (menu.find("Indtast") == std::string::npos) {
    std::fprintf(stderr, "no main menu within 15 s (%zu bytes read)\n", output.size());
    kill(child, SIGKILL);
    return 1;
  }

  Send("x");
  const std::string unchanged = ReadQuiet(300);
  std::string ten;
  for (int i = 0; i < 10; ++i) {
    Send("x");
    ten += ReadQuiet(100);
  }

  vimo::SetPtySize(master, 100, 30);
  const std::string grown = ReadUntil("Indtast", 2000, 200);
  vimo::SetPtySize(master, 80, 25);
  const std::string back = ReadUntil("Indtast", 2000, 200);
  Send("x");
  const std::string unchanged_after_resize = ReadQuiet(300);

  Send("\033q");  // ALT-Q
  const std::string end = ReadQuiet(500);
  int status = 0;
  waitpid(child, &status, 0);

  std::printf("vimo on a pseudo-terminal, TERM=%s, 80x25\n", term);
  std::printf("  start up to the main menu (zoom boxes, version window): %7zu bytes\n",
              before_menu.size());
  std::printf("  first main-menu frame:                                  %7zu bytes\n",
              menu.size());
  std::printf("  unchanged turn (unlisted key \"x\"), target <= 64:        %7zu bytes\n",
              unchanged.size());
  std::printf("  ten more unchanged turns:                               %7zu bytes\n", ten.size());
  std::printf("  full redraw after a resize to 100x30 (clears the rest): %7zu bytes\n",
              grown.size());
  std::printf("  full redraw after the resize back to 80x25:             %7zu bytes\n",
              back.size());
  std::printf("  unchanged turn after that:                              %7zu bytes\n",
              unchanged_after_resize.size());
  std::printf("  ALT-Q (restore, prompt below the picture):              %7zu bytes\n", end.size());
  std::printf("  exit code %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  if (std::system((std::string("rm -rf ") + dir).c_str()) != 0) {
    std::fprintf(stderr, "could not remove %s\n", dir);
  }
  return unchanged.size() <= 64 ? 0 : 1;
}
