#include "testing/memory_disk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/run_error.h"

namespace vimo {
namespace {

bool Overlap(const MemoryDisk::Lock& a, uint64_t offset, uint64_t length) {
  const bool a_before = a.length != 0 && a.offset + a.length <= offset;
  const bool b_before = length != 0 && offset + length <= a.offset;
  return !a_before && !b_before;
}

class MemoryFile : public DiskFile {
 public:
  MemoryFile(MemoryDisk* disk, std::string name, std::shared_ptr<int> open_files, bool writable)
      : disk_(disk),
        name_(std::move(name)),
        id_(disk->FileId(name_)),
        open_files_(std::move(open_files)),
        writable_(writable) {
    ++*open_files_;
    disk_->open_names().insert(name_);
  }
  ~MemoryFile() override { Release(); }

  DiskError ReadAt(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    const std::lock_guard lock(disk_->read_mutex());  // reads from several threads, one at a time
    *got = 0;
    if (disk_->on_read) disk_->on_read(name_);
    disk_->reads[name_].push_back(n);
    if (disk_->fail_reads) return kDiskReadError;
    if (disk_->fail_reads_past >= 0 && offset + n > static_cast<uint64_t>(disk_->fail_reads_past))
      return kDiskReadError;
    const std::string* data = Data();
    if (data == nullptr) return kFileNotFound;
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
    size_t fits = n;
    if (disk_->write_budget >= 0)
      fits = static_cast<size_t>(std::min<int64_t>(disk_->write_budget, static_cast<int64_t>(n)));
    if (disk_->size_limit >= 0) {
      const auto limit = static_cast<uint64_t>(disk_->size_limit);
      fits = offset >= limit ? 0 : std::min<size_t>(fits, limit - offset);
    }
    if (data->size() < offset + fits) data->resize(offset + fits, '\0');
    std::copy_n(bytes, fits, data->begin() + static_cast<ptrdiff_t>(offset));
    if (disk_->write_budget >= 0) disk_->write_budget -= static_cast<int64_t>(fits);
    if (fits < n) return kDiskWriteError;
    return {};
  }

  DiskError Size(uint64_t* size) override {
    const std::string* data = Data();
    if (data == nullptr) return kFileNotFound;
    *size = data->size();
    return {};
  }

  DiskError Truncate(uint64_t size) override {
    if (!writable_) return kFileAccessDenied;
    std::string* data = Data();
    if (data == nullptr) return kFileNotFound;
    data->resize(size, '\0');
    return {};
  }

  DiskError Close() override {
    Release();
    return {};
  }

  bool Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    if (Conflicts(offset, length, exclusive)) {
      ++disk_->lock_waits;
      if (disk_->on_lock_wait) disk_->on_lock_wait();
      if (Conflicts(offset, length, exclusive)) {
        std::fprintf(stderr, "MemoryDisk: a lock on '%s' would be waited for for ever\n",
                     name_.c_str());
        std::abort();
      }
    }
    disk_->locks().push_back({this, id_, offset, length, exclusive});
    return true;
  }

  void Unlock(uint64_t offset, uint64_t length) override {
    auto& locks = disk_->locks();
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [&](const MemoryDisk::Lock& l) {
                                 return l.owner == this && l.offset == offset && l.length == length;
                               }),
                locks.end());
  }

  bool StillNamed() override { return Data() != nullptr; }

 private:
  // The file's bytes, or null when the name no longer leads to this file.
  std::string* Data() {
    auto it = disk_->files.find(name_);
    if (it == disk_->files.end() || disk_->FileId(name_) != id_) return nullptr;
    return &it->second;
  }

  bool Conflicts(uint64_t offset, uint64_t length, bool exclusive) const {
    for (const MemoryDisk::Lock& l : disk_->locks())
      if (l.owner != this && l.file_id == id_ && (exclusive || l.exclusive) &&
          Overlap(l, offset, length))
        return true;
    return false;
  }

  void Release() {
    if (!open_) return;
    open_ = false;
    --*open_files_;
    disk_->open_names().erase(disk_->open_names().find(name_));
    auto& locks = disk_->locks();
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [&](const MemoryDisk::Lock& l) { return l.owner == this; }),
                locks.end());
  }

  MemoryDisk* disk_;
  std::string name_;
  uint64_t id_;
  std::shared_ptr<int> open_files_;
  bool writable_;
  bool open_ = true;
};

}  // namespace

uint64_t MemoryDisk::FileId(const std::string& name) {
  auto [it, added] = ids_.try_emplace(name, next_id_);
  if (added) ++next_id_;
  return it->second;
}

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
  if (!Exists(key)) ids_.erase(key);  // a new file
  files[key].clear();
  *file = std::make_unique<MemoryFile>(this, key, open_files_, /*writable=*/true);
  return {};
}

DiskError MemoryDisk::Remove(std::string_view name) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  if (files.erase(std::string(name)) == 0) return kFileNotFound;
  ids_.erase(std::string(name));
  return {};
}

DiskError MemoryDisk::Rename(std::string_view from, std::string_view to) {
  if (!IsPlainFileName(from) || !IsPlainFileName(to)) return kPathNotFound;
  if (fail_renames) return kFileAccessDenied;
  auto it = files.find(std::string(from));
  if (it == files.end()) return kFileNotFound;
  std::string data = std::move(it->second);
  const uint64_t id = FileId(it->first);
  files.erase(it);
  ids_.erase(std::string(from));
  files[std::string(to)] = std::move(data);
  ids_[std::string(to)] = id;
  return {};
}

DiskError MemoryDisk::CreateTemporary(std::string_view prefix, std::string* name,
                                      std::unique_ptr<DiskFile>* file) {
  std::string candidate(prefix);
  for (int n = 1; Exists(candidate); ++n) candidate = std::string(prefix) + "." + std::to_string(n);
  if (const DiskError error = Create(candidate, file)) return error;
  *name = candidate;
  return {};
}

void MemoryDisk::RemoveStaleTemporaries(std::string_view prefix) {
  for (auto it = files.begin(); it != files.end();) {
    const bool stale =
        it->first.substr(0, prefix.size()) == prefix && !open_names_.count(it->first);
    if (stale) ids_.erase(it->first);
    it = stale ? files.erase(it) : std::next(it);
  }
}

std::vector<std::string> MemoryDisk::List() {
  std::vector<std::string> names;
  for (const auto& [name, data] : files) names.push_back(name);
  return names;
}

}  // namespace vimo
