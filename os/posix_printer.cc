#include "os/posix_printer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "os/cp865.h"

namespace vimo {
namespace {

// How long the test write waits for a job to take its byte, and for a
// device to take it at all.
constexpr int kTestPatienceMs = 1000;
// How long a job's group has between SIGTERM and SIGKILL.
constexpr int kTermGraceMs = 2000;
// How long the print system may take to name its default destination.
constexpr int kLookupLimitMs = 2000;
// The most of a job's error line kept for the screen and the report.
constexpr size_t kErrorLineMax = 200;

constexpr std::string_view kDefaultDestination = "system default destination: ";

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A path under /dev/ is a device, never created.
bool IsDevicePath(const std::string& path) { return path.rfind("/dev/", 0) == 0; }

bool IsCharacterDevice(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The listing in UTF-8: line ends and form feeds as they are, every other
// byte as its glyph on the screen.
std::string ListingUtf8(std::string_view bytes) {
  const std::array<std::string, 256>& glyphs = Cp865Utf8Glyphs();
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char b : bytes) {
    if (b == '\r' || b == '\n' || b == '\f') out += b;
    else out += glyphs[static_cast<uint8_t>(b)];
  }
  return out;
}

// A line from a job for the screen: code page 865, a "?" for whatever it
// cannot show (control characters included), at most kErrorLineMax bytes.
std::string ScreenLine(const std::string& utf8) {
  std::string line = FileNameToCp865(utf8);
  if (line.size() > kErrorLineMax) line.resize(kErrorLineMax);
  return line;
}

// The width of the printer dialog's row for the line, after its first
// column.
constexpr size_t kPathLineWidth = 79;

// "PATH: what is wrong" in code page 865, the start of a long path left
// out so that the reason fits the dialog's row.
std::string PathLine(const std::string& path, std::string_view reason) {
  std::string shown = FileNameToCp865(path);
  const size_t room = kPathLineWidth > reason.size() + 2 ? kPathLineWidth - reason.size() - 2 : 0;
  if (shown.size() > room && room > 3) shown = "..." + shown.substr(shown.size() - (room - 3));
  return shown + ": " + std::string(reason);
}

// Why a printer path could not be opened (`opening`) or written to, from
// errno, in code page 865.
std::string PathFailure(const std::string& path, int error, bool opening) {
  switch (error) {
    case ENOENT:  // a listing file is created, so its directory is missing
      return std::string(IsDevicePath(path) ? "findes ikke"_cp : "mappen findes ikke"_cp);
    case ENOTDIR: return std::string("en del af stien er ikke en mappe"_cp);
    case EACCES:
    case EPERM: return std::string("adgang nægtet"_cp);
    case EROFS: return std::string("filsystemet er skrivebeskyttet"_cp);
    case EISDIR: return std::string("er en mappe"_cp);
    case ENXIO: {
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
        return std::string("ingen læser fra røret"_cp);
      return std::string("enheden er ikke tilsluttet"_cp);
    }
    case ENODEV: return std::string("enheden er ikke tilsluttet"_cp);
    case EPIPE: return std::string("ingen læser fra røret længere"_cp);
    case EIO: return std::string("enheden svarer ikke"_cp);
    case EBUSY:
    case EAGAIN: return std::string("enheden er optaget"_cp);
    case ENOSPC:
    case EDQUOT: return std::string("der er ikke mere plads"_cp);
    case EFBIG: return std::string("filen er for stor"_cp);
    case ELOOP: return std::string("for mange symbolske link"_cp);
    case ENAMETOOLONG: return std::string("navnet er for langt"_cp);
    case EMFILE:
    case ENFILE: return std::string("for mange åbne filer"_cp);
    default: break;
  }
  return std::string(opening ? "kan ikke åbnes (fejl "_cp : "skrivefejl (fejl "_cp) +
         std::to_string(error) + ")";
}

std::string DescribeEnd(const ChildProcess& job) {
  if (job.signal() != 0) return "kommandoen blev stoppet af signal " + std::to_string(job.signal());
  return "kommandoen sluttede med status " + std::to_string(job.exit_code());
}

}  // namespace

PosixPrinter::PosixPrinter(PrinterSettings settings, WaitClock& clock)
    : settings_(std::move(settings)), clock_(clock) {
  const std::string& setting = settings_.printer;
  if (setting.empty()) {
    kind_ = Kind::kDefault;
  } else if (setting[0] == '|') {
    kind_ = Kind::kCommand;
    target_ = setting.substr(1);
  } else if (setting.rfind("cups:", 0) == 0) {
    kind_ = Kind::kPrintSystem;
    target_ = setting.substr(5);
  } else {
    kind_ = Kind::kPath;
    target_ = setting;
  }
  const std::string charset = Lower(settings_.charset);
  utf8_setting_ = charset == "utf-8" || charset == "utf8";
  charset_known_ = utf8_setting_ || charset.empty() || charset == "cp865";
}

PosixPrinter::~PosixPrinter() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // A job cut off by the end of the run is given a moment to end with the
  // input it has, and then ended: nothing of it is left running.
  if (job_) {
    job_->CloseInput();
    const int64_t start = clock_.NowMs();
    while (!job_->ended() && clock_.NowMs() - start < 200) job_->Wait(200);
    job_->EndGroup(kTermGraceMs);
  }
}

