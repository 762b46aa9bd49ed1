#include "cards/card_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "os/posix_disk.h"
#include "state/program_state.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

TEST(CardRecord, NumberIsLittleEndianAtOffset93) {
  const std::string bytes = CardBytes({"a", "b", "c", -2});
  // -2 is FFFE, stored low byte first. Offset 93 follows three texts of 31 bytes, each a length
  // byte and room for 30 characters, which is why the lengths stand at 0, 31 and 62.
  EXPECT_EQ(static_cast<uint8_t>(bytes[93]), 0xFE);
  EXPECT_EQ(static_cast<uint8_t>(bytes[94]), 0xFF);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 'a');
  EXPECT_EQ(bytes[31], 1);
  EXPECT_EQ(bytes[62], 1);
  CardRecord card;
  std::memcpy(&card, CardBytes({"", "", "", 300}).data(), kCardSize);
  EXPECT_EQ(static_cast<int16_t>(card.Number), 300);
}

class CardFileTest : public ::testing::Test {
 protected:
  CardFileTest() { InstallDesignFiles(vc.disk); }
  VirtualConsole vc;
};

// Names ending in ".dat" in any case are card files, shown as they are
// spelt on the disk.
TEST_F(CardFileTest, ListCardFilesShowsOnlyCardFilesInNameOrder) {
  vc.disk.files["b.dat"] = "";
  vc.disk.files["a.dat"] = "";
  vc.disk.files["c.DAT"] = "";
  vc.disk.files["KUNDER.DAT"] = "";
  // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  vc.disk.files
      ["\x92"
       "BLE.Dat"] = "";  // ÆBLE.Dat
  vc.disk.files["notes.txt"] = "";
  // Without the dot this is not a card file, while ".dat" below, with nothing before the dot, is
  // one.
  vc.disk.files["dat"] = "";
  vc.disk.files["x.DATA"] = "";
  vc.disk.files[".dat"] = "";
  ListCardFiles();
  EXPECT_EQ(vc.Text(65, 5, 5), "FILER");
  // The order is by byte value: the dot, then capitals, then small letters, then byte 92 for Æ.
  EXPECT_EQ(vc.Text(65, 8, 4), ".dat");
  EXPECT_EQ(vc.Text(65, 9, 10), "KUNDER.DAT");
  EXPECT_EQ(vc.Text(65, 10, 5), "a.dat");
  EXPECT_EQ(vc.Text(65, 11, 5), "b.dat");
  EXPECT_EQ(vc.Text(65, 12, 5), "c.DAT");
  EXPECT_EQ(vc.Text(65, 13, 8), "ÆBLE.Dat");
  // Six names fill rows 8 to 13, so the other three files were left out.
  EXPECT_EQ(vc.RowText(14), "");
}

// A file name holding the glyphs of bytes 7, 8, 10 and 13 (the bell,
// Backspace, line feed and CR of console output) is shown as those glyphs:
// a name from the directory cannot move the cursor over the menu.
TEST_F(CardFileTest, ListedNamesShowEveryByteAsItsGlyph) {
  // Split after 0D, since the b that follows is a hexadecimal digit too.
  vc.disk.files
      ["a\x07\x08\x0A\x0D"
       "b.dat"] = "";
  vc.disk.files["c.dat"] = "";
  ListCardFiles();
  EXPECT_EQ(vc.Text(65, 8, 10), "a•◘◙♪b.dat");
  EXPECT_EQ(vc.Text(65, 9, 5), "c.dat");
  EXPECT_EQ(vc.bells, 0);
  EXPECT_EQ(vc.RowText(10), "");
}

