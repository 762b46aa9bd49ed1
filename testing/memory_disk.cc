/*
 * Holds a directory in maps and answers for it as a disk would, failures included. A name leads to
 * a file id and to bytes; a handle remembers the id, so it finds its file again after a rename or
 * a removal. Changes of files' bytes and names are noted with what they replaced, and a sync drops
 * the notes it covers. A power cut is worked out from the notes still pending, undone from the
 * newest back as far as the outcome's number says. A count of cuts tells handles opened before one
 * from later ones.
 */
#include "testing/memory_disk.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "os/name_case.h"
#include "os/run_error.h"

namespace vimo {
namespace {

// Length 0 means no end, so such a range is never before the other. Ranges that only touch do not
// overlap: a lock of 5 bytes at 10 ends at 15, so a request at 15 is free, while one at 3 of
// length 0 runs into it.
bool Overlap(const MemoryDisk::Lock& a, uint64_t offset, uint64_t length) {
  const bool a_before = a.length != 0 && a.offset + a.length <= offset;
  const bool b_before = length != 0 && offset + length <= a.offset;
  return !a_before && !b_before;
}

// One open handle. The order of the fields matters: name_ is set before id_ is looked up by it,
// and id_ before generation_. The handle does not own its disk, which must outlive it.
class MemoryFile : public DiskFile {
 public:
  MemoryFile(MemoryDisk* disk, std::string name, std::shared_ptr<int> open_files, bool writable)
      : disk_(disk),
        name_(std::move(name)),
        id_(disk->FileId(name_)),
        open_files_(std::move(open_files)),
        writable_(writable),
        generation_(disk->GenerationOf(id_)),
        power_cuts_(disk->power_cuts()) {
    ++*open_files_;
    disk_->open_names().insert(name_);
    disk_->NoteOpened(id_);
    (void)Seen();  // a caching client takes its copy as it opens the file
  }
  ~MemoryFile() override { Release(); }

  DiskError ReadAt(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    const std::lock_guard lock(disk_->read_mutex());  // reads from several threads, one at a time
    *got = 0;
    // Runs with read_mutex held, so the hook must not read through a handle of this disk.
    if (disk_->on_read) disk_->on_read(name_);
    disk_->reads[name_].push_back(n);
    if (disk_->fail_reads) return kDiskReadError;
    // The whole read fails, with nothing delivered: with a mark of 100, a read of 10 bytes at 90
    // still works and one of 11 does not, however short the file is.
    if (disk_->fail_reads_past >= 0 && offset + n > static_cast<uint64_t>(disk_->fail_reads_past))
      return kDiskReadError;
    const std::string* data = Seen();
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
    // What fits is the least of the request, the budget and the room below the size limit. For 95
    // bytes at 70 with a budget of 40 and a limit of 100 that is 30: those are written, 10 of the
    // budget are left, and the call fails.
    size_t fits = n;
    if (disk_->write_budget >= 0)
      fits = static_cast<size_t>(std::min<int64_t>(disk_->write_budget, static_cast<int64_t>(n)));
    if (disk_->size_limit >= 0) {
      const auto limit = static_cast<uint64_t>(disk_->size_limit);
      fits = offset >= limit ? 0 : std::min<size_t>(fits, limit - offset);
    }
    if (fits > 0) {
      disk_->NoteWrite(id_, *data, offset, std::string_view(bytes, fits));
      if (data->size() < offset + fits) data->resize(offset + fits, '\0');
      std::copy_n(bytes, fits, data->begin() + static_cast<ptrdiff_t>(offset));
      if (view_) {  // the client knows its own writes
        if (view_->size() < offset + fits) view_->resize(offset + fits, '\0');
        std::copy_n(bytes, fits, view_->begin() + static_cast<ptrdiff_t>(offset));
      }
      if (disk_->write_budget >= 0) disk_->write_budget -= static_cast<int64_t>(fits);
      disk_->NoteChange();
    }
    if (fits < n) return kDiskWriteError;
    return {};
  }

  DiskError Size(uint64_t* size) override {
    const std::string* data = Seen();
    if (data == nullptr) return kFileNotFound;
    *size = data->size();
    return {};
  }

  DiskError Truncate(uint64_t size) override {
    if (!writable_) return kFileAccessDenied;
    std::string* data = Data();
    if (data == nullptr) return kFileNotFound;
    disk_->NoteTruncation(id_, *data, size);
    data->resize(size, '\0');
    if (view_) view_->resize(size, '\0');
    disk_->NoteChange();
    return {};
  }

