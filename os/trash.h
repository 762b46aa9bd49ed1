// The desktop's trash, in the freedesktop.org layout (version 1.0), so
// that file managers, gio and trash-cli list and restore what the program
// puts there.
//
// A file whose directory is on the home's file system goes to the home
// trash, $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash). A file on
// another file system goes to the trash at the top of that one
// ($topdir, its mount point): $topdir/.Trash/$uid where $topdir/.Trash is a
// real directory with the sticky bit, else $topdir/.Trash-$uid; where
// neither can be had, to the home trash as a copy. Each trashed file has
// its info file, info/NAME.trashinfo, made first with O_EXCL (which so
// claims the name), with the file's absolute path, percent-encoded, and
// the local time of the deletion. Only plain files are trashed, so the
// directorysizes cache, which counts directories, stays valid untouched.
//
// The trash is the one place outside its directory the program writes.
// It is reached through descriptors of its own, each part of its path
// opened with O_NOFOLLOW; the directories made in it have mode 0700; a
// per-user trash on another file system is used only when it is a real
// directory owned by this user; every name written there is made here,
// from the trashed file's name, and created with O_EXCL or renamed with
// RENAME_NOREPLACE, so nothing there is overwritten or followed through a
// link.
#ifndef VIMO_OS_TRASH_H_
#define VIMO_OS_TRASH_H_

#include <sys/types.h>

#include <string>
#include <utility>

namespace vimo {

// Where the trash is looked for.
struct TrashSettings {
  std::string home;       // $HOME; empty: there is no home trash
  std::string data_home;  // $XDG_DATA_HOME; empty or relative: $HOME/.local/share
  uid_t uid = 0;
};

// The settings of the environment: HOME, XDG_DATA_HOME and the real uid.
TrashSettings TrashSettingsFromEnvironment();

// The answer of a move into the trash.
enum class TrashMove {
  kKept,      // the file is in the trash, durably, and gone from its directory
  kNotKept,   // the trash could not take it; the file is as it was
  kUnsynced,  // the file is in the trash, but a sync of the trash failed
};

class Trash {
 public:
  explicit Trash(TrashSettings settings) : settings_(std::move(settings)) {}

  // Moves the file `name` (as the file system spells it) of the directory
  // `dir_fd`, open as `fd`, into the trash: renamed where the trash is on
  // its file system, else copied, synced, and then removed. The caller
  // syncs `dir_fd`.
  TrashMove Move(int dir_fd, const std::string& name, int fd) const;
  // Puts a copy of the open file `fd`, the file `name` of `dir_fd`, into
  // the trash as a file of its own, synced with the trash's directories:
  // reflinked (FICLONE) where the file system can, else copied, holes kept.
  // Returns whether it is there. The file itself is not changed.
  bool Copy(int dir_fd, const std::string& name, int fd) const;

 private:
  TrashSettings settings_;
};

// The trash directory at the top of a file system, `topdir_fd` being that
// top, for the user `uid`, by the rules above: `files` and `info` opened
// for reading (made where missing), or false where neither may be used.
// For the tests of those rules on a directory of their own.
struct TrashDirectory {
  int files = -1, info = -1;
};
bool OpenTopdirTrash(int topdir_fd, uid_t uid, TrashDirectory* trash);
void CloseTrashDirectory(TrashDirectory* trash);

// A path as the Path key of an info file holds it: every byte but the
// letters, digits, "-", "_", ".", "~" and "/" as %XX.
std::string TrashInfoPath(const std::string& path);

}  // namespace vimo

#endif  // VIMO_OS_TRASH_H_
