// An in-memory directory for tests, with failures on demand.
#ifndef VIMO_SHELL_TESTING_MEMORY_DISK_H_
#define VIMO_SHELL_TESTING_MEMORY_DISK_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "shell/platform/disk.h"

namespace vimo {

class MemoryDisk : public Disk {
 public:
  // File contents by name (code page 865).
  std::map<std::string, std::string> files;
  // Files that refuse to open for writing, as a read-only file does; they
  // still open for reading.
  std::set<std::string> read_only;
  // Bytes that may still be written before every write fails (disk full);
  // negative for no limit.
  int64_t write_budget = -1;
  // Reads fail from now on.
  bool fail_reads = false;

  bool Exists(const std::string& name) const { return files.count(name) != 0; }
  const std::string& Bytes(const std::string& name) const { return files.at(name); }
  // The number of files open now.
  int open_files() const { return *open_files_; }

  DiskError Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) override;
  DiskError Create(std::string_view name, std::unique_ptr<DiskFile>* file) override;
  DiskError Remove(std::string_view name) override;
  DiskError Rename(std::string_view from, std::string_view to) override;
  std::vector<std::string> List() override;

 private:
  std::shared_ptr<int> open_files_ = std::make_shared<int>(0);
};

}  // namespace vimo

#endif  // VIMO_SHELL_TESTING_MEMORY_DISK_H_