// Names in code page 865's own bytes, as a DOS archive unpacked on Linux
// leaves them, are listed as those bytes show; where one reads like a
// UTF-8 name beside it, it is shown as a UTF-8 listing shows it, "?" for
// each byte that is no UTF-8, in its place in the list.
TEST_F(CardFileTest, NamesInCodePage865sOwnBytesAreListedAndToldApart) {
  char dir[] = "/tmp/vimo-list-XXXXXX";
  const std::string root = ::mkdtemp(dir);
  for (const std::string& name : {std::string("K\x9D"
                                              "BER.DAT"),
                                  std::string("KØBER.DAT"),
                                  std::string("\x92"
                                              "BLE.DAT"),
                                  std::string("b.dat")})
    std::ofstream(std::string(root).append("/").append(name)) << "";
  std::vector<std::string> rows;
  {
    PosixDisk disk(root);
    InstallPlatform(vc, disk, vc.printer);
    ListCardFiles();
    for (int row = 8; row <= 12; ++row) rows.push_back(vc.Text(65, row, 16));
    InstallPlatform(vc, vc.disk, vc.printer);
  }
  std::filesystem::remove_all(root);
  EXPECT_EQ(rows,
            (std::vector<std::string>{"KØBER.DAT       ", "K?BER.DAT       ", "b.dat           ",
                                      "ÆBLE.DAT        ", "                "}));
}

