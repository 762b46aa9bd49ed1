/*
 * Keeps a directory as a map from names to bytes and hands out file handles that work on it
 * directly. A handle holds the name and looks the bytes up for each read, write or size query, so
 * changes made elsewhere show at once, and a removed or renamed file gives kFileNotFound.
 */
#include "shell/testing/memory_disk.h"

#include <algorithm>

#include "shell/platform/run_error.h"

namespace vimo {
namespace {

class MemoryFile : public DiskFile {
 public:
  MemoryFile(MemoryDisk* disk, std::string name, std::shared_ptr<int> open_files, bool writable)
      : disk_(disk),
        name_(std::move(name)),
        open_files_(std::move(open_files)),
        writable_(writable) {
    ++*open_files_;
  }
  ~MemoryFile() override {
    if (open_) --*open_files_;
  }

  DiskError ReadAt(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (disk_->fail_reads) return kDiskReadError;
    const std::string* data = Data();
    if (data == nullptr) return kFileNotFound;
    // At or past the end the read succeeds with no bytes; 5 bytes asked for at offset 8 of 10 give
    // 2.
    if (offset < data->size()) {
      *got = std::min<size_t>(n, data->size() - offset);
      std::copy_n(data->data() + offset, *got, buffer);
    }
    return {};
  }

  DiskError WriteAt(uint64_t offset, const char* bytes, size_t n) override {
    if (!writable_) return kFileAccessDenied;
    std::string* data = Data();
    if (data == nullptr) return kFileNotFound;
    if (disk_->write_budget >= 0) {
      // A write over the budget stores nothing and uses none of it: with 5 left, a write of 3
      // leaves 2, and another of 3 fails.
      if (static_cast<int64_t>(n) > disk_->write_budget) return kDiskWriteError;
      disk_->write_budget -= static_cast<int64_t>(n);
    }
    // A gap before the offset becomes zeros: 2 bytes at offset 5 of a 3-byte file make it 7 long.
    if (data->size() < offset + n) data->resize(offset + n, '\0');
    std::copy_n(bytes, n, data->begin() + static_cast<ptrdiff_t>(offset));
    return {};
  }

  DiskError Size(uint64_t* size) override {
    const std::string* data = Data();
    if (data == nullptr) return kFileNotFound;
    *size = data->size();
    return {};
  }

  DiskError Close() override {
    if (open_) --*open_files_;
    open_ = false;
    return {};
  }

 private:
  // The file's bytes, or null when the file has been removed meanwhile.
  std::string* Data() {
    auto it = disk_->files.find(name_);
    return it == disk_->files.end() ? nullptr : &it->second;
  }

  MemoryDisk* disk_;
  std::string name_;
  // Shared, so a file can be closed or destroyed after the disk is gone.
  std::shared_ptr<int> open_files_;
  bool writable_;
  bool open_ = true;
};

}  // namespace

DiskError MemoryDisk::Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) {
  const std::string key(name);
  if (!IsPlainFileName(name)) return kPathNotFound;
  if (!Exists(key)) return kFileNotFound;
  if (writable && read_only.count(key)) return kFileAccessDenied;
  *file = std::make_unique<MemoryFile>(this, key, open_files_, writable);
  return {};
}

DiskError MemoryDisk::Create(std::string_view name, std::unique_ptr<DiskFile>* file) {
  const std::string key(name);
  if (!IsPlainFileName(name)) return kPathNotFound;
  if (read_only.count(key)) return kFileAccessDenied;
  // Handles already open on an existing file see it emptied.
  files[key].clear();
  *file = std::make_unique<MemoryFile>(this, key, open_files_, /*writable=*/true);
  return {};
}

DiskError MemoryDisk::Remove(std::string_view name) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  if (files.erase(std::string(name)) == 0) return kFileNotFound;
  return {};
}

DiskError MemoryDisk::Rename(std::string_view from, std::string_view to) {
  if (!IsPlainFileName(from) || !IsPlainFileName(to)) return kPathNotFound;
  auto it = files.find(std::string(from));
  if (it == files.end()) return kFileNotFound;
  // The old entry goes before the new one is stored, so renaming a file to itself keeps its bytes;
  // an existing target is overwritten.
  std::string data = std::move(it->second);
  files.erase(it);
  files[std::string(to)] = std::move(data);
  return {};
}

std::vector<std::string> MemoryDisk::List() {
  std::vector<std::string> names;
  for (const auto& [name, data] : files) names.push_back(name);
  return names;
}

}  // namespace vimo
