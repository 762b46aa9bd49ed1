#include "cards/delete.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "os/cp865.h"
#include "records/import_rollback.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

class DeleteTest : public ::testing::Test {
 protected:
  DeleteTest() {
    InstallDesignFiles(vc.disk);
    vc.disk.files["kort.dat"] = "data";
  }
  VirtualConsole vc;
};

TEST_F(DeleteTest, DialogScreen) {
  // Typed without Enter, so the run stops inside the name prompt with the name on the screen.
  vc.Type("kort");
  EXPECT_TRUE(vc.Run(DeleteCardFile).script_exhausted);
  EXPECT_EQ(vc.Text(65, 8, 8), "kort.dat");  // the list beside the box
  // Positions inside the popup count from its corner at column 10, row 10, so its column 6, row 2
  // is column 15, row 11 of the screen.
  EXPECT_EQ(vc.Text(15, 11, 33), "SLET FIL - [ fortryd tast '!!!' ]");
  EXPECT_EQ(vc.Text(10, 12, 41), std::string(41, '-'));
  EXPECT_EQ(vc.Text(10, 15, 22), " Indtast filnavn: kort");
  EXPECT_EQ(vc.CellAt(10, 10).bg, 2);
  // The shadow lies one column and one row outside the box, which ends at 50, 20.
  EXPECT_EQ(vc.CellAt(51, 21).bg, 0);
}

TEST_F(DeleteTest, OnlyJDeletes) {
  for (const char* answer : {"", "n", "x", "ja"}) {
    vc.disk.files["kort.dat"] = "data";
    vc.Line("kort").Line(answer);
    ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
    // Only the first letter of the answer counts, so "ja" deletes as "j" does.
    EXPECT_EQ(vc.disk.Exists("kort.dat"), std::string(answer) != "ja") << answer;
  }
  vc.disk.files["kort.dat"] = "data";
  vc.Line("kort").Line("J");
  ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
  EXPECT_FALSE(vc.disk.Exists("kort.dat"));
  // Deleted for good: no power cut brings it back.
  for (size_t n = 0; n < vc.disk.PowerCutOutcomes(); ++n)
    EXPECT_EQ(vc.disk.FilesAfterPowerCut(n).count("kort.dat"), 0u) << n;
}

TEST_F(DeleteTest, Question) {
  vc.Line("kort");
  EXPECT_TRUE(vc.Run(DeleteCardFile).script_exhausted);
  EXPECT_EQ(vc.Text(15, 11, 31), "          SLET FIL             ");
  EXPECT_EQ(vc.Text(11, 14, 23), "Slet filen 'kort' j/n: ");
  EXPECT_EQ(vc.disk.open_files(), 0);  // closed again before the question
}

TEST_F(DeleteTest, ExclamationMarksCancel) {
  vc.Line("!!!");
  ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
  EXPECT_TRUE(vc.disk.Exists("kort.dat"));
  // Cancelling returns at once, without the pause that follows an error message.
  EXPECT_TRUE(vc.waits.empty());
}

TEST_F(DeleteTest, NotFoundRefusedAndReadOnlyNames) {
  vc.disk.files["ro.dat"] = "x";
  vc.disk.read_only.insert("ro.dat");
  // This file exists, but the dialog adds ".dat" to the typed name and looks for
  // "kort.dat.dat.dat".
  vc.disk.files["kort.dat.dat"] = "";
  for (const char* name : {"mangler", "../kort", "ro", "kort.dat.dat"}) {
    // Cleared in each round, so the checks below mean one bell and one pause per refused name.
    vc.bells = 0;
    vc.waits.clear();
    vc.Line(name);
    ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted) << name;
    const std::string message = "[* Filen '" + std::string(name) + "' er ikke fundet *]";
    if (std::string(name) == "kort.dat.dat") {
      // a name that ends in ".dat" looks for ".dat" twice
      EXPECT_EQ(vc.Text(13, 14, 34), "[* Filen 'kort.dat.dat' er ikke fu");
    } else {
      EXPECT_EQ(vc.Text(13, 14, static_cast<int>(message.size())), message) << name;
    }
    EXPECT_EQ(vc.bells, 1);
    EXPECT_EQ(vc.waits, std::vector<int>{2500});
  }
  // Still there although "../kort" was typed: the path is refused, not cut down to its last part.
  EXPECT_TRUE(vc.disk.Exists("kort.dat"));
  EXPECT_TRUE(vc.disk.Exists("ro.dat"));
}

