/*
 * Runs the design loaders and editors against a scripted console and a disk in memory, then checks
 * the stored bytes, the cells on the screen and how the run ended. Answers are queued before Run;
 * a flow that asks for more than was queued comes back as script_exhausted. Some tests take that
 * as proof that an unwanted question was asked, others use it to stop an editor halfway and look
 * at its screen. Disk faults are set on the console's disk before the run they should disturb.
 */
#include "design/design_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/console.h"
#include "design/colours.h"
#include "design/labels.h"
#include "design/main_menu_texts.h"
#include "os/cp865.h"
#include "os/name_case.h"
#include "os/run_error.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// The ten main-menu answers of a first start, in prompt order.
void TypeMenuTexts(VirtualConsole& vc, const std::string& heading = "KARTOTEK") {
  // Heading and title come first, then the eight items, in the order the editor asks; one answer
  // too few would stop the run at the next prompt.
  vc.Line(heading).Line("MENU");
  for (int i = 1; i <= 8; ++i) vc.Line("punkt " + std::to_string(i));
}

TEST(FirstStart, AsksForColoursThenMenuTextsAndStoresOneRecordEach) {
  VirtualConsole vc;
  vc.Key(' ');  // the key after the colours' not-found lines
  // The background takes 0 to 7: 8 and -1 are out of range, the empty line and "x" give no number,
  // and "3 extra" counts as 3, so only the fifth answer ends the question.
  vc.Line("8").Line("").Line("x").Line("-1").Line("3 extra");  // background
  // 16 is one past the highest text colour and is asked again; 15 is the highest taken.
  vc.Line("16").Line("15");                                    // text colour
  vc.Key(' ');  // the key after the menu's not-found lines
  TypeMenuTexts(vc, "Et meget langt navn på overskriften");
  const RunResult r = vc.Run([] {
    MainColours();
    LoadColours();
    ShowMainMenu();
  });
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;

  const std::string& colours = vc.disk.Bytes("design.003");
  ASSERT_EQ(colours.size(), 256u);
  // In the 256-byte record the background is the byte at 170 and the text colour the byte at 192.
  EXPECT_EQ(colours[170], 3);
  EXPECT_EQ(colours[192], 15);

  const std::string& menu = vc.disk.Bytes("design.001");
  ASSERT_EQ(menu.size(), 256u);
  // The length byte 0x14 is 20: the heading is cut after the blank that follows "navn". With its
  // length byte it fills bytes 235 to 255, the end of the record.
  EXPECT_EQ(menu.substr(235, 21), "\x14" + Utf8ToCp865("Et meget langt navn "));
  EXPECT_EQ(menu.substr(0, 5), "\x04MENU");
  EXPECT_EQ(menu.substr(32, 8), "\x07punkt 1");
  EXPECT_EQ(menu.substr(214, 8), "\x07punkt 8");
  // The draft was renamed to design.001, so its own name is gone.
  EXPECT_EQ(vc.disk.files.count(".design.001.tmp"), 0u);

  // The menu stands in the new colours.
  EXPECT_EQ(vc.Text(2, 2, 20), "Et meget langt navn ");
  EXPECT_EQ(vc.Text(10, 15, 7), "punkt 8");
  // A cell is character, text colour, background: the 15 and 3 answered above.
  EXPECT_EQ(vc.CellAt(2, 2), (Cell{'E', 15, 3}));
}

TEST(FirstStart, NotFoundLinesStayUntilTheEditorClears) {
  VirtualConsole vc;
  // No key is queued, so the run stops while waiting for one, before the editor can clear the
  // lines.
  EXPECT_TRUE(vc.Run(LoadColours).script_exhausted);
  EXPECT_EQ(vc.Text(6, 6, 42), "Filen 'design.003' (farver) er ikke fundet");
  EXPECT_EQ(vc.Text(6, 7, 30), "Tryk på en tast og vælg farver");
  EXPECT_EQ(vc.Text(26, 24, 33), "Tryk på en tast for at forsætte..");
}

