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
#include <string_view>
#include <utility>
#include <vector>

#include "os/disk.h"

namespace vimo {

class MemoryDisk : public Disk {
 public:
  // The device of every file, for DiskFile::Identity; the inode is the
  // file's id (FileId).
  static constexpr uint64_t kDevice = 1;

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
  // program), to play that program on. A TryLock answers busy all the same;
  // the hook may release the lock for a later try. A Lock waits: the hook
  // must play the other program to the end of its work and release the
  // lock, else the request would wait for ever and ends the test.
  std::function<void()> on_lock_wait;
  // How many times a lock was asked for that another handle held.
  int lock_waits = 0;
  // The file system keeps no locks: Lock and TryLock say so.
  bool no_locks = false;
  // Each handle sees the file as a network file system's client caches it,
  // even under a lock: Size and ReadAt answer from a copy of the bytes taken
  // at the handle's first look, kept up to date by its own writes only,
  // until its Refresh. So another handle's (machine's) writes are unseen.
  bool client_caches = false;
  // Syncs of files and of the directory fail from now on (an I/O error).
  bool fail_syncs = false;
  // How many times each file (by its name when synced) and the directory
  // were synced.
  std::map<std::string, int> syncs;
  int directory_syncs = 0;
  // Renames fail from now on.
  bool fail_renames = false;
  // A read that reaches past this byte of a file fails; negative for none.
  int64_t fail_reads_past = -1;
  // The sizes of the reads asked of each file so far, by name.
  std::map<std::string, std::vector<size_t>> reads;
  // Entries that are no regular file (a directory, a link, a named pipe),
  // by name: they do not open, are not listed and are not made over.
  std::map<std::string, EntryKind> others;
  // The directory may not be written: no file is created, removed or
  // renamed in it (files in it may still be written).
  bool read_only_directory = false;
  // A new file takes the inode (FileId) of a removed one that nothing holds
  // open any more, as ext4 does most of the time.
  bool reuse_inodes = false;
  // The file system keeps no inode generations (DiskFile::Generation), as
  // tmpfs; else each file gets a new one when it is made.
  bool no_generations = false;

  // The desktop's trash: what went into it, in order. What the trash takes
  // is synced there before MoveToTrash or CopyToTrash returns, as the real
  // trash does, so a power cut keeps it; the name a file loses by a move is
  // a change of the directory like a removal.
  struct Trashed {
    std::string name;   // the file's name here
    std::string bytes;  // as it went in
    bool moved;         // moved (removed here) rather than copied
  };
  std::vector<Trashed> trash;
  // The trash takes nothing (no home, a trash that cannot be written, no
  // room), as from now on.
  bool trash_refuses = false;
  // A move into the trash leaves the file there unsynced: MoveToTrash
  // gives an error once the name is gone.
  bool trash_sync_fails = false;

  bool Exists(const std::string& name) const { return files.count(name) != 0; }
  const std::string& Bytes(const std::string& name) const { return files.at(name); }
  // The number of files open now.
  int open_files() const { return *open_files_; }

  DiskError Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) override;
  DiskError Create(std::string_view name, std::unique_ptr<DiskFile>* file) override;
  DiskError OpenOrCreate(std::string_view name, std::unique_ptr<DiskFile>* file,
                         bool* created) override;
  DiskError Remove(std::string_view name) override;
  DiskError Rename(std::string_view from, std::string_view to) override;
  // The first free name of `prefix`, `prefix`.1, `prefix`.2, ...; a
  // temporary file is in use while a handle on it is open.
  DiskError CreateTemporary(std::string_view prefix, std::string* name,
                            std::unique_ptr<DiskFile>* file) override;
  void RemoveStaleTemporaries(std::string_view prefix) override;
  std::vector<std::string> List() override;
  std::string NameOnDisk(std::string_view name) override;
  // The names are code page 865 as the disk holds them: a name's spelling
  // is the name that NameOnDisk finds.
  std::string SpellingOnDisk(std::string_view name) override { return NameOnDisk(name); }
  EntryKind KindOf(std::string_view spelt) override;
  DiskError OpenExactly(std::string_view spelt, bool writable, bool follow_links,
                        std::unique_ptr<DiskFile>* file) override;
  DiskError CreateExactly(std::string_view spelt, std::unique_ptr<DiskFile>* file,
                          bool* exists) override;
  DiskError RemoveExactly(std::string_view spelt) override;
  DiskError SyncDirectory() override;
  std::string SharingProblem() override { return sharing_problem; }
  // What SharingProblem says: a file system that shares no locks.
  std::string sharing_problem;
  DiskError MoveToTrash(std::string_view name, DiskFile& file, bool* kept) override;
  bool CopyToTrash(std::string_view name, DiskFile& file) override;