TEST_F(DeleteTest, TheFileGoesToTheTrash) {
  vc.Line("kort").Line("j");
  ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
  EXPECT_FALSE(vc.disk.Exists("kort.dat"));
  ASSERT_EQ(vc.disk.trash.size(), 1u);
  EXPECT_EQ(vc.disk.trash[0].name, "kort.dat");
  EXPECT_EQ(vc.disk.trash[0].bytes, "data");
  EXPECT_TRUE(vc.disk.trash[0].moved);
  EXPECT_EQ(vc.disk.open_files(), 0);
}

// An import that was cut off is put back first: the trash holds the file as
// it was before the import, and no rollback record is left to name a file
// that is gone.
TEST_F(DeleteTest, ACutOffImportIsPutBackBeforeTheFileGoes) {
  const std::string before = NumberedCards(2);
  vc.disk.files["kort.dat"] = before;
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(vc.disk.Open("kort.dat", /*writable=*/true, &file));
  std::string made;
  ASSERT_FALSE(MakeRollbackRecord(vc.disk, *file, before.size(), NumberedCards(3), &made));
  file.reset();
  AppendAsAnotherProgram(vc.disk, "kort.dat", NumberedCards(3));
  vc.Line("kort").Line("j");
  ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
  EXPECT_FALSE(vc.disk.Exists("kort.dat"));
  EXPECT_FALSE(vc.disk.Exists("kort.dat.rollback"));
  ASSERT_EQ(vc.disk.trash.size(), 1u);
  EXPECT_EQ(vc.disk.trash[0].bytes, before);
}

// A failed sync of the trash after the file has left the directory ends
// the run like a failed deletion.
TEST_F(DeleteTest, ATrashThatCannotBeSyncedEndsTheRun) {
  vc.disk.trash_sync_fails = true;
  vc.Line("kort").Line("j");
  const RunResult r = vc.Run(DeleteCardFile);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 101);
}

// A typed name that finds a file of another case: the question names that
// file as it is spelt, and that file goes. Spelt as typed, the question
// shows the typed bytes.
TEST_F(DeleteTest, TheQuestionNamesTheFileThatGoes) {
  const struct {
    std::vector<const char*> files;
    const char* typed;
    const char* shown;
    const char* deleted;
  } cases[] = {
      {{"KUNDER.DAT"}, "Kunder", "KUNDER", "KUNDER.DAT"},
      {{"KUNDER.DAT", "kunder.dat"}, "Kunder", "KUNDER", "KUNDER.DAT"},
      {{"KUNDER.DAT", "kunder.dat"}, "kunder", "kunder", "kunder.dat"},
      {{"Kunder.dat"}, "Kunder", "Kunder", "Kunder.dat"},
      {{"kunder.DAT"}, "kunder", "kunder", "kunder.DAT"},
      {{"ÆBLER.DAT"}, "æbler", "ÆBLER", "ÆBLER.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    vc.disk.files.clear();
    vc.disk.trash.clear();
    InstallDesignFiles(vc.disk);
    for (const char* name : c.files) vc.disk.files[Utf8ToCp865(name)] = name;
    const std::string question = "Slet filen '" + std::string(c.shown) + "' j/n: ";
    std::string asked;
    vc.Line(c.typed).Then(
        [&] { asked = vc.Text(11, 14, static_cast<int>(Utf8ToCp865(question).size())); });
    vc.Line("j");
    ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
    EXPECT_EQ(asked, question);
    ASSERT_EQ(vc.disk.trash.size(), 1u);
    EXPECT_EQ(vc.disk.trash[0].name, Utf8ToCp865(c.deleted));
    EXPECT_EQ(vc.disk.files.size(), 3 + c.files.size() - 1);
  }
}

}  // namespace
}  // namespace vimo
