#include "cards/delete.h"

#include <gtest/gtest.h>

#include "console/console.h"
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
  vc.Type("kort");
  EXPECT_TRUE(vc.Run(DeleteCardFile).script_exhausted);
  EXPECT_EQ(vc.Text(65, 8, 8), "kort.dat");  // the list beside the box
  EXPECT_EQ(vc.Text(15, 11, 33), "SLET FIL - [ fortryd tast '!!!' ]");
  EXPECT_EQ(vc.Text(10, 12, 41), std::string(41, '-'));
  EXPECT_EQ(vc.Text(10, 15, 22), " Indtast filnavn: kort");
  EXPECT_EQ(vc.CellAt(10, 10).bg, 2);
  EXPECT_EQ(vc.CellAt(51, 21).bg, 0);
}

TEST_F(DeleteTest, OnlyJDeletes) {
  for (const char* answer : {"", "n", "x", "ja"}) {
    vc.disk.files["kort.dat"] = "data";
    vc.Line("kort").Line(answer);
    ASSERT_FALSE(vc.Run(DeleteCardFile).script_exhausted);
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
  EXPECT_TRUE(vc.waits.empty());
}

TEST_F(DeleteTest, NotFoundRefusedAndReadOnlyNames) {
  vc.disk.files["ro.dat"] = "x";
  vc.disk.read_only.insert("ro.dat");
  vc.disk.files["kort.dat.dat"] = "";
  for (const char* name : {"mangler", "../kort", "ro", "kort.dat.dat"}) {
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
  EXPECT_TRUE(vc.disk.Exists("kort.dat"));
  EXPECT_TRUE(vc.disk.Exists("ro.dat"));
}

}  // namespace
}  // namespace vimo
