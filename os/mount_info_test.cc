/*
 * Runs a fixed mountinfo text through FindMount by device number, then hands the entry it finds to
 * MountSharingProblem. Each row of the table pairs a device with its file system type and a word
 * the notice must hold, or "" when there must be no notice. The last test reads the running
 * system's own table instead, so it needs a readable /proc.
 */
#include "os/mount_info.h"

#include <gtest/gtest.h>

#include <string>

namespace vimo {
namespace {

// Lines as the kernel writes them, optional fields and all.
constexpr char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "40 22 0:45 / /mnt/kontor rw,relatime shared:20 - nfs4 srv:/kontor "
    "rw,vers=4.2,rsize=1048576,hard,proto=tcp,local_lock=none,addr=192.0.2.7\n"
    "41 22 0:46 / /mnt/gammel rw,relatime - nfs srv:/gammel rw,vers=3,hard,nolock,proto=tcp,"
    "local_lock=all,addr=192.0.2.7\n"
    "42 22 0:47 / /mnt/lokal rw,relatime - nfs srv:/lokal rw,vers=3,hard,local_lock=flock\n"
    "43 22 0:48 / /mnt/smb rw,relatime - cifs //srv/kontor rw,vers=3.1.1,cache=strict,nobrl\n"
    "44 22 0:49 / /mnt/smb2 rw,relatime - cifs //srv/kontor rw,vers=3.1.1,cache=strict\n"
    "45 22 0:50 / /home/a/fjern rw,nosuid,nodev,relatime - fuse.sshfs a@srv:/k "
    "rw,user_id=1000,group_id=1000\n"
    "46 22 0:51 / /mnt/gluster rw,relatime - fuse.glusterfs 192.0.2.1:/vimo "
    "rw,user_id=0,group_id=0,default_permissions,allow_other,max_read=131072\n"
    "47 22 8:1 /srv/kort /mnt/bind rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "48 22 0:52 / /broken rw - \n";

TEST(MountInfo, FindsTheMountOfADeviceAndSaysWhatIsUnsafeBetweenMachines) {
  const struct {
    unsigned major, minor;
    const char* type;
    // For 0:47 the word is the setting that would cure the problem, local_lock=none, while the
    // mount line itself says local_lock=flock.
    const char* problem;  // a word the line must hold; "" for none
  } cases[] = {
      {8, 1, "ext4", ""},
      {0, 45, "nfs4", ""},
      {0, 46, "nfs", "nolock"},
      {0, 47, "nfs", "local_lock=none"},
      {0, 48, "cifs", "nobrl"},
      {0, 49, "cifs", ""},
      {0, 50, "fuse.sshfs", "sshfs"},
      {0, 51, "fuse.glusterfs", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::optional<MountEntry> mount = FindMount(kMountInfo, c.major, c.minor);
    // ASSERT rather than EXPECT, since the lines below dereference the entry.
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->type, c.type);
    const std::string problem = MountSharingProblem(*mount);
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      EXPECT_LE(problem.size(), 79u);  // one row of the screen (UTF-8 bytes, so fewer glyphs)
    }
  }
  // Device 0:52 is in the text, but nothing follows the dash, so the line must give no entry at
  // all rather than one with empty fields.
  EXPECT_FALSE(FindMount(kMountInfo, 0, 52));  // a line cut short
  EXPECT_FALSE(FindMount(kMountInfo, 9, 9));
  EXPECT_FALSE(FindMount("", 8, 1));
}

TEST(MountInfo, TheSystemsTableNamesTheRootsMount) {
  // An unreadable table comes back as empty text and fails here.
  EXPECT_NE(ReadMountInfo().find(" / "), std::string::npos);
}

}  // namespace
}  // namespace vimo
