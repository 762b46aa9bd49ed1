// Files of the current directory.
//
// Names are code page 865 bytes, as the program holds them, and name plain
// files of the current directory: a name holding "/" is refused like a name
// the file system refuses. Every call returns a DiskError: none, or a DOS
// run-time error number. PosixDisk is the real directory; MemoryDisk serves
// the tests.
#ifndef VIMO_OS_DISK_H_
#define VIMO_OS_DISK_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_lock.h"
#include "os/run_error.h"

namespace vimo {

// The outcome of a file operation: none (0), or the DOS run-time error
// number of its failure. True when it failed.
class [[nodiscard]] DiskError {
 public:
  constexpr DiskError() = default;
  constexpr DiskError(RunErrorCode code) : code_(code) {}  // NOLINT: implicit by design

  constexpr int code() const { return code_; }
  constexpr explicit operator bool() const { return code_ != 0; }

  friend constexpr bool operator==(DiskError a, DiskError b) { return a.code_ == b.code_; }
  friend constexpr bool operator==(DiskError a, int code) { return a.code_ == code; }
  friend std::ostream& operator<<(std::ostream& out, DiskError error);

 private:
  int code_ = 0;
};

// Ends the run with the report of `error`, which must be a failure.
[[noreturn]] void RunError(DiskError error, std::string_view operation, std::string_view file = {});

// What stands under a name in the directory, looked at without following a
// symbolic link.
enum class EntryKind { kNone, kRegular, kDirectory, kLink, kPipe, kOther };

class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Reads up to `n` bytes at `offset`; `*got` is how many were read. Several
  // threads may read at once while nothing else is called on the file.
  virtual DiskError ReadAt(uint64_t offset, char* buffer, size_t n, size_t* got) = 0;
  // Writes all `n` bytes at `offset`; anything less is a failure.
  virtual DiskError WriteAt(uint64_t offset, const char* data, size_t n) = 0;
  virtual DiskError Size(uint64_t* size) = 0;
  // Cuts the file to `size` bytes.
  virtual DiskError Truncate(uint64_t size) = 0;
  virtual DiskError Close() = 0;