  DiskError Close() override {
    Release();
    return {};
  }

  bool Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    if (disk_->no_locks || Dead()) return false;
    if (Conflicts(offset, length, exclusive)) {
      ++disk_->lock_waits;
      if (disk_->on_lock_wait) disk_->on_lock_wait();
      // Asked again, as the hook may have had the lock released; waiting is not played, so a lock
      // still held ends the test here.
      if (Conflicts(offset, length, exclusive)) {
        std::fprintf(stderr, "MemoryDisk: a lock on '%s' would be waited for for ever\n",
                     name_.c_str());
        std::abort();
      }
    }
    disk_->locks().push_back({this, id_, offset, length, exclusive});
    return true;
  }

  TryLockResult TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    if (disk_->no_locks || Dead()) return TryLockResult::kUnsupported;
    if (Conflicts(offset, length, exclusive)) {
      ++disk_->lock_waits;
      if (disk_->on_lock_wait) disk_->on_lock_wait();
      return TryLockResult::kBusy;
    }
    disk_->locks().push_back({this, id_, offset, length, exclusive});
    return TryLockResult::kHeld;
  }

  // What was written through any handle of the file, also once it has
  // lost its name.
  DiskError Sync() override {
    if (Dead()) return kFileNotFound;
    if (disk_->fail_syncs) return kDiskWriteError;
    disk_->NoteSync(id_, name_);
    return {};
  }

  // The open file's own, as fstat gives it, also once it has lost its name.
  DiskError Identity(uint64_t* device, uint64_t* inode) override {
    *device = MemoryDisk::kDevice;
    *inode = id_;
    return {};
  }

  void Unlock(uint64_t offset, uint64_t length) override {
    auto& locks = disk_->locks();
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [&](const MemoryDisk::Lock& l) {
                                 return l.owner == this && l.offset == offset && l.length == length;
                               }),
                locks.end());
  }

  bool StillNamed() override {
    // Exists is asked first because FileId gives an id to a name that has none. The ids differ
    // once another file has taken the name.
    return !Dead() && disk_->Exists(name_) && disk_->FileId(name_) == id_;
  }

  bool Generation(uint32_t* generation) override {
    if (disk_->no_generations) return false;
    *generation = generation_;
    return true;
  }

  std::string SpeltName() const override { return name_; }

  bool OnServers() const override { return disk_->client_caches; }

  DiskError Refresh() override {
    if (Dead()) return kFileNotFound;
    view_.reset();
    return {};
  }

 private:
  // What Size and ReadAt answer from: the file's bytes, or with
  // client_caches this handle's copy of them.
  const std::string* Seen() {
    // Asked even when there is a copy, so that a handle from before a power cut gets null, not its
    // old view.
    const std::string* data = Data();
    if (data == nullptr || !disk_->client_caches) return data;
    if (!view_) view_ = *data;
    return &*view_;
  }

  // The file's bytes, wherever they are now: under the name it was opened
  // under, another it was renamed to, or none (removed while open, it lives
  // on until its last handle is closed, as a file does). Null after a cut.
  std::string* Data() {
    if (Dead()) return nullptr;
    if (StillNamed()) return &disk_->files[name_];
    return disk_->BytesOf(id_);
  }

  // Locks belong to handles: two handles can conflict even within one program, but a handle never
  // conflicts with itself. Shared locks go together; an exclusive one shares with no other.
  bool Conflicts(uint64_t offset, uint64_t length, bool exclusive) const {
    for (const MemoryDisk::Lock& l : disk_->locks())
      if (l.owner != this && l.file_id == id_ && (exclusive || l.exclusive) &&
          Overlap(l, offset, length))
        return true;
    return false;
  }

  // Opened before a power cut.
  bool Dead() const { return power_cuts_ != disk_->power_cuts(); }

  void Release() {
    if (!open_) return;
    open_ = false;
    --*open_files_;
    if (Dead()) return;  // the cut let go of everything
    // Erased by iterator, which takes one entry; erasing by value would also drop those of other
    // handles on the same name. The name must be present, hence the return above after a cut.
    disk_->open_names().erase(disk_->open_names().find(name_));
    disk_->NoteClosed(id_);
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
  std::optional<std::string> view_;  // with client_caches: what this handle saw last
  uint32_t generation_;
  int power_cuts_;  // the disk's count when opened
  bool open_ = true;
};

}  // namespace