void PosixPrinter::OpenAtStart() {
  if (kind_ == Kind::kDefault) {
    if (charset_known_ && IsCharacterDevice(settings_.default_device))
      OpenPath(settings_.default_device);
    return;
  }
  if (kind_ != Kind::kPath || !charset_known_) return;
  struct stat st;
  if (::stat(target_.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode)) return;
  OpenPath(target_);
}

bool PosixPrinter::Open() {
  if (!charset_known_ && kind_ != Kind::kPrintSystem) {
    failure_ = "ukendt VIMO_PRINTER_CHARSET";
    error_line_ = "VIMO_PRINTER_CHARSET skal være utf-8 eller cp865"_cp;
    return false;
  }
  switch (kind_) {
    case Kind::kPath: return OpenPath(target_);
    case Kind::kCommand: return StartJob({"/bin/sh", "-c", target_}, utf8_setting_);
    case Kind::kPrintSystem:
      if (target_.empty()) return StartJob({"lp", "-s"}, true);
      return StartJob({"lp", "-s", "-d", target_}, true);
    case Kind::kDefault:
      if (IsCharacterDevice(settings_.default_device)) return OpenPath(settings_.default_device);
      if (DefaultDestination()) return StartJob({"lp", "-s"}, true);
      failure_ = "ingen printer";
      error_line_ = "Ingen printer: sæt VIMO_PRINTER, se man vimo"_cp;
      return false;
  }
  return false;
}

bool PosixPrinter::OpenPath(const std::string& path) {
  // A device is never created; a listing file is created if need be.
  const int flags =
      O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (IsDevicePath(path) ? 0 : O_CREAT);
  do {
    fd_ = ::open(path.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    error_line_ = PathLine(path, PathFailure(path, errno, /*opening=*/true));
    return false;
  }
  path_ = path;
  struct stat st;
  per_listing_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  utf8_ = utf8_setting_;
  return true;
}

bool PosixPrinter::StartJob(std::vector<std::string> argv, bool utf8) {
  auto job = std::make_unique<ChildProcess>(clock_);
  ChildProcess::Command command;
  command.argv = std::move(argv);
  if (!job->Start(command)) {
    const bool missing = errno == ENOENT;
    failure_ = "kommandoen kan ikke startes";
    const std::string& program = command.argv[0];
    if (program == "lp" && missing) error_line_ = "lp findes ikke: installér pakken cups-client"_cp;
    else error_line_ = ScreenLine(program + (missing ? " findes ikke" : " kan ikke startes"));
    return false;
  }
  job_ = std::move(job);
  utf8_ = utf8;
  return true;
}

std::optional<std::string> PosixPrinter::DefaultDestination() {
  ChildProcess lpstat(clock_);
  ChildProcess::Command command;
  command.argv = {"lpstat", "-d"};
  command.environment = {"LC_ALL=C"};
  command.input = false;
  command.output = true;
  if (!lpstat.Start(command)) return std::nullopt;
  const int64_t start = clock_.NowMs();
  for (int64_t left = kLookupLimitMs; !lpstat.ended() && left > 0;
       left = kLookupLimitMs - (clock_.NowMs() - start)) {
    lpstat.Wait(static_cast<int>(left));
  }
  lpstat.EndGroup(0);
  std::string_view out = lpstat.output();
  for (size_t at = 0; at < out.size();) {
    const size_t end = std::min(out.find('\n', at), out.size());
    std::string_view line = out.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kDefaultDestination)) continue;
    line.remove_prefix(kDefaultDestination.size());
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (!line.empty()) return std::string(line);
  }
  return std::nullopt;
}

