/*
 * Checks the label editor and the layouts by the rows they leave on a virtual screen and the bytes
 * they leave in design.002. With the file installed a layout reads no key and is called directly;
 * where keys are needed the call goes through Run with a script. RowText drops trailing blanks, so
 * a prompt's last blank is missing from the expected rows, while Text reads a fixed width.
 */
#include "design/labels.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "os/run_error.h"
#include "state/program_state.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

class LabelsTest : public ::testing::Test {
 protected:
  // May be called again within a test: the next layout reads the file anew and shows the new
  // labels.
  void Install(std::array<std::string, 4> labels) {
    TestDesign design;
    design.labels = std::move(labels);
    InstallDesignFiles(vc.disk, design);
  }
  VirtualConsole vc;
};

TEST_F(LabelsTest, EditorPromptsAndTenCharacters) {
  // The last label is typed without Enter, so the run stops in its prompt with the screen still
  // standing.
  vc.Line("Efternavn og fornavn").Line("").Line("By").Type("Postnummer");
  EXPECT_TRUE(vc.Run(EditLabels).script_exhausted);
  EXPECT_EQ(vc.Text(6, 4, 19), "DESIGN AF UNDERMENU");
  EXPECT_EQ(vc.RowText(6), "     Indtast < navn max 9 tegn >: Efternavn og fornavn");
  EXPECT_EQ(vc.RowText(7), "     Indtast < navn1 max 9 tegn >:");
  EXPECT_EQ(vc.RowText(9), "     Indtast < navn3 max 9 tegn");
  EXPECT_EQ(vc.RowText(10),
            "               navnet SKAL henvise til et tal på max 4 tegn) >: Postnummer");
  EXPECT_EQ(vc.Text(65, 10, 10), "Postnummer");
  vc.Enter();
  ASSERT_FALSE(vc.Run([] {}).script_exhausted);
}

TEST_F(LabelsTest, EditorStoresOneRecordWithTheLabelsAtTheirOffsets) {
  vc.Line("Efternavn og fornavn").Line("").Line("By").Line("Tlf");
  ASSERT_FALSE(vc.Run(EditLabels).script_exhausted);
  const std::string& bytes = vc.disk.Bytes("design.002");
  ASSERT_EQ(bytes.size(), 256u);
  // Labels start 32 bytes apart, at 21, 53, 85 and 117, each with its length byte first: octal 012
  // is 10, and the tenth character kept is the blank after Efternavn.
  EXPECT_EQ(bytes.substr(21, 11), "\012Efternavn ");
  EXPECT_EQ(bytes[53], 0);
  EXPECT_EQ(bytes.substr(85, 3), "\002By");
  EXPECT_EQ(bytes.substr(117, 4), "\003Tlf");
}

TEST_F(LabelsTest, EntryLabels) {
  Install({"Navn", "", "By", "1234567890"});
  ShowEntryLabels();
  EXPECT_EQ(vc.RowText(9), "     Indtast Navn:");
  EXPECT_EQ(vc.RowText(11), "     Indtast :");
  EXPECT_EQ(vc.RowText(15), "     Indtast 1234567890:");
}

TEST_F(LabelsTest, EntryLabelsDesignTheLabelsWhenTheFileIsMissing) {
  InstallDesignFiles(vc.disk);
  vc.disk.files.erase("design.002");
  // The blank is the single key taken before the editor asks; the four lines answer its prompts.
  vc.Key(' ').Line("Navn").Line("Gade").Line("By").Line("Tlf");
  ASSERT_FALSE(vc.Run(ShowEntryLabels).script_exhausted);
  EXPECT_EQ(vc.RowText(13), "     Indtast By:");
  EXPECT_EQ(vc.disk.Bytes("design.002").size(), 256u);
}

TEST_F(LabelsTest, ListHeaderOnTheScreen) {
  Install({"Navn", "Adresse", "By", "Tlf"});
  MoveCursor(1, 2);
  Write("Indhold af filen: en meget lang overskrift der rækker langt");
  ShowListHeader();
  EXPECT_EQ(vc.RowText(2), "Indhold af filen: en meget lang o");  // cleared from column 34
  EXPECT_EQ(vc.Text(1, 4, 4), "Navn");
  EXPECT_EQ(vc.Text(25, 4, 7), "Adresse");
  EXPECT_EQ(vc.Text(55, 4, 2), "By");
  EXPECT_EQ(vc.Text(72, 4, 3), "Tlf");
  // The number label is drawn last, from column 72: 72 + 3 = 75.
  EXPECT_EQ(CursorColumn(), 75);
  EXPECT_TRUE(vc.printer.output.empty());
}

