// How each way of asking a file's length and contents answers right after
// another machine changed the file: stale_probe FILE_ON_A FILE_ON_B TRUTH
// ROUNDS [METHOD...]. FILE_ON_A and FILE_ON_B are one file through two
// mounts (two machines), TRUTH the same file on a brick, read as the
// authority. Each round warms B's caches (a stat and a read of the whole
// file), lets A change the file under the whole-file lock (append a
// 95-byte record, or rewrite the first one, synced), then takes the lock on
// B and asks once by one method, comparing with TRUTH. Prints per method
// how many answers were stale and the mean time of one ask, in
// microseconds. With a single path for all three, it measures only the cost
// on a local disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr size_t kRecord = 95;

void Die(const char* what) {
  std::perror(what);
  std::exit(1);
}

void LockWhole(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLKW, &lock) != 0) Die("lock");
}

uint64_t StatSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) Die("fstat");
  return static_cast<uint64_t>(st.st_size);
}

uint64_t StatxSize(int fd) {
  struct statx st;
  if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &st) != 0) Die("statx");
  return st.stx_size;
}

uint64_t PathSize(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) Die(path);
  return static_cast<uint64_t>(st.st_size);
}

// Reads from `from` until a read comes back short; the end it reached.
// Aligned reads of whole 4 KiB blocks, as O_DIRECT may want them.
constexpr size_t kBlock = 4096;
uint64_t ReadToEnd(int fd, uint64_t from) {
  constexpr size_t kSize = 64 * 1024;
  static char* buffer = static_cast<char*>(std::aligned_alloc(kBlock, kSize));
  uint64_t at = from - from % kBlock;
  for (;;) {
    const ssize_t r = pread(fd, buffer, kSize, static_cast<off_t>(at));
    if (r < 0) Die("pread");
    at += static_cast<uint64_t>(r);
    if (static_cast<size_t>(r) < kSize) return at;
  }
}

std::string ReadFirst(int fd) {
  static char* buffer = static_cast<char*>(std::aligned_alloc(kBlock, kBlock));
  const ssize_t r = pread(fd, buffer, kBlock, 0);
  if (r < 0) Die("pread first");
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(r), kRecord));
}

std::string ReadFirstPath(const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) Die(path);
  std::string bytes = ReadFirst(fd);
  close(fd);
  return bytes;
}