// Makes up an id at the first question, so files a test put in the map directly get theirs too. Id
// 0 stands for no file; real ones start at 1.
uint64_t MemoryDisk::FileId(const std::string& name) {
  auto [it, added] = ids_.try_emplace(name, 0);
  if (!added) return it->second;
  uint64_t id = 0;
  if (reuse_inodes) {
    for (const uint64_t freed : freed_ids_) {
      if (open_ids_.count(freed)) continue;  // still held: not free yet
      id = freed;
      break;
    }
  }
  if (id != 0) freed_ids_.erase(id);
  if (id == 0) id = next_id_++;
  it->second = id;
  generations_[id] = next_generation_++;  // new with each file made in it
  return id;
}

uint32_t MemoryDisk::GenerationOf(uint64_t file_id) {
  auto it = generations_.find(file_id);
  return it == generations_.end() ? 0 : it->second;
}

// Goes by the id alone, so it also finds a file under a name the handle does not know. An id may
// be listed for a name without a file; the search goes on past it.
std::string* MemoryDisk::BytesOf(uint64_t file_id) {
  for (const auto& [name, id] : ids_) {
    if (id != file_id) continue;
    auto it = files.find(name);
    if (it != files.end()) return &it->second;
  }
  auto orphan = orphans_.find(file_id);
  return orphan == orphans_.end() ? nullptr : &orphan->second;
}

void MemoryDisk::NoteClosed(uint64_t file_id) {
  open_ids_.erase(open_ids_.find(file_id));
  if (!open_ids_.count(file_id)) orphans_.erase(file_id);
}

// Has to run while the name still has both its bytes and its id: after ForgetId, FileId would give
// a new id and the open handles would lose their file.
void MemoryDisk::KeepIfOpen(const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return;
  const uint64_t id = FileId(name);
  if (open_ids_.count(id)) orphans_[id] = it->second;
}

void MemoryDisk::ForgetId(const std::string& name) {
  auto it = ids_.find(name);
  if (it == ids_.end()) return;
  freed_ids_.insert(it->second);
  ids_.erase(it);
}

std::string MemoryDisk::NameOnDisk(std::string_view name) {
  if (!IsPlainFileName(name) || Exists(std::string(name)) || others.count(std::string(name)))
    return std::string(name);
  for (const auto& [found, bytes] : files)  // in byte order
    if (SameNameIgnoringCase(found, name)) return found;
  return std::string(name);
}

DiskError MemoryDisk::Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  return OpenKey(NameOnDisk(name), writable, file);
}

DiskError MemoryDisk::OpenKey(const std::string& key, bool writable,
                              std::unique_ptr<DiskFile>* file) {
  if (others.count(key)) return kFileAccessDenied;
  if (!Exists(key)) return kFileNotFound;
  if (writable && read_only.count(key)) return kFileAccessDenied;
  *file = std::make_unique<MemoryFile>(this, key, open_files_, writable);
  return {};
}

DiskError MemoryDisk::Create(std::string_view name, std::unique_ptr<DiskFile>* file) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  return CreateKey(NameOnDisk(name), file);
}

DiskError MemoryDisk::CreateKey(const std::string& key, std::unique_ptr<DiskFile>* file) {
  if (read_only.count(key) || others.count(key)) return kFileAccessDenied;
  if (Exists(key)) {  // emptied in place: a change of its bytes
    NoteTruncation(FileId(key), files[key], 0);
    files[key].clear();
  } else {  // a new file
    if (read_only_directory) return kFileAccessDenied;
    ForgetId(key);
    files[key].clear();
    NoteNames({{{key, 0, {}}}});
  }
  *file = std::make_unique<MemoryFile>(this, key, open_files_, /*writable=*/true);
  // Comes last, with the handle made: if the hook cuts the power, that handle is dead like the
  // others.
  NoteChange();
  return {};
}

EntryKind MemoryDisk::KindOf(std::string_view spelt) {
  const std::string key(spelt);
  if (auto it = others.find(key); it != others.end()) return it->second;
  return Exists(key) ? EntryKind::kRegular : EntryKind::kNone;
}

