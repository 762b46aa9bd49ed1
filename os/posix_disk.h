// The directory the program started in, through POSIX file calls.
#ifndef VIMO_OS_POSIX_DISK_H_
#define VIMO_OS_POSIX_DISK_H_

#include "os/disk.h"
#include "os/trash.h"

namespace vimo {

// Names go to the file system as UTF-8 and come back as code page 865; a
// directory entry with a character that code page 865 lacks shows it as "?".
// A name that is no UTF-8 is taken for code page 865 in its own bytes, as a
// DOS disk's names come when unpacked on Linux: it is found as the spelling
// of a typed name in those bytes (after the UTF-8 spelling), keeps its name,
// and is listed as those bytes show.
// Every name is taken relative to the directory that was current when the
// disk was made, held open, so a later change of directory changes nothing,
// and is resolved beneath it: a symbolic link that stays in the directory
// works, one that leads out of it is "not found" like a name with "/" (where
// the kernel cannot resolve beneath a directory, every link is refused).
// Temporary files are created with O_EXCL and hold an advisory lock while
// they are in use, so a stale one (of a program killed) can be told apart.
class PosixDisk : public Disk {
 public:
  PosixDisk();
  // The directory `directory`, a path as the file system spells it, with
  // the trash the environment names.
  explicit PosixDisk(const std::string& directory);
  // The same, with the trash `trash` names.
  PosixDisk(const std::string& directory, TrashSettings trash);
  ~PosixDisk() override;
  // None, or why the directory could not be opened.
  DiskError OpenError() const { return open_error_; }
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  DiskError Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) override;
  DiskError Create(std::string_view name, std::unique_ptr<DiskFile>* file) override;
  DiskError OpenOrCreate(std::string_view name, std::unique_ptr<DiskFile>* file,
                         bool* created) override;
  DiskError Remove(std::string_view name) override;
  DiskError Rename(std::string_view from, std::string_view to) override;
  DiskError CreateTemporary(std::string_view prefix, std::string* name,
                            std::unique_ptr<DiskFile>* file) override;
  void RemoveStaleTemporaries(std::string_view prefix) override;
  std::vector<std::string> List() override;
  std::vector<Entry> Entries() override;
  std::string NameOnDisk(std::string_view name) override;
  std::string SpellingOnDisk(std::string_view name) override;
  EntryKind KindOf(std::string_view spelt) override;
  DiskError OpenExactly(std::string_view spelt, bool writable, bool follow_links,
                        std::unique_ptr<DiskFile>* file) override;
  DiskError CreateExactly(std::string_view spelt, std::unique_ptr<DiskFile>* file,
                          bool* exists) override;
  DiskError RemoveExactly(std::string_view spelt) override;
  DiskError SyncDirectory() override;
  // From the mount table's line of the directory's file system.
  std::string SharingProblem() override;
  DiskError MoveToTrash(std::string_view name, DiskFile& file, bool* kept) override;
  bool CopyToTrash(std::string_view name, DiskFile& file) override;

  // Removes the temporary files of this run that are still there. Only
  // async-signal-safe calls: for a handler of a signal that ends the run.
  static void RemoveTemporariesAtSignal();
  // Resolves names as on a kernel without openat2 (every link refused), or
  // again with it: for the tests of both ways.
  static void ResolveWithoutOpenat2(bool without);

 private:
  // `*exists`, when given, tells whether O_EXCL found the name taken.
  // Opens `spelt`, as the file system spells it.
  DiskError OpenWith(const std::string& spelt, int flags, std::unique_ptr<DiskFile>* file,
                     bool* exists = nullptr);

  int dir_fd_;
  DiskError open_error_;
  Trash trash_;
};

}  // namespace vimo

#endif  // VIMO_OS_POSIX_DISK_H_