// Design files spelt in capitals, as a DOS floppy copied on Linux gives
// them, are read without a first-run flow and replaced under their own
// names; a missing one is made in small letters.
TEST(FirstStart, DesignFilesInCapitalsAreTheDesign) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  for (const char* name : {"design.001", "design.003"}) {
    // The same bytes are moved to the name in capitals, so only the spelling differs from an
    // ordinary installation.
    vc.disk.files[FoldNameCase(name)] = vc.disk.Bytes(name);
    vc.disk.files.erase(name);
  }
  // Mixed case, so that a lookup trying only all small or all capital letters would miss it.
  vc.disk.files["Design.002"] = vc.disk.Bytes("design.002");
  vc.disk.files.erase("design.002");
  const RunResult r = vc.Run([] {
    MainColours();
    LoadColours();
    ShowMainMenu();
  });
  ASSERT_FALSE(r.script_exhausted);  // no design was asked for
  EXPECT_EQ(vc.Text(2, 2, 12), "MIT KARTOTEK");
  EXPECT_EQ(vc.CellAt(2, 2), (Cell{'M', 14, 1}));

  // Static, so the callback below can set it without capturing it.
  static bool draft_named_after_it;
  // Looks at the disk while the editor is still asking; once it is done the draft has been renamed
  // and could not be seen.
  vc.Line("Kunde").Then([&vc] { draft_named_after_it = vc.disk.Exists(".Design.002.tmp"); });
  vc.Line("Gade").Line("By").Line("Tlf");
  ASSERT_FALSE(vc.Run(EditLabels).script_exhausted);
  EXPECT_TRUE(draft_named_after_it);
  // The first label starts at byte 21 with its length, 5.
  EXPECT_EQ(vc.disk.Bytes("Design.002").substr(21, 6), "\x05Kunde");

  // Now design.001 is missing in every spelling, so showing the menu takes the first-run flow: one
  // key, then the ten texts.
  vc.disk.files.erase("DESIGN.001");
  vc.Key(' ');
  TypeMenuTexts(vc);
  ASSERT_FALSE(vc.Run(ShowMainMenu).script_exhausted);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : vc.disk.files) names.push_back(name);
  // The names stand in byte order, capitals before small letters. The full list also shows that no
  // draft and no second spelling was left.
  EXPECT_EQ(names, (std::vector<std::string>{"DESIGN.003", "Design.002", "design.001"}));
}

TEST(ColourEditor, ScreenAndRangeChecks) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  // Answers the background only, so the run stops at the text colour prompt with both lists of
  // colours on the screen.
  vc.Line("7");
  EXPECT_TRUE(vc.Run(EditColours).script_exhausted);
  EXPECT_EQ(vc.Text(6, 4, 16), "DESIGN AF FARVER");
  EXPECT_EQ(vc.Text(6, 7, 33), "                 6=brun 7=lysegrå");
  EXPECT_EQ(vc.Text(6, 9, 26), "Indtast baggrundsfarven: 7");
  EXPECT_EQ(vc.Text(6, 12, 41), "             6= brun 7=lysegrå 8=mørkegrå");
  EXPECT_EQ(vc.Text(6, 16, 21), "Indtast tekstfarven: ");
  EXPECT_EQ(vc.CellAt(1, 1), (Cell{' ', 14, 1}));  // the editor runs yellow on blue
  // The old file is still there while the editor waits.
  EXPECT_EQ(vc.disk.Bytes("design.003"), RecordBytes(ColourRecord(1, 14)));
}

TEST(ColourEditor, InterruptedEditorLeavesTheOldFile) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  const std::string before = vc.disk.Bytes("design.003");
  vc.Line("2");
  EXPECT_TRUE(vc.Run(EditColours).script_exhausted);  // killed while asking the text colour
  ResetProgramState();
  EXPECT_EQ(vc.disk.Bytes("design.003"), before);
  // The Draft object removes its file when it is destroyed without having been placed.
  EXPECT_FALSE(vc.disk.Exists(".design.003.tmp"));
}

TEST(LoadDesign, EmptyFileAppliesNothingAndStartsNoFlow) {
  VirtualConsole vc;
  vc.disk.files["design.003"] = "";
  vc.disk.files["design.001"] = "";
  // A window and colours unlike those ApplyColours would select, so that a single call of it would
  // show below.
  SetWindow(5, 5, 10, 10);
  SetBackground(6);
  SetTextColour(3);
  ASSERT_FALSE(vc.Run([] {
                   LoadColours();
                   ShowMainMenu();
                 }).script_exhausted);
  EXPECT_EQ(vc.screen().window(), (Window{5, 5, 10, 10}));
  EXPECT_EQ(vc.screen().Background(), 6);
  // 25 empty rows: 24 line ends and nothing between them.
  EXPECT_EQ(vc.ScreenText(), std::string(24, '\n'));
}