TEST_F(CardFileTest, VeryManyFilesStayOnTheScreenAndFollowEachOther) {
  // Starting at 1000 gives every name four digits, so name order is also number order.
  for (int i = 0; i < 300; ++i) vc.disk.files["f" + std::to_string(1000 + i) + ".dat"] = "";
  ListCardFiles();
  // From the 19th on the names follow at the cursor, wrapping and scrolling
  // the screen, so the last ones stand at its bottom one after the other.
  std::string screen;
  // Whole rows are joined, so a name that wraps at the right edge is still found in one piece.
  for (int row = 1; row <= 25; ++row) screen += vc.Row(row);
  EXPECT_NE(screen.find("f1297.datf1298.datf1299.dat"), std::string::npos);
  EXPECT_EQ(vc.screen().window(), Window{});
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(CardFileTest, NamePromptAsksAgainForMoreThanEightCharacters) {
  // Nine characters are refused, and so are 20, of which the prompt reads 14. Eight is the longest
  // name accepted.
  vc.Line("123456789").Line("12345678901234567890").Line("kunder12");
  ASSERT_FALSE(vc.Run(AskCardFileName).script_exhausted);
  EXPECT_EQ(State.CardFileName.View(), "kunder12.dat");
  EXPECT_EQ(State.CardFile.name(), "kunder12.dat");
  EXPECT_FALSE(State.CardFile.IsOpen());
}

TEST_F(CardFileTest, NamePromptOnRow24AndTheEmptyName) {
  // Typed without Enter, so the script runs out inside the prompt and the screen can be inspected
  // there.
  vc.Type("abc");
  EXPECT_TRUE(vc.Run(AskCardFileName).script_exhausted);
  EXPECT_EQ(vc.RowText(24), " Indtast filnavn < max 8 karakterer >: abc");
  EXPECT_EQ(vc.Text(65, 5, 5), "FILER");
}

TEST_F(CardFileTest, EmptyNameNamesDotDat) {
  // The prompt has an upper limit only, so a bare Enter leaves just the extension.
  vc.Line("");
  ASSERT_FALSE(vc.Run(AskCardFileName).script_exhausted);
  EXPECT_EQ(State.CardFileName.View(), ".dat");
}

TEST_F(CardFileTest, FrameRunsTheCommandOnTheOpenFileAndClosesIt) {
  vc.disk.files["kort.dat"] = CardBytes({"a", "b", "c", 1});
  vc.Line("kort");
  // Static so that the lambdas below can set it without capturing anything.
  static int64_t position_seen = -1;
  ASSERT_FALSE(vc.Run([] {
                   RunCardFileCommand([] { position_seen = State.CardFile.RecordPosition(); },
                                      {.before = SeekCardFileEnd});
                 }).script_exhausted);
  // The file holds one card, so the place after it is position 1.
  EXPECT_EQ(position_seen, 1);  // at its end for adding
  EXPECT_FALSE(State.CardFile.IsOpen());
  EXPECT_EQ(vc.disk.open_files(), 0);
}

// A directory whose file system shares no locks between machines is told of
// on row 24 at the first card file opened, until the next key; once a run.
TEST_F(CardFileTest, ADirectorySharingNoLocksIsToldOfOnceUntilTheNextKey) {
  const std::string problem = "NFS uden fælles låse: montér uden nolock (se man vimo)";
  vc.disk.sharing_problem = problem;
  vc.disk.files["kort.dat"] = "";
  vc.Line("kort");
  vc.Then([&] { EXPECT_EQ(vc.PresentedRowText(24), " " + problem); }).Key('x');
  vc.Then([&] { EXPECT_NE(vc.PresentedRowText(24), " " + problem); }).Key('y');
  vc.Line("kort");
  vc.Then([&] { EXPECT_NE(vc.PresentedRowText(24), " " + problem); }).Key('z');
  const auto command = [] { (void)GetKey(); };
  ASSERT_FALSE(vc.Run([&] {
                   RunCardFileCommand([&] {
                     command();
                     command();
                   });
                   RunCardFileCommand(command);
                 }).script_exhausted);
  EXPECT_EQ(vc.keys_left(), 0u);
}

TEST_F(CardFileTest, FrameShowsTheBannerForAFileThatCannotBeOpened) {
  vc.disk.files["ro.dat"] = "";
  vc.disk.read_only.insert("ro.dat");
  // In turn a missing file, a path upwards, a path into a directory, and a file that exists but is
  // read-only.
  for (const char* name : {"mangler", "../x", "a/b", "ro"}) {
    vc.Line(name).Key(' ');
    static bool ran;
    // A static is initialised once only, so it is reset for each name.
    ran = false;
    ASSERT_FALSE(vc.Run([] { RunCardFileCommand([] { ran = true; }); }).script_exhausted);
    EXPECT_FALSE(ran) << name;
    EXPECT_EQ(vc.Text(55, 2, 24), "* Filen er ikke fundet *") << name;
    // The prompt began at column 2; the blanks reach column 25 because the key message starts at
    // 26.
    EXPECT_EQ(vc.Text(1, 24, 25), std::string(25, ' '));  // the name prompt is gone
    EXPECT_EQ(vc.Text(26, 24, 33), "Tryk på en tast for at forsætte..");
  }
  EXPECT_EQ(vc.disk.files.size(), 4u);  // nothing was created
}

TEST(CardFile, EveryCutOfACardFileLoadsItsWholeCardsPageByPage) {
  const std::string whole =
      CardBytes({"a", "b", "c", 1}) + CardBytes({"d", "e", "f", 2}) + CardBytes({"g", "h", "i", 3});
  for (size_t length = 0; length <= whole.size(); ++length) {
    for (const size_t page : {1, 2, 8}) {
      VirtualConsole vc;
      vc.disk.files["kort.dat"] = whole.substr(0, length);
      State.CardFile.Bind(ProgramDirectory(), "kort.dat");
      ASSERT_EQ(State.CardFile.OpenRecordFile(kCardSize), 0);
      std::string names;
      std::vector<size_t> pages;
      const RunResult r = vc.Run([&] {
        while (LoadCardPage(State.CardFile, page)) {
          pages.push_back(State.CardBuffer.size());
          for (const CardRecord& card : State.CardBuffer) names += card.Name.View();
        }
      });
      EXPECT_FALSE(r.ended) << length;
      EXPECT_EQ(names, std::string("adg").substr(0, length / kCardSize)) << length;
      for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i], i + 1 < pages.size() ? page : (length / kCardSize - 1) % page + 1);
      EXPECT_TRUE(State.CardBuffer.empty()) << length;
      EXPECT_EQ(State.CardFile.RecordCount(), static_cast<int64_t>(length / kCardSize));
    }
  }
}

TEST_F(CardFileTest, ShortTailIsNotACard) {
  vc.disk.files["kort.dat"] = CardBytes({"a", "b", "c", 1}) + CardBytes({"d", "e", "f", 2}) + "xyz";
  State.CardFile.Bind(ProgramDirectory(), "kort.dat");
  ASSERT_EQ(State.CardFile.OpenRecordFile(kCardSize), 0);
  ASSERT_TRUE(LoadCardPage(State.CardFile, 8));
  ASSERT_EQ(State.CardBuffer.size(), 2u);
  EXPECT_EQ(State.CardBuffer[1].Name.View(), "d");
  EXPECT_FALSE(LoadCardPage(State.CardFile, 8));
  SeekCardFileEnd();
  EXPECT_EQ(State.CardFile.RecordPosition(), 2);
  ClearCardBuffer();
  EXPECT_TRUE(State.CardBuffer.empty());
  EXPECT_EQ(State.CardBuffer.capacity(), 0u);
}

}  // namespace
}  // namespace vimo
