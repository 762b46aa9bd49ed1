/*
 * Works a pseudo-terminal from its master side with ioctl, write, poll and read; ReadPtyUntil is
 * built on ReadPtyUntilQuiet.
 */
#include "testing/pty_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

namespace vimo {

bool SetPtySize(int master, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return ioctl(master, TIOCSWINSZ, &size) == 0;
}

bool TypeIntoPty(int master, std::string_view bytes) {
  // A failed write returns -1, which equals no size, so it gives false too.
  return write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string ReadPtyUntilQuiet(int master, int quiet_ms) {
  std::string out;
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, quiet_ms) > 0) {
    char buffer[8192];
    const ssize_t n = read(master, buffer, sizeof buffer);
    // End of file and a read error both end the reading; what came before is still returned.
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

std::string ReadPtyUntil(int master, std::string_view text, int limit_ms, int quiet_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  std::string out;
  // Searches all that came, so a text split over two reads is found. The limit is checked only
  // between quiet spells, so steady output can overrun it.
  while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    out += ReadPtyUntilQuiet(master, quiet_ms);
  }
  return out;
}

}  // namespace vimo