TEST(LoadDesign, RecordsAreUsedInFileOrderTheLastOneWins) {
  VirtualConsole vc;
  // The first heading is longer than the second, so any remainder of it would show behind "ANDEN".
  TestDesign first, second;
  first.heading = "FORSTE OVERSKRIFT";
  second.heading = "ANDEN";
  vc.disk.files["design.001"] =
      RecordBytes(MainMenuRecord(first)) + RecordBytes(MainMenuRecord(second));
  vc.disk.files["design.003"] = RecordBytes(ColourRecord(2, 4)) + RecordBytes(ColourRecord(5, 12));
  LoadColours();
  ShowMainMenu();
  EXPECT_EQ(vc.RowText(2), " ANDEN");  // each record clears the window first
  EXPECT_EQ(vc.screen().Background(), 5);
  EXPECT_EQ(vc.screen().TextColour(), 12);
}

TEST(LoadDesign, CutShortRecordEndsTheRunAfterTheWholeOnes) {
  VirtualConsole vc;
  // One whole record and 100 bytes of a second: the loop applies the first, then fails on reading
  // the next.
  vc.disk.files["design.003"] = RecordBytes(ColourRecord(2, 4)) + std::string(100, '\0');
  const RunResult r = vc.Run(LoadColours);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, kDiskReadError);
  EXPECT_NE(r.report.find("design.003"), std::string::npos);
  EXPECT_EQ(vc.screen().Background(), 2);  // the whole record was applied
}

TEST(LoadDesign, EveryCutOfADesignFileFailsCleanly) {
  const std::string whole = RecordBytes(ColourRecord(3, 12));
  // Both ends are included: 0 is the empty file and 256 the whole record.
  for (size_t length = 0; length <= whole.size(); ++length) {
    VirtualConsole vc;
    vc.disk.files["design.003"] = whole.substr(0, length);
    const RunResult r = vc.Run(LoadColours);
    ASSERT_FALSE(r.script_exhausted) << length;  // never the first-run flow
    // Only these two lengths hold a whole number of records, none and one. At 255 the file still
    // opens, but reading its record ends the run.
    if (length == 0 || length == whole.size()) {
      EXPECT_FALSE(r.ended) << length;
    } else {
      EXPECT_TRUE(r.ended) << length;
      EXPECT_EQ(r.exit_code, kDiskReadError) << length;
    }
    // A cut record must not be applied in part: the background stays at the 0 it started with.
    EXPECT_EQ(vc.screen().Background(), length == whole.size() ? 3 : 0) << length;
  }
}

TEST(LoadDesign, AReadOnlyDesignFileIsReadNotDesignedAgain) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  vc.disk.read_only.insert("design.001");
  // No key is queued, so taking the file for a missing one would exhaust the script.
  ASSERT_FALSE(vc.Run(ShowMainMenu).script_exhausted);
  EXPECT_EQ(vc.RowText(2), " MIT KARTOTEK");
}

TEST(LoadDesign, ControlBytesInDesignedTextsShowAsGlyphs) {
  // Typed as glyphs (or in a damaged file): none rings the bell or moves the
  // cursor over the menu.
  VirtualConsole vc;
  DesignRecord record = MainMenuRecord(TestDesign{});
  // Bell, backspace, line feed and carriage return between letters. Octal escapes end after three
  // digits, whereas "\x07B" would be read as the single character 0x7B.
  record.Heading = std::string_view("A\007B\010C\012D\015E", 9);
  vc.disk.files["design.001"] = RecordBytes(record);
  ShowMainMenu();
  EXPECT_EQ(vc.RowText(2), " A•B◘C◙D♪E");
  EXPECT_EQ(vc.bells, 0);
  // A line feed that was obeyed would have moved the rest of the heading here.
  EXPECT_EQ(vc.RowText(3), "");
}

