// The mount table (/proc/self/mountinfo): which file system a directory
// lies on, and whether it shares the program's locks between machines.
#ifndef VIMO_OS_MOUNT_INFO_H_
#define VIMO_OS_MOUNT_INFO_H_

#include <optional>
#include <string>
#include <string_view>

namespace vimo {

struct MountEntry {
  std::string type;           // "ext4", "nfs4", "fuse.sshfs", ...
  std::string mount_options;  // the mount's own: "rw,relatime"
  std::string super_options;  // the file system's: NFS's nolock and local_lock, cifs's nobrl
};

// The entry of the mount of device `major`:`minor` in the text of a
// mountinfo file; the last one when several name it (bind mounts share the
// file system and its options). None when no line does.
std::optional<MountEntry> FindMount(std::string_view mountinfo, unsigned major, unsigned minor);

// Why card files on `mount` are not safe between machines, as one line
// (UTF-8) in the style of the program's notices naming what to set; empty
// when nothing is known against it. Unsafe: sshfs (no locks shared between
// machines), NFS mounted with nolock or with local locks (local_lock other
// than none), and SMB (cifs) mounted with nobrl.
std::string MountSharingProblem(const MountEntry& mount);

// The text of /proc/self/mountinfo; empty where it cannot be read.
std::string ReadMountInfo();

}  // namespace vimo

#endif  // VIMO_OS_MOUNT_INFO_H_