bool PosixPrinter::JobStarted() {
  const int64_t start = clock_.NowMs();
  int slice = 2;
  for (;;) {
    if (job_->ended()) {
      if (job_->succeeded()) return true;
      FinishJob(true);
      return false;
    }
    int queued = 0;
    if (::ioctl(job_->input_fd(), FIONREAD, &queued) == 0 && queued == 0) return true;
    // Alive, and slow to read: it is running.
    const int64_t left = kTestPatienceMs - (clock_.NowMs() - start);
    if (left <= 0) return true;
    job_->Wait(static_cast<int>(std::min<int64_t>(left, slice)));
    slice = std::min(slice * 2, 250);
  }
}

bool PosixPrinter::FinishJob(bool wait) {
  ChildProcess& job = *job_;
  bool ok = job.CloseInput();
  bool stalled = false;
  if (wait) {
    const int64_t start = clock_.NowMs();
    int64_t idle = 0;
    while (!job.ended()) {
      if (idle >= settings_.stall_limit_ms) {
        stalled = true;
        break;
      }
      // Woken at each whole second, to tell the wait.
      job.Wait(static_cast<int>(std::min(1000 - idle % 1000, settings_.stall_limit_ms - idle)));
      const int64_t now_idle = clock_.NowMs() - start;
      if (now_idle / 1000 != idle / 1000 && !job.ended()) NoticeWait(now_idle);
      idle = now_idle;
    }
  }
  job.EndGroup(kTermGraceMs);
  if (stalled) {
    failure_ = "kommandoen sluttede ikke inden for " +
               std::to_string(settings_.stall_limit_ms / 1000) + " s og blev stoppet";
    ok = false;
  } else if (!wait || !job.succeeded()) {
    if (wait) failure_ = DescribeEnd(job);
    ok = false;
  }
  error_line_ = ScreenLine(job.LastErrorLine());
  job_.reset();
  in_job_ = false;
  return ok;
}

bool PosixPrinter::WaitWritable(int fd, int patience_ms) {
  const int64_t start = clock_.NowMs();
  int64_t idle = 0;
  while (idle < patience_ms) {
    // Woken at each whole second, to tell the wait.
    const int slice = static_cast<int>(std::min<int64_t>(1000 - idle % 1000, patience_ms - idle));
    bool ready;
    if (job_) {
      ready = job_->Wait(slice, true) == ChildProcess::Event::kWritable;
    } else {
      pollfd out{fd, POLLOUT, 0};
      ready = clock_.Poll(&out, 1, slice) > 0;
    }
    if (ready) return true;  // a hang-up shows in the next write
    const int64_t now_idle = clock_.NowMs() - start;
    if (now_idle / 1000 != idle / 1000) NoticeWait(now_idle);
    idle = now_idle;
  }
  return false;
}

bool PosixPrinter::Write(std::string_view bytes) {
  failure_.clear();
  error_line_.clear();
  const bool test = !in_job_;
  if (fd_ < 0 && !job_ && !Open()) return false;
  std::string converted;
  if (utf8_) {
    converted = ListingUtf8(bytes);
    bytes = converted;
  }
  // A printer that takes no bytes is given time: a moment for the test
  // write, the stall limit once printing.
  const int patience_ms = test ? kTestPatienceMs : settings_.stall_limit_ms;
  size_t done = 0;
  while (done < bytes.size()) {
    const int fd = job_ ? job_->input_fd() : fd_;
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitWritable(fd, patience_ms)) continue;
      if (job_) {
        FinishJob(false);
      } else {
        error_line_ = PathLine(path_, "tager ikke imod"_cp);
        CloseDevice();
      }
      failure_ = "printeren tog ikke imod i " + std::to_string(patience_ms / 1000) + " s";
      return false;
    }
    // The job stopped reading, or the device failed.
    if (job_) {
      if (FinishJob(true)) failure_ = "kommandoen holdt op med at læse";
    } else {
      error_line_ = PathLine(path_, PathFailure(path_, w < 0 ? errno : EIO, /*opening=*/false));
      CloseDevice();
    }
    return false;
  }
  if (test && job_ && !JobStarted()) return false;
  in_job_ = true;
  return true;
}

void PosixPrinter::CloseDevice() {
  ::close(fd_);
  fd_ = -1;
  in_job_ = false;
}

bool PosixPrinter::EndJob() {
  failure_.clear();
  error_line_.clear();
  in_job_ = false;
  if (job_) return FinishJob(true);
  if (fd_ < 0 || !per_listing_) return true;
  const bool ok = ::close(fd_) == 0 || errno == EINTR;
  if (!ok) error_line_ = PathLine(path_, PathFailure(path_, errno, /*opening=*/false));
  fd_ = -1;
  return ok;
}

}  // namespace vimo