TEST(LoadDesign, DamagedLengthByteIsDrawnAtCapacity) {
  VirtualConsole vc;
  TestDesign design;
  design.heading = "12345678901234567890";
  DesignRecord record = MainMenuRecord(design);
  // The heading holds 20 characters; trusting the 255 would draw the bytes behind it as well.
  record.Heading.Length = 255;  // a damaged file
  vc.disk.files["design.001"] = RecordBytes(record);
  ShowMainMenu();
  EXPECT_EQ(vc.RowText(2), " 12345678901234567890");
}

TEST(WriteDesign, CreateFailureEndsTheRun) {
  VirtualConsole vc;
  // The draft cannot be created, which is the first thing the editor's frame tries.
  vc.disk.read_only.insert(".design.001.tmp");
  const RunResult r = vc.Run(EditMainMenu);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, kFileAccessDenied);
  // The report names the design file the user knows, not the draft that failed.
  EXPECT_NE(r.report.find("design.001"), std::string::npos);
}

TEST(WriteDesign, WriteFailureEndsTheRunAndKeepsTheOldFile) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  const std::string before = vc.disk.Bytes("design.001");
  // Less than one 256-byte record, so the failure comes after all ten answers, when the record is
  // written.
  vc.disk.write_budget = 100;  // the disk fills up
  TypeMenuTexts(vc);
  const RunResult r = vc.Run(EditMainMenu);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, kDiskWriteError);
  // The rename comes after the write, so it was never reached.
  EXPECT_EQ(vc.disk.Bytes("design.001"), before);
}

// An editor whose file cannot be replaced fails before its first question
// (no key is scripted: a question would exhaust the script); whatever way it
// fails, the old file stays and no draft is left behind.
TEST(WriteDesign, AFileThatCannotBeReplacedFailsBeforeAnyQuestion) {
  const struct {
    const char* file;
    void (*editor)();
  } editors[] = {
      {"design.001", EditMainMenu},
      {"design.002", EditLabels},
      {"design.003", EditColours},
  };
  const struct {
    const char* what;
    bool read_only_file, unwritable_directory;
    int exit_code;
  } faults[] = {
      {"the file is read-only", true, false, kFileAccessDenied},
      {"the directory takes no new file", false, true, kFileAccessDenied},
  };
  for (const auto& e : editors) {
    for (const auto& f : faults) {
      // A fresh console and disk for each of the six pairs, so no fault carries over to the next.
      VirtualConsole vc;
      InstallDesignFiles(vc.disk);
      const std::string before = vc.disk.Bytes(e.file);
      const std::string draft = std::string(".") + e.file + ".tmp";
      // Here the draft is created first and the check of the file it should replace then fails, so
      // there is a draft to clean up.
      if (f.read_only_file) vc.disk.read_only.insert(e.file);
      // An unwritable directory is played by refusing the draft's own name; the run fails before a
      // draft exists.
      if (f.unwritable_directory) vc.disk.read_only.insert(draft);
      const RunResult r = vc.Run(e.editor);
      EXPECT_FALSE(r.script_exhausted) << e.file << ", " << f.what << ": a question was asked";
      EXPECT_TRUE(r.ended) << e.file << ", " << f.what;
      EXPECT_EQ(r.exit_code, f.exit_code) << e.file << ", " << f.what;
      EXPECT_NE(r.report.find(e.file), std::string::npos) << r.report;
      EXPECT_EQ(vc.disk.Bytes(e.file), before) << e.file << ", " << f.what;
      EXPECT_FALSE(vc.disk.Exists(draft)) << e.file << ", " << f.what;
      // A draft must be closed as well as removed.
      EXPECT_EQ(vc.disk.open_files(), 0) << e.file << ", " << f.what;
    }
  }
}

TEST(WriteDesign, AFailedRenameLeavesNoDraft) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  const std::string before = vc.disk.Bytes("design.001");
  // The record is written and synced before this fails, so a complete draft is on the disk and
  // still has to go.
  vc.disk.fail_renames = true;
  TypeMenuTexts(vc);
  const RunResult r = vc.Run(EditMainMenu);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, kFileAccessDenied);
  EXPECT_EQ(vc.disk.Bytes("design.001"), before);
  EXPECT_FALSE(vc.disk.Exists(".design.001.tmp"));
}