  // Advisory locks between programs that share the directory, held only for
  // the moment of one read or write. Lock waits while another program holds
  // a conflicting lock on `length` bytes from `offset` (0: to any length);
  // shared locks exclude only exclusive ones. Returns false when the file
  // system keeps no locks: the caller goes on without.
  virtual bool Lock(uint64_t offset, uint64_t length, bool exclusive) = 0;
  virtual void Unlock(uint64_t offset, uint64_t length) = 0;
  // Like Lock, without waiting: kBusy while another program holds a
  // conflicting lock, kUnsupported when the file system keeps no locks.
  using TryLockResult = vimo::TryLockResult;
  virtual TryLockResult TryLock(uint64_t offset, uint64_t length, bool exclusive) = 0;
  // Makes what was written to the file durable (fdatasync): a power cut
  // after it returns keeps those bytes, and the file's length.
  virtual DiskError Sync() = 0;
  // The file's device and inode (the in-memory disk gives its own ids).
  virtual DiskError Identity(uint64_t* device, uint64_t* inode) = 0;
  // Whether the file's name still leads to this file: false once another
  // program has removed it or put another file in its place.
  virtual bool StillNamed() = 0;
  // Makes Size and ReadAt answer from the file as it is now, with what
  // programs on other machines wrote to it: called under a lock, before a
  // read or a write that must see it. A network file system's client may
  // answer both from what it cached before another machine's write, even
  // under the lock (a FUSE client such as GlusterFS's does for a second or
  // more); on a local disk this does nothing.
  virtual DiskError Refresh() = 0;
  // Whether each read and each lock of the file is a question to servers
  // (a FUSE file system's client): few large reads then cost less than
  // many small ones.
  virtual bool OnServers() const = 0;
  // The inode's generation (FS_IOC_GETVERSION), where the file system keeps
  // one: ext4, XFS and btrfs give an inode a new one each time it is reused
  // for a new file, tmpfs keeps none. False where there is none.
  virtual bool Generation(uint32_t* generation) = 0;
  // The name the file was opened under, as the file system spells it.
  virtual std::string SpeltName() const = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;
  // Opens an existing file for reading, and for writing when `writable`,
  // as it is now: with what other machines wrote to it (see
  // DiskFile::Refresh), so that no refresh need follow the opening.
  virtual DiskError Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) = 0;
  // Creates a file for reading and writing; an existing one is emptied.
  virtual DiskError Create(std::string_view name, std::unique_ptr<DiskFile>* file) = 0;
  // Opens a file for reading and writing, creating it empty when there is
  // none (in one step: a file another program creates meanwhile is opened,
  // not emptied). `*created` tells which.
  virtual DiskError OpenOrCreate(std::string_view name, std::unique_ptr<DiskFile>* file,
                                 bool* created) = 0;
  virtual DiskError Remove(std::string_view name) = 0;
  // Replaces `to` by `from` in one step.
  virtual DiskError Rename(std::string_view from, std::string_view to) = 0;
  // Creates a new, empty file for reading and writing whose name no file
  // had: `prefix`, or `prefix`, "." and six characters of its own. `*name`
  // is the name. The file is this program's until it is closed, renamed or
  // removed; the run ending any other way but SIGKILL removes it.
  virtual DiskError CreateTemporary(std::string_view prefix, std::string* name,
                                    std::unique_ptr<DiskFile>* file) = 0;
  // Removes what CreateTemporary left under `prefix` in programs that no
  // longer hold it (killed before they could remove it).
  virtual void RemoveStaleTemporaries(std::string_view prefix) = 0;
  // The names of the regular files, in name order.
  virtual std::vector<std::string> List() = 0;
  // The name under which `name` stands on the disk: `name` itself when a
  // file has exactly that name (on the real disk: spelt in UTF-8, or else
  // in code page 865's own bytes); else the first in byte order of the
  // files whose names equal it regardless of the case of letters (ASCII and
  // the code page 865 letters with two cases; on the real disk UTF-8 names
  // before the others); else `name`. Open, Create, Remove and Rename
  // resolve their names through it.
  virtual std::string NameOnDisk(std::string_view name) = 0;
  // The name of `name` as the file system spells it: of the entry that
  // NameOnDisk finds, else the spelling a new file gets (see PosixDisk).
  virtual std::string SpellingOnDisk(std::string_view name) = 0;
  // The regular files as List gives them, each with whether its name is
  // spelt in code page 865's own bytes (no UTF-8: as a DOS disk's names come
  // when unpacked), so that two of the same name can be told apart.
  struct Entry {
    std::string name;
    bool own_bytes = false;
  };
  virtual std::vector<Entry> Entries();

  // Names as the file system spells them, taken exactly: no other case, no
  // other spelling. For files that belong beside another, named after its
  // SpeltName (an import's rollback record).
  //
  // What stands under the name, a link not followed.
  virtual EntryKind KindOf(std::string_view spelt) = 0;
  // Opens the regular file of the name, for writing too when `writable`.
  // With `follow_links` a link is followed as Open follows it; without, a
  // link, like anything but a regular file, is refused (kFileAccessDenied).
  virtual DiskError OpenExactly(std::string_view spelt, bool writable, bool follow_links,
                                std::unique_ptr<DiskFile>* file) = 0;
  // Creates a new, empty regular file of the name for reading and writing,
  // never through a link and never over anything of the name: then
  // `*exists` is true and the error kFileAccessDenied.
  virtual DiskError CreateExactly(std::string_view spelt, std::unique_ptr<DiskFile>* file,
                                  bool* exists) = 0;
  // Removes the entry of the name (a link itself, never what it leads to).
  virtual DiskError RemoveExactly(std::string_view spelt) = 0;

  // Makes the directory's entries durable: a file created, renamed or
  // removed before it survives a power cut (fsync of the directory, opened
  // O_RDONLY | O_DIRECTORY; the O_PATH descriptor cannot be synced).
  virtual DiskError SyncDirectory() = 0;
  // Why card files in the directory are not safe for programs on several
  // machines (its file system shares no locks between them), as one line
  // (UTF-8) naming what to set; empty when nothing is known against it.
  virtual std::string SharingProblem() = 0;

  // The desktop's trash (os/trash.h), the one place outside the directory
  // that is written to. Moves the named file, open as `file`, into the
  // trash. `*kept` tells whether the trash took it: when it did not, the
  // file is as it was, for the caller to remove. An error: the file has
  // left the directory, but the trash could not make that durable. The
  // caller syncs the directory after it.
  virtual DiskError MoveToTrash(std::string_view name, DiskFile& file, bool* kept) = 0;
  // Puts a copy of the open file `file`, the named file, into the trash as
  // a file of its own, synced. Returns whether the trash took it; the file
  // itself is not changed.
  virtual bool CopyToTrash(std::string_view name, DiskFile& file) = 0;
};

// Whether `name` may be used at all: a plain name in the current directory.
bool IsPlainFileName(std::string_view name);

// Whether `name` is one that CreateTemporary gives for `prefix`.
bool IsTemporaryName(std::string_view prefix, std::string_view name);
inline constexpr size_t kTemporarySuffixLength = 7;  // "." and six characters

// Matches `name` against a pattern of "*" (any run of characters), "?" (any
// one character) and literal characters, case-sensitive.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace vimo

#endif  // VIMO_OS_DISK_H_