DiskError MemoryDisk::OpenExactly(std::string_view spelt, bool writable, bool /*follow_links*/,
                                  std::unique_ptr<DiskFile>* file) {
  if (!IsPlainFileName(spelt)) return kPathNotFound;
  return OpenKey(std::string(spelt), writable, file);  // no links here to follow
}

DiskError MemoryDisk::CreateExactly(std::string_view spelt, std::unique_ptr<DiskFile>* file,
                                    bool* exists) {
  *exists = KindOf(spelt) != EntryKind::kNone;
  if (!IsPlainFileName(spelt)) return kPathNotFound;
  if (*exists) return kFileAccessDenied;
  return CreateKey(std::string(spelt), file);
}

DiskError MemoryDisk::RemoveExactly(std::string_view spelt) {
  if (!IsPlainFileName(spelt)) return kPathNotFound;
  return RemoveKey(std::string(spelt));
}

DiskError MemoryDisk::OpenOrCreate(std::string_view name, std::unique_ptr<DiskFile>* file,
                                   bool* created) {
  const std::string key = NameOnDisk(name);
  *created = IsPlainFileName(key) && !Exists(key);
  return *created ? Create(key, file) : Open(key, /*writable=*/true, file);
}

// The entry for a name that stops leading to its file, which so loses its
// last name: its bytes are kept for a power cut that undoes the change.
MemoryDisk::NameChange::Entry MemoryDisk::LosesName(const std::string& name) {
  auto it = files.find(name);
  if (it == files.end()) return {name, 0, {}};
  return {name, FileId(name), it->second};
}

DiskError MemoryDisk::Remove(std::string_view name) {
  if (!IsPlainFileName(name)) return kPathNotFound;
  return RemoveKey(NameOnDisk(name));
}

DiskError MemoryDisk::RemoveKey(const std::string& key) {
  if (auto it = others.find(key); it != others.end()) {
    if (read_only_directory || it->second == EntryKind::kDirectory) return kFileAccessDenied;
    others.erase(it);
    return {};
  }
  if (!Exists(key)) return kFileNotFound;
  if (read_only_directory) return kFileAccessDenied;
  // The order matters: the note and the kept bytes are both copied from the entry, so they come
  // before it is erased, and the id is forgotten after that.
  NoteNames({{LosesName(key)}});
  KeepIfOpen(key);
  files.erase(key);
  ForgetId(key);
  NoteChange();
  return {};
}

DiskError MemoryDisk::Rename(std::string_view from, std::string_view to) {
  if (!IsPlainFileName(from) || !IsPlainFileName(to)) return kPathNotFound;
  if (fail_renames || read_only_directory) return kFileAccessDenied;
  const std::string source = NameOnDisk(from), target = NameOnDisk(to);
  auto it = files.find(source);
  if (it == files.end()) return kFileNotFound;
  // Also a change of case only: kort.dat to KORT.DAT finds the same file twice, and nothing is
  // done.
  if (source == target) return {};
  if (others.count(target)) return kFileAccessDenied;
  const uint64_t id = FileId(source);
  // The source keeps its bytes under its id, so only the target's old file needs them in the note.
  // Undoing runs the entries backwards: the target gets its old file or none, then the source gets
  // its id again.
  NoteNames({{{source, id, {}}, LosesName(target)}});
  std::string data = std::move(it->second);
  files.erase(it);
  // Not ForgetId: the file lives on under the target with the same id, which must not go to a new
  // file. Open handles find it by that id.
  ids_.erase(source);
  KeepIfOpen(target);
  if (files.count(target)) ForgetId(target);
  files[target] = std::move(data);
  ids_[target] = id;
  NoteChange();
  return {};
}

DiskError MemoryDisk::CreateTemporary(std::string_view prefix, std::string* name,
                                      std::unique_ptr<DiskFile>* file) {
  std::string candidate(prefix);
  for (int n = 1; Exists(candidate); ++n) candidate = std::string(prefix) + "." + std::to_string(n);
  if (!IsPlainFileName(candidate)) return kPathNotFound;
  if (const DiskError error = CreateKey(candidate, file)) return error;
  *name = candidate;
  return {};
}

void MemoryDisk::RemoveStaleTemporaries(std::string_view prefix) {
  std::vector<std::string> stale;
  for (const auto& [name, data] : files)
    if (name.substr(0, prefix.size()) == prefix && !open_names_.count(name)) stale.push_back(name);
  for (const std::string& name : stale) (void)Remove(name);
}

