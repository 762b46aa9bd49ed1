// An in-memory directory for tests, with failures on demand and what a
// second program on the same directory would do.
#ifndef VIMO_TESTING_MEMORY_DISK_H_
#define VIMO_TESTING_MEMORY_DISK_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vimo {

class MemoryDisk : public Disk {
 public:
  // File contents by name (code page 865).
  std::map<std::string, std::string> files;
  // Files that refuse to open for writing, as a read-only file does; they
  // still open for reading.
  std::set<std::string> read_only;
  // Bytes that may still be written before every write fails (disk full);
  // negative for no limit. A write larger than what is left writes what
  // fits, as a full disk does, and fails.
  int64_t write_budget = -1;
  // A file-size limit: the bytes of a write beyond this offset are not
  // written, and the write fails; negative for no limit.
  int64_t size_limit = -1;
  // Reads fail from now on.
  bool fail_reads = false;
  // Called with the file's name before each read, to look at what the user
  // sees meanwhile.
  std::function<void(const std::string&)> on_read;
  // Runs when a lock is asked for that another handle holds (another
  // program): it plays that program to the end of its work, which must
  // release the lock. Without it, or when the lock is still held after it,
  // the request would wait for ever and ends the test.
  std::function<void()> on_lock_wait;
  // How many locks were waited for.
  int lock_waits = 0;
  // Renames fail from now on.
  bool fail_renames = false;
  // A read that reaches past this byte of a file fails; negative for none.
  int64_t fail_reads_past = -1;
  // The sizes of the reads asked of each file so far, by name.
  std::map<std::string, std::vector<size_t>> reads;

  bool Exists(const std::string& name) const { return files.count(name) != 0; }
  const std::string& Bytes(const std::string& name) const { return files.at(name); }
  // The number of files open now.
  int open_files() const { return *open_files_; }

  DiskError Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) override;
  DiskError Create(std::string_view name, std::unique_ptr<DiskFile>* file) override;
  DiskError Remove(std::string_view name) override;
  DiskError Rename(std::string_view from, std::string_view to) override;
  // The first free name of `prefix`, `prefix`.1, `prefix`.2, ...; a
  // temporary file is in use while a handle on it is open.
  DiskError CreateTemporary(std::string_view prefix, std::string* name,
                            std::unique_ptr<DiskFile>* file) override;
  void RemoveStaleTemporaries(std::string_view prefix) override;
  std::vector<std::string> List() override;

  // What the file handles share: which file a name leads to now, and the
  // locks held.
  struct Lock {
    const void* owner;
    uint64_t file_id;
    uint64_t offset, length;  // length 0: to any length
    bool exclusive;
  };
  uint64_t FileId(const std::string& name);
  std::vector<Lock>& locks() { return locks_; }
  // The names with a handle open on them.
  std::multiset<std::string>& open_names() { return open_names_; }
  // Held by each read, which may come from several threads at once.
  std::mutex& read_mutex() { return read_mutex_; }

 private:
  std::shared_ptr<int> open_files_ = std::make_shared<int>(0);
  std::map<std::string, uint64_t> ids_;
  uint64_t next_id_ = 1;
  std::vector<Lock> locks_;
  std::multiset<std::string> open_names_;
  std::mutex read_mutex_;
};

}  // namespace vimo

#endif  // VIMO_TESTING_MEMORY_DISK_H_