  // --- Power cuts ---------------------------------------------------------
  // What a power cut would leave, as a crash-test file layer models it.
  // What was synced stays. Of a file's changes since its last Sync (writes
  // and truncations, emptying by Create among them), the first k stay, for
  // any k from none to all, and the next may be cut after any of its bytes;
  // the rest are lost. Of the directory's changes since the last
  // SyncDirectory (a file created, removed or renamed), the first k stay.
  // Each file and the directory choose apart. What a test puts in `files`
  // itself counts as synced; after that, a test that cuts the power changes
  // files only through the disk.
  //
  // The outcomes are numbered from 0, which loses everything not synced,
  // to PowerCutOutcomes() - 1, which keeps everything.
  size_t PowerCutOutcomes();
  // The files as outcome `n` leaves them.
  std::map<std::string, std::string> FilesAfterPowerCut(size_t n);
  // Cuts the power: the disk becomes what outcome `n` leaves, all of it
  // synced; every handle opened before is dead (its calls fail) and no lock
  // is held.
  void PowerCut(size_t n);
  // An outcome chosen by `seed`, for a test that samples them.
  size_t PowerCutOutcome(uint64_t seed);
  // Runs after every change of a file or of the directory and after every
  // sync, for a test that cuts the power at every step.
  std::function<void()> on_change;

  // What the file handles share: which file a name leads to now, and the
  // locks held.
  struct Lock {
    const void* owner;
    uint64_t file_id;
    uint64_t offset, length;  // length 0: to any length
    bool exclusive;
  };
  uint64_t FileId(const std::string& name);
  // The generation of the file of that id (see no_generations).
  uint32_t GenerationOf(uint64_t file_id);
  // A handle of the file of that id was opened or closed.
  void NoteOpened(uint64_t file_id) { open_ids_.insert(file_id); }
  void NoteClosed(uint64_t file_id);
  // The bytes of the file of that id under any name, or of one removed
  // while open; null when there is no such file.
  std::string* BytesOf(uint64_t file_id);
  std::vector<Lock>& locks() { return locks_; }
  // The names with a handle open on them.
  std::multiset<std::string>& open_names() { return open_names_; }
  // Held by each read, which may come from several threads at once.
  std::mutex& read_mutex() { return read_mutex_; }

  // The power cuts that a handle's calls have come through: a handle of an
  // earlier one is dead.
  int power_cuts() const { return power_cuts_; }
  // Notes a change of a file's bytes before it is made (`size` is the file's
  // length after it, for a truncation), and the sync of a file.
  void NoteWrite(uint64_t file_id, const std::string& data, uint64_t offset,
                 std::string_view bytes);
  void NoteTruncation(uint64_t file_id, const std::string& data, uint64_t size);
  void NoteSync(uint64_t file_id, const std::string& name);
  void NoteChange() {
    if (on_change) on_change();
  }

 private:
  DiskError CreateKey(const std::string& key, std::unique_ptr<DiskFile>* file);
  DiskError OpenKey(const std::string& key, bool writable, std::unique_ptr<DiskFile>* file);
  DiskError RemoveKey(const std::string& key);
  // The name loses its file: the file's id is free for reuse once nothing
  // holds it open.
  void ForgetId(const std::string& name);
  // The name is about to lose its file: a file held open keeps its bytes.
  void KeepIfOpen(const std::string& name);
  // A change of a file's bytes not yet synced, with what it replaced.
  struct ByteChange {
    uint64_t file_id;
    bool truncation;
    uint64_t offset;        // of the write; the new length of a truncation
    std::string bytes;      // written
    uint64_t old_size;      // the length before
    std::string old_bytes;  // what the write overwrote, or the truncation cut off
  };
  // A change of the directory not yet synced: the names it changed, each
  // with the file it led to before (0: none) and, for a file that lost its
  // last name there, that file's bytes.
  struct NameChange {
    struct Entry {
      std::string name;
      uint64_t old_id;
      std::string old_bytes;
    };
    std::vector<Entry> entries;
  };
  struct Outcome {
    std::map<std::string, std::string> files;
    std::map<std::string, uint64_t> ids;
  };
  // The files with changes not yet synced, and how many ways each can come
  // through a power cut.
  std::vector<std::pair<uint64_t, size_t>> PendingFiles() const;
  Outcome OutcomeOf(size_t n);
  void NoteNames(NameChange change);
  NameChange::Entry LosesName(const std::string& name);

  std::shared_ptr<int> open_files_ = std::make_shared<int>(0);
  std::map<std::string, uint64_t> ids_;
  uint64_t next_id_ = 1;
  std::set<uint64_t> freed_ids_;
  std::multiset<uint64_t> open_ids_;
  std::map<uint64_t, std::string> orphans_;  // removed while open, by id
  std::map<uint64_t, uint32_t> generations_;
  uint32_t next_generation_ = 0x1000;
  std::vector<Lock> locks_;
  std::multiset<std::string> open_names_;
  std::vector<ByteChange> byte_changes_;
  std::vector<NameChange> name_changes_;
  int power_cuts_ = 0;
  std::mutex read_mutex_;
};

}  // namespace vimo

#endif  // VIMO_TESTING_MEMORY_DISK_H_