DiskError MemoryDisk::SyncDirectory() {
  if (fail_syncs) return kDiskWriteError;
  ++directory_syncs;
  // Settles names only: a new file's bytes can still be lost until it is synced itself.
  name_changes_.clear();
  NoteChange();
  return {};
}

DiskError MemoryDisk::MoveToTrash(std::string_view name, DiskFile& file, bool* kept) {
  *kept = false;
  if (trash_refuses || !IsPlainFileName(name) || !file.StillNamed()) return {};
  const std::string key = NameOnDisk(name);
  trash.push_back({key, files.at(key), /*moved=*/true});
  NoteNames({{LosesName(key)}});
  files.erase(key);
  // Not freed for reuse: the file is still there, in the trash.
  ids_.erase(key);
  *kept = true;
  NoteChange();
  return trash_sync_fails ? DiskError(kDiskWriteError) : DiskError();
}

// The bytes are taken as they stand, without a read: the hooks and counts
// of reads are the program's own.
bool MemoryDisk::CopyToTrash(std::string_view name, DiskFile& file) {
  if (trash_refuses || !IsPlainFileName(name) || !file.StillNamed()) return false;
  const std::string key = NameOnDisk(name);
  trash.push_back({key, files.at(key), /*moved=*/false});
  NoteChange();
  return true;
}

// --- Power cuts -----------------------------------------------------------

void MemoryDisk::NoteWrite(uint64_t file_id, const std::string& data, uint64_t offset,
                           std::string_view bytes) {
  // old_bytes holds only what was there: 5 bytes written at 8 in a file of 10 replace 2 bytes, and
  // old_size 10 is what later takes the other 3 away.
  ByteChange change{file_id, false, offset, std::string(bytes), data.size(), {}};
  if (offset < data.size())
    change.old_bytes = data.substr(offset, std::min<uint64_t>(bytes.size(), data.size() - offset));
  byte_changes_.push_back(std::move(change));
}

void MemoryDisk::NoteTruncation(uint64_t file_id, const std::string& data, uint64_t size) {
  // offset holds the new length here. Cutting 10 bytes to 4 saves the last 6; growing saves none,
  // as old_size is enough to undo it.
  ByteChange change{file_id, true, size, {}, data.size(), {}};
  if (size < data.size()) change.old_bytes = data.substr(size);
  byte_changes_.push_back(std::move(change));
}

void MemoryDisk::NoteSync(uint64_t file_id, const std::string& name) {
  ++syncs[name];
  std::erase_if(byte_changes_, [&](const ByteChange& c) { return c.file_id == file_id; });
  NoteChange();
}

void MemoryDisk::NoteNames(NameChange change) { name_changes_.push_back(std::move(change)); }

namespace {

// The ways one change can come through a cut beside being kept or lost:
// a write of n bytes cut after 1 .. n - 1 of them.
size_t CutsOf(bool truncation, size_t bytes) { return truncation || bytes < 2 ? 0 : bytes - 1; }

// Dividing first finds an overflow without causing it; a wrapped count would leave outcomes out
// unnoticed.
size_t TimesChecked(size_t a, size_t b) {
  if (b != 0 && a > SIZE_MAX / b) {
    std::fprintf(stderr, "MemoryDisk: too many ways through a power cut to count\n");
    std::abort();
  }
  return a * b;
}

}  // namespace

std::vector<std::pair<uint64_t, size_t>> MemoryDisk::PendingFiles() const {
  // A file starts with one way, nothing kept; each change adds one for being kept whole and one
  // for each place it can be cut. Writes of 4 bytes and then 1 give 1 + (1 + 3) + (1 + 0) = 6.
  std::map<uint64_t, size_t> ways;
  for (const ByteChange& c : byte_changes_) {
    size_t& n = ways.try_emplace(c.file_id, 1).first->second;
    n += 1 + CutsOf(c.truncation, c.bytes.size());
  }
  return {ways.begin(), ways.end()};
}

size_t MemoryDisk::PowerCutOutcomes() {
  size_t n = name_changes_.size() + 1;
  for (const auto& [id, ways] : PendingFiles()) n = TimesChecked(n, ways);
  return n;
}