struct Tally {
  int stale = 0;
  int rounds = 0;
  double micros = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: stale_probe FILE_ON_A FILE_ON_B TRUTH ROUNDS [METHOD...]\n", stderr);
    return 2;
  }
  const char* on_a = argv[1];
  const char* on_b = argv[2];
  const char* truth = argv[3];
  const int rounds = std::atoi(argv[4]);
  std::vector<std::string> methods;
  for (int i = 5; i < argc; ++i) methods.emplace_back(argv[i]);
  if (methods.empty()) {
    methods = {"fstat",           "statx-force",     "fadvise-fstat",
               "fdatasync-fstat", "fdatasync-statx", "fsync-fstat",
               "lseek-end",       "read-past",       "direct-read-past",
               "data-read",       "data-fadvise",    "data-direct"};
  }
  int a = open(on_a, O_RDWR | O_CREAT, 0644);
  const int b = open(on_b, O_RDWR);
  const int b_direct = open(on_b, O_RDONLY | O_DIRECT);
  if (a < 0 || b < 0 || b_direct < 0) Die("open");
  std::map<std::string, Tally> tallies;
  char record[kRecord];
  std::vector<char> warm(1 << 20);
  const auto began = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& method : methods) {
      const bool data = method.rfind("data-", 0) == 0;
      const bool shrink = method.rfind("shrink:", 0) == 0;
      const std::string how = shrink ? method.substr(7) : method;
      // B has looked at the file a moment ago.
      (void)StatSize(b);
      (void)ReadToEnd(b, 0);
      // A changes it under the whole-file lock, synced.
      const bool solo = std::getenv("PROBE_SOLO") != nullptr;
      // A as an import: its own open and close each time, which ends its
      // hold on the file on the servers too.
      const bool reopen = std::getenv("PROBE_REOPEN_A") != nullptr;
      if (reopen) a = open(on_a, O_RDWR);
      if (a < 0) Die("open A");
      LockWhole(a, F_WRLCK);
      std::memset(record, 'a' + round % 26, sizeof record);
      record[0] = static_cast<char>(round);
      record[1] = static_cast<char>(round >> 8);
      const uint64_t end = StatxSize(a);
      if (solo) {
      } else if (data) {
        if (end < kRecord && pwrite(a, record, kRecord, 0) != kRecord) Die("pwrite");
        if (pwrite(a, record, kRecord, 0) != kRecord) Die("pwrite");
      } else if (shrink && end >= 4 * kRecord) {
        if (ftruncate(a, static_cast<off_t>(end - 2 * kRecord)) != 0) Die("ftruncate");
      } else if (pwrite(a, record, kRecord, static_cast<off_t>(end)) != kRecord) {
        Die("pwrite");
      }
      if (shrink && end < 4 * kRecord) {
        for (int i = 0; i < 8; ++i)
          if (pwrite(a, record, kRecord, static_cast<off_t>(end + i * kRecord)) != kRecord)
            Die("pwrite");
      }
      if (fdatasync(a) != 0) Die("fdatasync");
      LockWhole(a, F_UNLCK);
      if (reopen) close(a);
      // B asks under its own lock.
      LockWhole(b, F_WRLCK);
      const auto start = std::chrono::steady_clock::now();
      bool stale = false;
      if (data) {
        std::string got;
        if (method == "data-read") {
          got = ReadFirst(b);
        } else if (method == "data-fadvise") {
          (void)posix_fadvise(b, 0, 0, POSIX_FADV_DONTNEED);
          got = ReadFirst(b);
        } else if (method == "data-falloc") {
          if (fallocate(b, FALLOC_FL_KEEP_SIZE, 0, 1) != 0) Die("fallocate");
          (void)posix_fadvise(b, 0, 0, POSIX_FADV_DONTNEED);
          got = ReadFirst(b);
        } else if (method == "data-fdatasync") {
          if (fdatasync(b) != 0) Die("fdatasync");
          (void)posix_fadvise(b, 0, 0, POSIX_FADV_DONTNEED);
          got = ReadFirst(b);
        } else if (method == "data-renew") {
          if (fdatasync(b) != 0) Die("fdatasync");
          (void)StatxSize(b);
          got = ReadFirst(b);
        } else if (method == "data-renew-drop") {
          if (fdatasync(b) != 0) Die("fdatasync");
          (void)StatxSize(b);
          (void)posix_fadvise(b, 0, 0, POSIX_FADV_DONTNEED);
          got = ReadFirst(b);
        } else if (method == "data-direct") {
          got = ReadFirst(b_direct);
        } else {
          Die(method.c_str());
        }
        const auto took = std::chrono::steady_clock::now() - start;
        tallies[method].micros += std::chrono::duration<double, std::micro>(took).count();
        stale = got != ReadFirstPath(truth);
      } else {
        uint64_t size = 0;
        if (how == "fstat") {
          size = StatSize(b);
        } else if (how == "statx-force") {
          size = StatxSize(b);
        } else if (how == "fadvise-fstat") {
          (void)posix_fadvise(b, 0, 0, POSIX_FADV_DONTNEED);
          size = StatSize(b);
        } else if (how == "fdatasync-fstat") {
          if (fdatasync(b) != 0) Die("fdatasync");
          size = StatSize(b);
        } else if (how == "fdatasync-statx") {
          if (fdatasync(b) != 0) Die("fdatasync");
          size = StatxSize(b);
        } else if (how == "fsync-fstat") {
          if (fsync(b) != 0) Die("fsync");
          size = StatSize(b);
        } else if (how == "lseek-end") {
          size = static_cast<uint64_t>(lseek(b, 0, SEEK_END));
        } else if (how == "read-past") {
          const uint64_t said = StatSize(b);
          size = ReadToEnd(b, said - said % kRecord);
        } else if (how == "direct-read-past") {
          const uint64_t said = StatSize(b);
          size = ReadToEnd(b_direct, said - said % kRecord);
        } else if (how == "drop-read-statx") {
          (void)posix_fadvise(b, 0, 0, POSIX_FADV_DONTNEED);
          (void)ReadFirst(b);
          size = StatxSize(b);
        } else if (how == "falloc-fstat") {
          if (fallocate(b, FALLOC_FL_KEEP_SIZE, 0, 1) != 0) Die("fallocate");
          size = StatSize(b);
        } else if (how == "falloc-statx") {
          if (fallocate(b, FALLOC_FL_KEEP_SIZE, 0, 1) != 0) Die("fallocate");
          size = StatxSize(b);
        } else if (how == "direct-read-statx") {
          (void)ReadFirst(b_direct);
          size = StatxSize(b);
        } else if (how == "direct-read-fstat") {
          (void)ReadFirst(b_direct);
          size = StatSize(b);
        } else {
          Die(method.c_str());
        }
        const auto took = std::chrono::steady_clock::now() - start;
        tallies[method].micros += std::chrono::duration<double, std::micro>(took).count();
        stale = size != PathSize(truth);
        if (stale && std::getenv("PROBE_VERBOSE"))
          std::printf("%.3f s %s round %d: A's end %llu, B says %llu, truth %llu\n",
                      std::chrono::duration<double>(start - began).count(), method.c_str(), round,
                      static_cast<unsigned long long>(end), static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(PathSize(truth)));
      }
      LockWhole(b, F_UNLCK);
      tallies[method].rounds++;
      if (stale) tallies[method].stale++;
    }
  }
  for (const std::string& method : methods) {
    const Tally& t = tallies[method];
    std::printf("%-18s stale %3d of %3d  %8.1f us\n", method.c_str(), t.stale, t.rounds,
                t.micros / t.rounds);
  }
  return 0;
}