TEST(MainMenuEditor, PromptsAndTwentyCharacters) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  vc.Line("");  // an empty heading
  // 24 characters typed, of which the first 20 are kept.
  vc.Line("123456789012345678901234");
  // With heading and title this makes seven answers, so the run stops at the prompt of item 6, on
  // row 13.
  for (int i = 1; i <= 5; ++i) vc.Line("x");
  EXPECT_TRUE(vc.Run(EditMainMenu).script_exhausted);
  EXPECT_EQ(vc.Text(6, 3, 19), "DESIGN AF HOVEDMENU");
  EXPECT_EQ(vc.RowText(5), "     Indtast navn på overskrift:");
  EXPECT_EQ(vc.RowText(6), "");
  EXPECT_EQ(vc.Text(6, 7, 27), "Indtast navn på hovedmenu: ");
  EXPECT_EQ(vc.Text(6, 11, 37), "4 - Finde/opdatere bestemt < navn >: ");
  EXPECT_EQ(vc.RowText(13), "     6 - Sortere alfabetisk:");
  // The answers are already in the shared record although nothing has been stored; an empty
  // heading is accepted, not asked again.
  EXPECT_EQ(State.Design.Heading.View(), "");
  EXPECT_EQ(State.Design.MenuTitle.View(), "12345678901234567890");
}

TEST(MainMenuEditor, RowFourteenPromptHasNoBlankAfterTheColon) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  // Nine finished answers: heading, title and items 1 to 7.
  for (int i = 0; i < 9; ++i) vc.Line("t");
  // Typed without ending the line, so the run stops inside the answer to item 8 with the text
  // still on its row.
  vc.Type("abc");
  EXPECT_TRUE(vc.Run(EditMainMenu).script_exhausted);
  EXPECT_EQ(vc.RowText(14), "     7 - Udtage dele af kartotek:t");
  EXPECT_EQ(vc.RowText(15), "     8 - Afslutte og retunere til dos (ALT-Q): abc");
}

// The names of the drafts of the three editors on the disk.
std::vector<std::string> Drafts(const MemoryDisk& disk) {
  // Matches names that begin with ".design."; the design files themselves have no leading dot and
  // are left out.
  std::vector<std::string> drafts;
  for (const auto& [name, bytes] : disk.files)
    if (name.rfind(".design.", 0) == 0) drafts.push_back(name);
  return drafts;
}

// However the editor's run ends before its draft takes the design's place,
// the draft goes with it, and the old design stays.
TEST(WriteDesign, AnInterruptedEditorLeavesNoDraft) {
  const struct {
    const char* what;
    int64_t write_budget;
    // Counts heading and title too: 10 answers everything, so the full disk is met at the write; 4
    // stops at item 3, before anything is written.
    int menu_texts;  // typed before the run ends
  } cases[] = {{"disk full", 0, 10}, {"terminal gone mid-entry", -1, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualConsole vc;
    InstallDesignFiles(vc.disk);
    const std::string before = vc.disk.Bytes("design.001");
    vc.Line("KARTOTEK").Line("MENU");
    for (int i = 1; i <= c.menu_texts - 2; ++i) vc.Line("punkt " + std::to_string(i));
    vc.disk.write_budget = c.write_budget;
    const RunResult r = vc.Run(EditMainMenu);
    // The full disk ends the run with an error, the missing answers exhaust the script; the checks
    // below hold for both.
    EXPECT_TRUE(r.ended || r.script_exhausted);
    EXPECT_EQ(Drafts(vc.disk), std::vector<std::string>{});
    EXPECT_EQ(vc.disk.Bytes("design.001"), before);
    EXPECT_EQ(vc.disk.open_files(), 0);
  }
}

// The editor never takes an existing name for its draft, not even one that
// looks like a draft another program left.
TEST(WriteDesign, ADraftNameInUseIsNeverTaken) {
  VirtualConsole vc;
  InstallDesignFiles(vc.disk);
  // Occupies the name the editor would otherwise use, so it has to draft under another one.
  vc.disk.files[".design.001.tmp"] = "planted";
  TypeMenuTexts(vc);
  const RunResult r = vc.Run(EditMainMenu);
  ASSERT_FALSE(r.ended || r.script_exhausted) << r.report;
  // The editor renames the file it created itself, by the name it was really given; assuming the
  // usual name would move these bytes into design.001.
  EXPECT_EQ(vc.disk.Bytes(".design.001.tmp"), "planted");  // neither written nor moved
  EXPECT_EQ(vc.disk.Bytes("design.001").size(), 256u);
}

}  // namespace
}  // namespace vimo