TEST_F(LabelsTest, TenCharacterNumberLabelWrapsToTheNextRow) {
  Install({"Navn", "Adresse", "By", "1234567890"});
  ShowListHeader();
  // Columns 72 to 80 hold nine characters, so the tenth goes to column 1 of row 5.
  EXPECT_EQ(vc.Text(72, 4, 9), "123456789");
  EXPECT_EQ(vc.Text(1, 5, 1), "0");
  Install({"Navn", "Adresse", "By", "123456789"});
  // The header clears just the end of row 2, so the 0 left on row 5 has to go first.
  ClearWindow();
  ShowListHeader();
  EXPECT_EQ(vc.RowText(5), "");
  EXPECT_EQ(CursorRow(), 5);  // the cursor wraps past the end of row 4
}

TEST_F(LabelsTest, EditLayouts) {
  Install({"Navn", "Adresse", "By", "Tlf"});
  ShowEditLegend();
  // Both layouts stand on one screen: the legend starts at column 60, the colon labels at column
  // 6, and neither clears the window.
  ShowColonLabels();
  EXPECT_EQ(vc.Text(60, 8, 11), "<< 1 - Navn");
  EXPECT_EQ(vc.Text(60, 15, 10), "<< 4 - Tlf");
  EXPECT_EQ(vc.Text(1, 23, 80),
            std::string(54, '-') + "[ * <ESC> afslutter * ]" + std::string(3, '-'));
  EXPECT_EQ(vc.Text(6, 8, 5), "Navn:");
  EXPECT_EQ(vc.Text(6, 11, 8), "Adresse:");
  ShowNewValuePrompts();
  EXPECT_EQ(vc.RowText(8), "     Skriv nyt Navn:");
  EXPECT_EQ(vc.RowText(13), "     Skriv nyt By:");
  EXPECT_EQ(vc.RowText(23), "");  // it clears first
}

TEST_F(LabelsTest, ExtractLayouts) {
  Install({"Navn", "Adresse", "By", "Tlf"});
  ShowExtractChoices();
  EXPECT_EQ(vc.RowText(8), "    1 - By");
  EXPECT_EQ(vc.RowText(10), "    2 - Adresse");
  EXPECT_EQ(vc.RowText(12), "    3 - Tlf");
  ShowCriteriaPrompts();
  // Each criterion has its own prompt column: 16, 21 and 6.
  EXPECT_EQ(vc.RowText(8), std::string(15, ' ') + "Indtast By:");
  EXPECT_EQ(vc.RowText(10), std::string(20, ' ') + "Indtast Adresse:");
  EXPECT_EQ(vc.RowText(12), "     Indtast Tlf-interval:       Fra:               Til:");
}

TEST_F(LabelsTest, EmptyLabelsLeaveOnlyTheFixedTexts) {
  Install({"", "", "", ""});
  ShowEditLegend();
  EXPECT_EQ(vc.RowText(8), std::string(59, ' ') + "<< 1 -");
  ShowCriteriaPrompts();
  // Fra: and Til: stand three columns further left than with the label Tlf, as they follow
  // directly on the label's text.
  EXPECT_EQ(vc.RowText(12), "     Indtast -interval:       Fra:               Til:");
}

TEST_F(LabelsTest, LayoutsDesignTheLabelsWhenTheFileIsMissing) {
  InstallDesignFiles(vc.disk);
  vc.disk.files.erase("design.002");
  MoveCursor(1, 1);
  Write("listing heading");
  vc.Key(' ').Line("Navn").Line("Gade").Line("By").Line("Tlf");
  const RunResult r = vc.Run(ShowColonLabels);
  ASSERT_FALSE(r.script_exhausted);
  ASSERT_FALSE(r.ended) << r.report;
  EXPECT_EQ(vc.Text(6, 11, 5), "Gade:");
  EXPECT_EQ(vc.RowText(1), "listing heading");  // the screen it was called in is back
  EXPECT_EQ(vc.RowText(6), "");                 // and the editor's texts are gone
  EXPECT_EQ(vc.disk.Bytes("design.002").size(), 256u);
}

}  // namespace
}  // namespace vimo