// Reads n as digits of mixed size: first the directory's choice, then one for each file with
// pending changes, in order of id. With 3 and 6 choices, 17 gives 2 and 5, the last of each, so
// everything is kept; 0 gives 0 and 0, and all is undone.
MemoryDisk::Outcome MemoryDisk::OutcomeOf(size_t n) {
  // The disk as it is, by file.
  std::map<std::string, uint64_t> names;
  std::map<uint64_t, std::string> bytes;
  for (const auto& [name, data] : files) {
    names[name] = FileId(name);
    bytes[names[name]] = data;
  }
  // The directory: the changes after the first `kept` are undone.
  const size_t kept = n % (name_changes_.size() + 1);
  n /= name_changes_.size() + 1;
  // Names are undone before bytes, as a file removed since must be in the map again before its own
  // writes can be undone below.
  for (size_t i = name_changes_.size(); i-- > kept;) {
    const auto& entries = name_changes_[i].entries;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      if (e->old_id == 0) {
        names.erase(e->name);
        continue;
      }
      names[e->name] = e->old_id;
      // Does nothing for a file that still has its bytes, as after a rename; the noted bytes serve
      // one that lost its last name.
      bytes.try_emplace(e->old_id, e->old_bytes);
    }
  }
  // Each file: its changes after the first `whole` are undone, and the next
  // is done again as far as its cut.
  for (const auto& [id, ways] : PendingFiles()) {
    size_t choice = n % ways;
    n /= ways;
    std::vector<const ByteChange*> changes;
    for (const ByteChange& c : byte_changes_)
      if (c.file_id == id) changes.push_back(&c);
    // Walks the changes in order, spending choice. With writes of 4 bytes and 1, choice 2 keeps
    // none whole and cuts the first after 2 bytes, choice 4 keeps the first whole, and choice 5
    // keeps both.
    size_t whole = 0, cut = 0;
    while (choice > 0) {
      --choice;
      const ByteChange& c = *changes[whole];
      const size_t cuts = CutsOf(c.truncation, c.bytes.size());
      if (choice < cuts) {
        cut = choice + 1;
        break;
      }
      choice -= cuts;
      ++whole;
    }
    auto it = bytes.find(id);
    if (it == bytes.end()) continue;  // no name leads to it
    std::string& data = it->second;
    // Newest first, since each note fits the bytes just as its own change left them.
    for (size_t i = changes.size(); i-- > whole;) {
      const ByteChange& c = *changes[i];
      if (c.truncation) {
        data.resize(std::min<uint64_t>(data.size(), c.offset));
        data += c.old_bytes;
      } else {
        std::copy(c.old_bytes.begin(), c.old_bytes.end(),
                  data.begin() + static_cast<ptrdiff_t>(c.offset));
      }
      data.resize(c.old_size, '\0');
    }
    if (cut > 0) {
      // This change was undone just above; now its first bytes, up to the cut, are written again,
      // after a gap of zeros if it began past the end.
      const ByteChange& c = *changes[whole];
      if (data.size() < c.offset + cut) data.resize(c.offset + cut, '\0');
      std::copy_n(c.bytes.begin(), cut, data.begin() + static_cast<ptrdiff_t>(c.offset));
    }
  }
  Outcome outcome;
  for (const auto& [name, id] : names) {
    outcome.files[name] = bytes[id];
    outcome.ids[name] = id;
  }
  return outcome;
}

std::map<std::string, std::string> MemoryDisk::FilesAfterPowerCut(size_t n) {
  return OutcomeOf(n).files;
}

void MemoryDisk::PowerCut(size_t n) {
  Outcome outcome = OutcomeOf(n);
  files = std::move(outcome.files);
  ids_ = std::move(outcome.ids);
  // An undone removal gives a file its id back, so that id must no longer count as free.
  freed_ids_.clear();
  byte_changes_.clear();
  name_changes_.clear();
  locks_.clear();
  open_names_.clear();
  open_ids_.clear();
  orphans_.clear();
  // A new counter, not a reset one: dead handles still count down on the old one when they are
  // closed.
  open_files_ = std::make_shared<int>(0);
  ++power_cuts_;
}

// Mixes the seed so that neighbouring seeds give unrelated outcomes; the same seed with the same
// number of outcomes gives the same one.
size_t MemoryDisk::PowerCutOutcome(uint64_t seed) {
  // splitmix64 of the seed
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<size_t>(z % PowerCutOutcomes());
}

std::vector<std::string> MemoryDisk::List() {
  std::vector<std::string> names;
  for (const auto& [name, data] : files) names.push_back(name);
  return names;
}

}  // namespace vimo
