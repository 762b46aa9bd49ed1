// vimo-csv: moves cards between a card file and CSV. "export" writes the
// cards of a file as CSV on standard output; "import" appends the rows of
// CSV on standard input to a card file, and writes nothing unless every row
// is good (or --skip-bad is given).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "csv/card_csv.h"
#include "platform/file_lock.h"
#include "platform/posix_disk.h"
#include "platform/run_error.h"
#include "records/card_record.h"

namespace {

constexpr char kUsage[] =
    "brug: vimo-csv export FIL.dat > kort.csv\n"
    "      vimo-csv import [--skip-bad] [--no-header] FIL.dat < kort.csv\n"
    "      vimo-csv --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "Flytter kort mellem et kartotek (FIL.dat) og CSV (RFC 4180, UTF-8).\n"
    "\n"
    "export  skriver kortene som CSV på standardud; første række er\n"
    "        feltnavnene fra design.002 i den aktuelle mappe, ellers\n"
    "        Navn,Felt2,Felt3,Nummer.\n"
    "import  føjer rækkerne fra standardind til kartoteket (det oprettes, hvis\n"
    "        det ikke findes). Første række er feltnavnene og springes over.\n"
    "        Hele inddata kontrolleres først; er én række forkert, skrives\n"
    "        intet, og hver forkert række nævnes på standardfejl.\n"
    "  --skip-bad   tilføj de gode rækker og nævn de forkerte på standardfejl\n"
    "  --no-header  første række er også et kort\n"
    "\n"
    "Afslutningskode: 0 udført, 1 inddata afvist eller en fil fejlede,\n"
    "2 forkert kommandolinje. Se man vimo-csv.\n";

constexpr char kVersion[] = "vimo-csv (VIMO Vizevuri) " VIMO_VERSION "\n";

// One line on standard error: "vimo-csv: <file>: <what>".
void Complain(std::string_view file, std::string_view what) {
  std::string line = "vimo-csv: ";
  if (!file.empty()) line += std::string(file) + ": ";
  line += what;
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

std::string ErrnoText(int error, vimo::RunErrorCode fallback) {
  return std::string(vimo::RunErrorMeaning(vimo::RunErrorFromErrno(error, fallback)));
}

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t done = write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

bool PwriteAll(int fd, const char* data, size_t n, off_t offset) {
  while (n > 0) {
    const ssize_t done = pwrite(fd, data, n, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    n -= static_cast<size_t>(done);
    offset += done;
  }
  return true;
}

// Reads up to `n` bytes, fewer only at the end; -1 on failure.
ssize_t ReadFull(int fd, char* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = read(fd, buffer + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// Appends everything left to read from `fd` to `out`; false on failure.
bool ReadAll(int fd, size_t chunk_size, std::string& out) {
  std::string chunk(chunk_size, '\0');
  ssize_t got;
  while ((got = ReadFull(fd, chunk.data(), chunk.size())) > 0) out.append(chunk.data(), got);
  return got == 0;
}

// The labels of design.002 in the current directory, or the defaults.
vimo::CardLabels CurrentLabels() {
  const int fd = open(vimo::PathOnDisk("design.002").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return vimo::DefaultCardLabels();
  std::string all;
  const bool read = ReadAll(fd, 4096, all);
  close(fd);
  return read ? vimo::LabelsFromDesignFile(all) : vimo::DefaultCardLabels();
}

// Opens a card file, which must be a regular file; -1 after saying why not.
// A file whose name differs in case only (KUNDER.DAT) is the one opened.
int OpenCardFile(const char* file, int flags, vimo::RunErrorCode fallback, struct stat& st) {
  // Without blocking, so that a named pipe under the name cannot hang us.
  const int fd =
      open(vimo::PathOnDisk(file).c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
  const int error = fd < 0 ? errno : EISDIR;
  if (fd >= 0) close(fd);
  Complain(file, ErrnoText(error, fallback));
  return -1;
}

int Export(const char* file) {
  struct stat st;
  const int fd = OpenCardFile(file, O_RDONLY, vimo::kDiskReadError, st);
  if (fd < 0) return 1;
  std::string out;
  out.reserve(1 << 21);
  vimo::AppendCsvHeader(CurrentLabels(), out);

  constexpr size_t kCardsPerRead = 8192;
  std::vector<vimo::CardRecord> cards(kCardsPerRead);
  char* buffer = reinterpret_cast<char*>(cards.data());
  const size_t buffer_size = kCardsPerRead * vimo::kCardSize;
  ssize_t got;
  size_t tail = 0;
  uint64_t offset = 0;
  for (;;) {
    // Shared, as the program reads: no card half written by another.
    vimo::LockFileRange(fd, offset, buffer_size, /*exclusive=*/false);
    got = ReadFull(fd, buffer, buffer_size);
    vimo::UnlockFileRange(fd, offset, buffer_size);
    if (got <= 0) break;
    offset += got;
    const size_t whole = static_cast<size_t>(got) / vimo::kCardSize;
    tail = static_cast<size_t>(got) % vimo::kCardSize;
    for (size_t k = 0; k < whole; ++k) {
      vimo::AppendCardRow(cards[k], out);
      if (out.size() >= (1 << 20)) {
        if (!WriteAll(STDOUT_FILENO, out.data(), out.size())) {
          Complain("standardud", ErrnoText(errno, vimo::kDiskWriteError));
          close(fd);
          return 1;
        }
        out.clear();
      }
    }
    if (static_cast<size_t>(got) < buffer_size) break;  // the end of the file
  }
  const int read_error = got < 0 ? errno : 0;
  close(fd);
  if (read_error != 0) {
    Complain(file, ErrnoText(read_error, vimo::kDiskReadError));
    return 1;
  }
  if (!WriteAll(STDOUT_FILENO, out.data(), out.size())) {
    Complain("standardud", ErrnoText(errno, vimo::kDiskWriteError));
    return 1;
  }
  if (tail != 0)
    Complain(file,
             "de sidste " + std::to_string(tail) + " byte er ikke et helt kort og er ikke med");
  return 0;
}

// "1 række", "2 rækker".
std::string RowCount(size_t n) { return std::to_string(n) + (n == 1 ? " række" : " rækker"); }

int Import(const char* file, bool skip_bad, bool header) {
  std::string csv;
  {
    struct stat in;
    if (fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode)) csv.reserve(in.st_size);
    if (!ReadAll(STDIN_FILENO, 1 << 20, csv)) {
      Complain("standardind", ErrnoText(errno, vimo::kDiskReadError));
      return 1;
    }
  }
  const vimo::CsvImport rows = vimo::ReadCardsCsv(csv, CurrentLabels(), header);
  csv = std::string();
  if (rows.header_looks_like_a_card)
    Complain(file,
             "række 1 er læst som overskrift, men ender med et tal som et kort; "
             "er den et kort, så brug --no-header");
  for (const std::string& bad : rows.bad_rows) Complain(file, bad);
  if (!rows.bad_rows.empty() && !skip_bad) {
    Complain(file, RowCount(rows.bad_rows.size()) + " afvist, intet er skrevet");
    return 1;
  }

  struct stat st;
  const int fd = OpenCardFile(file, O_RDWR | O_CREAT, vimo::kDiskWriteError, st);
  if (fd < 0) return 1;
  // New cards go after the last whole card of the file as it is under the
  // lock on the whole file that the program takes to add a card, so the two
  // take turns.
  vimo::LockFileRange(fd, 0, 0, /*exclusive=*/true);
  if (fstat(fd, &st) != 0) {
    Complain(file, ErrnoText(errno, vimo::kDiskWriteError));
    close(fd);
    return 1;
  }
  const off_t end = st.st_size / vimo::kCardSize * vimo::kCardSize;
  const auto* data = reinterpret_cast<const char*>(rows.cards.data());
  if (!PwriteAll(fd, data, rows.cards.size() * vimo::kCardSize, end)) {
    const int error = errno;
    [[maybe_unused]] const int restored = ftruncate(fd, st.st_size);  // nothing of it stays
    close(fd);
    Complain(file, ErrnoText(error, vimo::kDiskWriteError) + ", intet er skrevet");
    return 1;
  }
  vimo::UnlockFileRange(fd, 0, 0);
  if (close(fd) != 0) {
    Complain(file, ErrnoText(errno, vimo::kDiskWriteError));
    return 1;
  }
  if (!rows.bad_rows.empty())
    Complain(file, std::to_string(rows.cards.size()) + " kort tilføjet, " +
                       RowCount(rows.bad_rows.size()) + " sprunget over");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, reported, rather than end us.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::fputs(kVersion, stdout);
    return 0;
  }
  if (args.size() == 2 && args[0] == "export" && !args[1].starts_with("-")) return Export(argv[2]);
  if (!args.empty() && args[0] == "import") {
    bool skip_bad = false;
    bool header = true;
    const char* file = nullptr;
    bool usable = true;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--skip-bad") {
        skip_bad = true;
      } else if (args[i] == "--no-header") {
        header = false;
      } else if (!args[i].starts_with("-") && !file) {
        file = argv[i + 1];
      } else {
        usable = false;
      }
    }
    if (usable && file) return Import(file, skip_bad, header);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
