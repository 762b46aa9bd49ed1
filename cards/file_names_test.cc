// A typed card file name finds the file of that name in any case of its
// letters, for every command that names a card file, and makes no second
// file beside it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/create.h"
#include "cards/delete.h"
#include "os/cp865.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// The card files of a directory (UTF-8), a typed name, and the file it
// stands for (null: none, and the typed name with ".dat" is made).
struct TypedName {
  std::vector<const char*> files;
  const char* typed;
  const char* used;
};

const TypedName kTypedNames[] = {
    {{"KUNDER.DAT"}, "kunder", "KUNDER.DAT"},
    {{"kunder.dat"}, "KUNDER", "kunder.dat"},
    {{"KUNDER.DAT", "kunder.dat"}, "kunder", "kunder.dat"},
    {{"Kunder.Dat", "KUNDER.DAT", "kunder.DAT"}, "kunder", "KUNDER.DAT"},
    {{"ÆBLER.DAT", "ØRER.DAT"}, "Æbler", "ÆBLER.DAT"},
    {{"ÆBLER.DAT", "ØRER.DAT"}, "ører", "ØRER.DAT"},
    {{"KUNDER.TXT", "KUNDER.DAT.BAK", "kunde.dat"}, "kunder", nullptr},
};

// The directory of `c` with the design files. Each card file holds as many
// cards as its place in the list, counted from 1.
std::map<std::string, std::string> Directory(const TypedName& c) {
  MemoryDisk disk;
  InstallDesignFiles(disk);
  int cards = 0;
  for (const char* name : c.files) disk.files[Utf8ToCp865(name)] = NumberedCards(++cards);
  return disk.files;
}

// The directory of `c` after the file the typed name stands for (or, for
// none, the typed name with ".dat") was given `bytes`, or removed for null.
std::map<std::string, std::string> Changed(const TypedName& c, const std::string* bytes) {
  std::map<std::string, std::string> files = Directory(c);
  const std::string used = c.used ? Utf8ToCp865(c.used) : Utf8ToCp865(c.typed) + ".dat";
  if (bytes) files[used] = *bytes;
  else files.erase(used);
  return files;
}

class FileNamesTest : public ::testing::Test {
 protected:
  VirtualConsole vc;
};

TEST_F(FileNamesTest, CommandFrameOpensTheFileOfAnyCase) {
  for (const TypedName& c : kTypedNames) {
    SCOPED_TRACE(c.typed);
    vc.disk.files = Directory(c);
    vc.Line(c.typed);
    if (!c.used) vc.Key(' ');
    static int64_t cards;
    cards = -1;
    ASSERT_FALSE(vc.Run([] {
                     RunCardFileCommand([] { cards = State.CardFile.RecordCount(); });
                   }).script_exhausted);
    int place = 0;
    for (size_t i = 0; i < c.files.size(); ++i)
      if (c.used && std::string(c.files[i]) == c.used) place = static_cast<int>(i) + 1;
    EXPECT_EQ(cards, c.used ? place : -1);
    if (!c.used) {
      EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *");
    }
  }
}

TEST_F(FileNamesTest, CreateEmptiesTheFileOfAnyCaseAndMakesNoOther) {
  for (const TypedName& c : kTypedNames) {
    SCOPED_TRACE(c.typed);
    vc.disk.files = Directory(c);
    vc.Line(c.typed).Line("j").Line("!!!");
    ASSERT_FALSE(vc.Run(CreateCommand).script_exhausted);
    const std::string empty;
    EXPECT_EQ(vc.disk.files, Changed(c, &empty));
  }
}

TEST_F(FileNamesTest, DeleteRemovesTheFileOfAnyCase) {
  for (const TypedName& c : kTypedNames) {
    if (!c.used) continue;
    SCOPED_TRACE(c.typed);
    vc.disk.files = Directory(c);
    vc.Line(c.typed).Line("j");
    ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
    EXPECT_EQ(vc.disk.files, Changed(c, nullptr));
  }
}

}  // namespace
}  // namespace vimo
