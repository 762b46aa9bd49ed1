/*
 * Checks what a move or a copy into the trash leaves on disk, using real directories under a fresh
 * root in /tmp that the fixture makes for a test and removes after it. A test lays out files,
 * links and directories, calls Trash through the fixture's Move or Copy, and then looks at the
 * trash by path. Those helpers hand over settings_ as it stands at the call, so a test steers the
 * search for the trash by changing it first. The topdir tests call OpenTopdirTrash on the
 * directory `top` instead and judge it by what it made there.
 */
#include "os/trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace vimo {
namespace {

// A fresh directory holding a home and the card directory `work`, on one
// file system, so that every trash here is the home trash.
class TrashTest : public ::testing::Test {
 public:
  TrashTest() {
    char dir[] = "/tmp/vimo-trash-XXXXXX";
    root_ = mkdtemp(dir);
    ::mkdir(Path("home").c_str(), 0755);
    ::mkdir(Path("work").c_str(), 0755);
    settings_.home = Path("home");
    settings_.uid = ::getuid();
    // O_PATH gives a descriptor that only serves as a base for calls by name; reading or syncing
    // it would fail with EBADF.
    work_fd_ = ::open(Path("work").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  ~TrashTest() override {
    ::close(work_fd_);
    EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  // Replaces a file that is there. The stream is a temporary, closed at the end of the statement,
  // so the bytes are in the file before the next call opens it.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so a comparison with nonempty bytes also shows that
  // the file exists.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // lstat looks at the name itself, so a link counts as existing even when its target does not.
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::lstat(Path(name).c_str(), &st) == 0;
  }
  struct stat Stat(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(::lstat(Path(name).c_str(), &st), 0) << name;
    return st;
  }

  // Moves (or copies) work/`name` into the trash through a descriptor of
  // its own, as the disk does.
  TrashMove Move(const std::string& name) {
    const int fd = ::open(Path("work/" + name).c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << name;
    const TrashMove moved = Trash(settings_).Move(work_fd_, name, fd);
    ::close(fd);
    return moved;
  }
  bool Copy(const std::string& name) {
    const int fd = ::open(Path("work/" + name).c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << name;
    const bool copied = Trash(settings_).Copy(work_fd_, name, fd);
    ::close(fd);
    return copied;
  }

  // Relative to the root, like the names the helpers take; it holds while data_home is empty or
  // relative and home is the fixture's.
  static constexpr const char* kHomeTrash = "home/.local/share/Trash";
  std::string InTrash(const std::string& part) const {
    return std::string(kHomeTrash) + "/" + part;
  }

  std::string root_;
  TrashSettings settings_;
  int work_fd_ = -1;
};

// The info file of `trash_name`: the card file's path, and a deletion date
// of local time between `before` and `after`.
void ExpectInfo(const std::string& info, const std::string& path, std::time_t before,
                std::time_t after) {
  std::smatch m;
  // The whole text must match, so a further key or a missing last newline fails. "." does not
  // match a newline, which keeps the path on its one line. A failed ASSERT leaves this helper
  // only, and the calling test goes on.
  ASSERT_TRUE(
      std::regex_match(info, m,
                       std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate="
                                  "(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)\n")))
      << info;
  // The paths the tests pass hold only bytes that TrashInfoPath leaves as they are, so they are
  // compared without encoding.
  EXPECT_EQ(m[1].str(), path);
  std::tm local{};
  // tm counts years from 1900 and months from 0: 2024-03 becomes 124 and 2.
  local.tm_year = std::stoi(m[2]) - 1900;
  local.tm_mon = std::stoi(m[3]) - 1;
  local.tm_mday = std::stoi(m[4]);
  local.tm_hour = std::stoi(m[5]);
  local.tm_min = std::stoi(m[6]);
  local.tm_sec = std::stoi(m[7]);
  // A negative value lets mktime find out whether summer time was in force; 0 would put a summer
  // date an hour off.
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  // The file holds whole seconds, as do the bounds, so a deletion within the same second as
  // `before` is equal to it and must pass.
  EXPECT_GE(when, before);
  EXPECT_LE(when, after);
}

TEST_F(TrashTest, AMoveOnTheHomeFileSystemIsARenameWithItsInfo) {
  Put("work/kunder.dat", "kortene");
  // Taken before the move, since the old name is gone afterwards. A rename keeps the inode number,
  // while a copy gets a new one.
  const ino_t inode = Stat("work/kunder.dat").st_ino;
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(Move("kunder.dat"), TrashMove::kKept);
  const std::time_t after = std::time(nullptr);
  EXPECT_FALSE(Exists("work/kunder.dat"));
  EXPECT_EQ(Read(InTrash("files/kunder.dat")), "kortene");
  EXPECT_EQ(Stat(InTrash("files/kunder.dat")).st_ino, inode);  // renamed, not copied
  ExpectInfo(Read(InTrash("info/kunder.dat.trashinfo")), Path("work/kunder.dat"), before, after);
  // What the trash made is the user's alone.
  for (const char* dir : {"home/.local", "home/.local/share", kHomeTrash}) {
    EXPECT_EQ(Stat(dir).st_mode & 0777, 0700u) << dir;
  }
  EXPECT_EQ(Stat(InTrash("files")).st_mode & 0777, 0700u);
  EXPECT_EQ(Stat(InTrash("info/kunder.dat.trashinfo")).st_mode & 0777, 0600u);
}

TEST_F(TrashTest, XdgDataHomeWhenAbsoluteElseHome) {
  const struct {
    const char* data_home;  // under the root; null: as given, relative
    const char* trash;
  } cases[] = {
      {"data", "data/Trash"},
      {nullptr, "home/.local/share/Trash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trash);
    // The second case sets a relative path rather than an empty one, to show that it is passed
    // over for the default under home.
    settings_.data_home = c.data_home ? Path(c.data_home) : "relative/share";
    Put("work/k.dat", "x");
    ASSERT_EQ(Move("k.dat"), TrashMove::kKept);
    EXPECT_TRUE(Exists(std::string(c.trash) + "/files/k.dat"));
    ASSERT_EQ(std::system(("rm -rf '" + Path(c.trash) + "'").c_str()), 0);
  }
}

// A name taken in the trash, by another program's file, its info, or a
// link planted there, is never used: the next name is, and what was there
// stays as it was.
TEST_F(TrashTest, NamesNeverCollideAndNothingThereIsFollowedOrReplaced) {
  ::mkdir(Path("home/.local").c_str(), 0700);
  ::mkdir(Path("home/.local/share").c_str(), 0700);
  ::mkdir(Path(kHomeTrash).c_str(), 0700);
  ::mkdir(Path(InTrash("files")).c_str(), 0700);
  ::mkdir(Path(InTrash("info")).c_str(), 0700);
  // The target of the planted links: a write that went through one of them would change these
  // bytes.
  Put("victim", "urørt");
  Put(InTrash("files/kunder.dat"), "et andet programs");  // with its info
  Put(InTrash("info/kunder.dat.trashinfo"), "[Trash Info]\n");
  // Here the info name is still free, so it can be claimed before the file's name turns out to be
  // taken; the claim must then be undone.
  Put(InTrash("files/kunder.2.dat"), "uden info");  // a file without its info
  ASSERT_EQ(::symlink(Path("victim").c_str(), Path(InTrash("files/kunder.3.dat")).c_str()), 0);
  ASSERT_EQ(::symlink(Path("victim").c_str(), Path(InTrash("info/kunder.4.dat.trashinfo")).c_str()),
            0);
  // A dangling link: O_EXCL refuses the name all the same, where a plain O_CREAT would make the
  // target.
  ASSERT_EQ(
      ::symlink(Path("nowhere").c_str(), Path(InTrash("info/kunder.5.dat.trashinfo")).c_str()), 0);
  Put("work/kunder.dat", "kortene");
  ASSERT_EQ(Move("kunder.dat"), TrashMove::kKept);
  // The first name free on both sides: kunder.dat, .2 and .3 are taken in files/, .4 and .5 in
  // info/.
  EXPECT_EQ(Read(InTrash("files/kunder.6.dat")), "kortene");
  EXPECT_TRUE(Exists(InTrash("info/kunder.6.dat.trashinfo")));
  EXPECT_EQ(Read("victim"), "urørt");
  // Would exist if the info file had been created through the dangling link.
  EXPECT_FALSE(Exists("nowhere"));
  EXPECT_EQ(Read(InTrash("files/kunder.dat")), "et andet programs");
  EXPECT_EQ(Read(InTrash("files/kunder.2.dat")), "uden info");
  // The names tried and given up leave no info behind.
  EXPECT_FALSE(Exists(InTrash("info/kunder.2.dat.trashinfo")));
  EXPECT_FALSE(Exists(InTrash("info/kunder.3.dat.trashinfo")));
  // A copy of the same name goes beside them.
  Put("work/kunder.dat", "nye kort");
  ASSERT_TRUE(Copy("kunder.dat"));
  // The move above took number 6, so the copy gets 7.
  EXPECT_EQ(Read(InTrash("files/kunder.7.dat")), "nye kort");
}

TEST_F(TrashTest, ACopyIsAFileOfItsOwnAndKeepsHoles) {
  Put("work/KUNDER.DAT", "tre kort");
  ::chmod(Path("work/KUNDER.DAT").c_str(), 0640);
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(Copy("KUNDER.DAT"));
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(Read("work/KUNDER.DAT"), "tre kort");  // the file itself as it was
  EXPECT_EQ(Read(InTrash("files/KUNDER.DAT")), "tre kort");
  EXPECT_NE(Stat(InTrash("files/KUNDER.DAT")).st_ino, Stat("work/KUNDER.DAT").st_ino);
  // The mode set above comes along with the copy, unlike the fixed 0600 of an info file.
  EXPECT_EQ(Stat(InTrash("files/KUNDER.DAT")).st_mode & 0777, 0640u);
  ExpectInfo(Read(InTrash("info/KUNDER.DAT.trashinfo")), Path("work/KUNDER.DAT"), before, after);

  // A sparse file of 1 GiB: a hole, then one card.
  const int fd = ::open(Path("work/stor.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const off_t gib = off_t{1} << 30;
  // Writing 4 bytes at 1 GiB into an empty file leaves all before them as a hole.
  ASSERT_EQ(::pwrite(fd, "kort", 4, gib), 4);
  ::close(fd);
  ASSERT_TRUE(Copy("stor.dat"));
  const struct stat copy = Stat(InTrash("files/stor.dat"));
  EXPECT_EQ(copy.st_size, gib + 4);
  // st_blocks counts units of 512 bytes. A copy with the hole filled in would take at least
  // 2097152 of them, 1 GiB; the limit of 16 MiB leaves room for the file system's own block sizes.
  EXPECT_LT(copy.st_blocks * 512, off_t{1} << 24);  // the hole stays a hole
  char tail[4];
  const int copy_fd = ::open(Path(InTrash("files/stor.dat")).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::pread(copy_fd, tail, 4, gib), 4);
  ::close(copy_fd);
  // `tail` has no closing null byte, so the length is given.
  EXPECT_EQ(std::string(tail, 4), "kort");
}

// Where the trash cannot be had, nothing is written anywhere and the file
// is as it was.
TEST_F(TrashTest, NoTrashToBeHadLeavesTheFile) {
  ::mkdir(Path("elsewhere").c_str(), 0755);
  const struct {
    const char* what;
    // Spoils the fresh home or the settings for one case. An ASSERT that fails inside returns from
    // the lambda only.
    std::function<void(TrashTest&)> make;
  } cases[] = {
      {"no home", [](TrashTest& t) { t.settings_.home.clear(); }},
      {"a relative home", [](TrashTest& t) { t.settings_.home = "home"; }},
      {"a link in the home trash's path",
       [](TrashTest& t) {
         // `elsewhere` is a real, writable directory, so following the link would work and leave
         // traces there, which the check at the end of the loop looks for.
         ASSERT_EQ(::symlink(t.Path("elsewhere").c_str(), t.Path("home/.local").c_str()), 0);
       }},
      {"the home trash a link",
       [](TrashTest& t) {
         ASSERT_EQ(::mkdir(t.Path("home/.local").c_str(), 0700), 0);
         ASSERT_EQ(::mkdir(t.Path("home/.local/share").c_str(), 0700), 0);
         ASSERT_EQ(::symlink(t.Path("elsewhere").c_str(), t.Path(kHomeTrash).c_str()), 0);
       }},
      {"the home trash a file",
       [](TrashTest& t) {
         ASSERT_EQ(::mkdir(t.Path("home/.local").c_str(), 0700), 0);
         ASSERT_EQ(::mkdir(t.Path("home/.local/share").c_str(), 0700), 0);
         t.Put(kHomeTrash, "");
       }},
      {"its files/ a link",
       [](TrashTest& t) {
         ASSERT_EQ(std::system(("mkdir -p '" + t.Path(kHomeTrash) + "/info'").c_str()), 0);
         // info/ is a proper directory here, so the link at files/ alone has to stop both the move
         // and the copy.
         ASSERT_EQ(::symlink(t.Path("elsewhere").c_str(), t.Path(t.InTrash("files")).c_str()), 0);
       }},
      {"a '..' in XDG_DATA_HOME",
       [](TrashTest& t) { t.settings_.data_home = t.Path("home/../elsewhere"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the case before did to the settings, as clearing `home` would otherwise make
    // each later case pass for the wrong reason.
    settings_ = TrashSettings{Path("home"), "", ::getuid()};
    // Where .local is itself a link, rm removes the link and leaves its target alone.
    ASSERT_EQ(std::system(("rm -rf '" + Path("home") + "'/.local").c_str()), 0);
    c.make(*this);
    Put("work/kunder.dat", "kortene");
    EXPECT_EQ(Move("kunder.dat"), TrashMove::kNotKept);
    EXPECT_FALSE(Copy("kunder.dat"));
    EXPECT_EQ(Read("work/kunder.dat"), "kortene");
    // ls -A also lists names that begin with a dot, so an empty answer means that nothing at all
    // was made there.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + Path("elsewhere") + "')\"").c_str()), 0);
  }
}

TEST(TrashInfoPath, PercentEncodesAllButTheUnreservedAndSlash) {
  EXPECT_EQ(TrashInfoPath("/home/jens/kunder.dat"), "/home/jens/kunder.dat");
  // The encoding works on bytes, not characters: Æ is C3 86 in UTF-8 and becomes two escapes.
  EXPECT_EQ(TrashInfoPath("/a b/Ærø_~-.dat"), "/a%20b/%C3%86r%C3%B8_~-.dat");
  // "%" must be escaped too, or a name holding "%20" would be decoded to a space; a bare newline
  // would end the Path line early.
  EXPECT_EQ(TrashInfoPath("/x/100%#?\n=[].dat"), "/x/100%25%23%3F%0A%3D%5B%5D.dat");
}

// The rules of a trash at the top of a file system other than the home's,
// on a directory taken as that top.
class TopdirTrashTest : public TrashTest {
 public:
  // `top` must exist before the call. The descriptors are closed again, but the directories made
  // stay for the test to look at.
  bool Open() {
    const int top = ::open(Path("top").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    TrashDirectory trash;
    const bool opened = OpenTopdirTrash(top, ::getuid(), &trash);
    CloseTrashDirectory(&trash);
    ::close(top);
    return opened;
  }
  std::string Own() const { return "top/.Trash-" + std::to_string(::getuid()); }
  std::string Shared() const { return "top/.Trash/" + std::to_string(::getuid()); }
};

TEST_F(TopdirTrashTest, TheSharedTrashOnlyWhenARealDirectoryWithTheStickyBit) {
  const struct {
    const char* what;
    std::function<void(TopdirTrashTest&)> make;
    bool shared;  // else .Trash-$uid
  } cases[] = {
      {"none", [](TopdirTrashTest&) {}, false},
      {"sticky",
       [](TopdirTrashTest& t) {
         ASSERT_EQ(::mkdir(t.Path("top/.Trash").c_str(), 0777), 0);
         // mkdir's mode is cut by the umask, so chmod sets the exact bits.
         ASSERT_EQ(::chmod(t.Path("top/.Trash").c_str(), 01777), 0);
       },
       true},
      {"without the sticky bit",
       [](TopdirTrashTest& t) { ASSERT_EQ(::mkdir(t.Path("top/.Trash").c_str(), 0777), 0); },
       false},
      {"a link to a sticky directory",
       [](TopdirTrashTest& t) {
         // The target would meet the rule by itself, so only its being reached through a link can
         // rule it out.
         ASSERT_EQ(::mkdir(t.Path("sticky").c_str(), 0777), 0);
         ASSERT_EQ(::chmod(t.Path("sticky").c_str(), 01777), 0);
         ASSERT_EQ(::symlink(t.Path("sticky").c_str(), t.Path("top/.Trash").c_str()), 0);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty top, as a trash made by the case before would spoil the check
    // of which one was used.
    ASSERT_EQ(std::system(("rm -rf '" + Path("top") + "' '" + Path("sticky") + "'").c_str()), 0);
    ASSERT_EQ(::mkdir(Path("top").c_str(), 0755), 0);
    c.make(*this);
    ASSERT_TRUE(Open());
    const std::string used = c.shared ? Shared() : Own();
    // The mask takes in the sticky and set-id bits, so they must be clear as well.
    EXPECT_EQ(Stat(used).st_mode & 07777, 0700u);
    EXPECT_TRUE(Exists(used + "/files"));
    EXPECT_TRUE(Exists(used + "/info"));
    // Unequal booleans: the user's own trash exists exactly when the shared one was not to be
    // used.
    EXPECT_NE(Exists(Own()), c.shared);
    if (Exists("sticky")) {
      EXPECT_EQ(std::system(("test -z \"$(ls -A '" + Path("sticky") + "')\"").c_str()), 0);
    }
  }
}

TEST_F(TopdirTrashTest, APerUserTrashThatIsALinkOrAnotherUsersIsNotUsed) {
  ASSERT_EQ(::mkdir(Path("top").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0700), 0);
  // The target belongs to this user and has mode 0700, so the link is the only ground for refusal.
  ASSERT_EQ(::symlink(Path("elsewhere").c_str(), Path(Own()).c_str()), 0);
  EXPECT_FALSE(Open());
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + Path("elsewhere") + "')\"").c_str()), 0);
  // Giving a directory to another user takes root. The link case above has been checked by then,
  // though the test is reported as skipped.
  if (::getuid() != 0) GTEST_SKIP() << "another user's directory needs root to make";
  ASSERT_EQ(::unlink(Path(Own()).c_str()), 0);
  ASSERT_EQ(::mkdir(Path(Own()).c_str(), 0700), 0);
  // Root could write here in spite of the mode, so the refusal has to come from comparing the
  // owner.
  ASSERT_EQ(::chown(Path(Own()).c_str(), 4321, 4321), 0);
  EXPECT_FALSE(Open());
  EXPECT_FALSE(Exists(Own() + "/files"));
  // Another user's directory in the shared trash: the per-user one instead.
  ASSERT_EQ(std::system(("rm -rf '" + Path(Own()) + "'").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("top/.Trash").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(Path("top/.Trash").c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(Path(Shared()).c_str(), 0700), 0);
  ASSERT_EQ(::chown(Path(Shared()).c_str(), 4321, 4321), 0);
  EXPECT_TRUE(Open());
  EXPECT_FALSE(Exists(Shared() + "/files"));
  // The directory of this name was removed above, so it was made anew by the call.
  EXPECT_TRUE(Exists(Own() + "/files"));
}

}  // namespace
}  // namespace vimo
