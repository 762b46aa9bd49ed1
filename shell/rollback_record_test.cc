// An import's rollback record beside a card file, as the program meets it:
// the commands that write say on row 24 what keeps them from writing before
// the user types anything, the readers read on, and no command on another
// name ever touches the record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "records/card_record.h"
#include "records/import_rollback.h"
#include "shell/main_loop.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

const std::string kBefore = CardFileBytes({{"Gammel", "Vej", "By", 1}, {"Ældre", "Sti", "By", 2}});
const std::string kImported = CardFileBytes({{"Importeret", "a", "b", 3}, {"Mere", "c", "d", 4}});

// The main loop over a directory with kort.dat of kBefore, the rows of
// row 24 that the user saw kept as they come.
struct Program {
  Program() {
    InstallDesignFiles(vc.disk);
    vc.disk.files["kort.dat"] = kBefore;
    vc.on_present = [this](const ScreenModel&) { rows.insert(vc.PresentedRowText(24)); };
  }
  // An import into `name` killed after its cards: its record stands.
  void KilledImport(const std::string& name = "kort.dat") {
    std::unique_ptr<DiskFile> file;
    ASSERT_FALSE(vc.disk.Open(name, /*writable=*/true, &file));
    std::string made;
    const uint64_t length = vc.disk.Bytes(name).size();
    ASSERT_FALSE(MakeRollbackRecord(vc.disk, *file, length, kImported, &made));
    ASSERT_FALSE(file->WriteAt(length, kImported.data(), kImported.size()));
  }
  void ExpectBackInTheMainMenu(const RunResult& r) {
    EXPECT_TRUE(r.script_exhausted);
    EXPECT_FALSE(r.ended) << r.report;
    EXPECT_EQ(vc.Text(6, 17, 15), "Indtast ønske: ");
    EXPECT_TRUE(vc.disk.open_names().empty());
  }
  bool Saw(const std::string& row) const { return rows.count(row) != 0; }

  VirtualConsole vc;
  std::set<std::string> rows;
};

// The keys of each command that writes, up to where it would ask for what
// to write; then a key for the notice.
const struct {
  const char* what;
  std::function<void(VirtualConsole&)> keys;
  const char* form;  // a text of the screen it would show next
} kWriters[] = {
    {"menu 1", [](VirtualConsole& vc) { vc.Key('1').Line("kort").Line("j"); },
     "OPRETTELSE AF KARTOTEK"},
    {"menu 2", [](VirtualConsole& vc) { vc.Key('2').Line("kort"); }, "TILFØJELSE AF DATA"},
    {"menu 4", [](VirtualConsole& vc) { vc.Key('4').Line("kort"); }, "Indtast navn du søger på"},
    {"menu 5", [](VirtualConsole& vc) { vc.Key('5').Line("kort"); }, "Gammel"},
    // F5 says so after the question, and the file stays where it is.
    {"F5", [](VirtualConsole& vc) { vc.Extended(kScanF5).Line("kort").Line("j"); }, "papirkurven"},
};

TEST(RollbackRecord, AWriterInADirectoryItCannotWriteSaysSoFirst) {
  for (const auto& writer : kWriters) {
    SCOPED_TRACE(writer.what);
    Program p;
    p.KilledImport();
    p.vc.disk.read_only_directory = true;
    writer.keys(p.vc);
    p.vc.Key('x');
    p.ExpectBackInTheMainMenu(p.vc.Run(MainLoop));
    EXPECT_TRUE(p.Saw(" Kan ikke rydde op efter en afbrudt import: mappen er skrivebeskyttet"));
    EXPECT_EQ(p.vc.disk.Bytes("kort.dat"), kBefore);  // the import's cards gone, nothing else
    EXPECT_TRUE(p.vc.disk.Exists("kort.dat.rollback"));
    EXPECT_EQ(p.vc.ScreenText().find(writer.form), std::string::npos);
  }
}

TEST(RollbackRecord, AWriterSaysWhatElseHasTheRecordsName) {
  const struct {
    EntryKind kind;
    const char* said;
  } kinds[] = {
      {EntryKind::kDirectory, " kort.dat.rollback er en mappe og ikke en fil: intet kan skrives"},
      {EntryKind::kLink,
       " kort.dat.rollback er et symbolsk link og ikke en fil: intet kan skrives"},
      {EntryKind::kPipe,
       " kort.dat.rollback er et navngivet rør og ikke en fil: intet kan skrives"},
  };
  for (const auto& kind : kinds) {
    for (const auto& writer : kWriters) {
      SCOPED_TRACE(std::string(writer.what) + ": " + kind.said);
      Program p;
      p.vc.disk.others["kort.dat.rollback"] = kind.kind;
      writer.keys(p.vc);
      p.vc.Key('x');
      p.ExpectBackInTheMainMenu(p.vc.Run(MainLoop));
      EXPECT_TRUE(p.Saw(kind.said));
      EXPECT_EQ(p.vc.disk.Bytes("kort.dat"), kBefore);
      EXPECT_EQ(p.vc.disk.KindOf("kort.dat.rollback"), kind.kind);
      EXPECT_EQ(p.vc.ScreenText().find(writer.form), std::string::npos);
    }
  }
}

// Readers go on over a name of the record's that is no file: nothing of
// ours is there to put back.
TEST(RollbackRecord, AReaderReadsPastANameOfTheRecordsThatIsNoFile) {
  Program p;
  p.vc.disk.others["kort.dat.rollback"] = EntryKind::kPipe;
  p.vc.Key('3').Key('S').Line("kort");
  p.vc.Then([&] {
    EXPECT_NE(p.vc.ScreenText().find("Gammel"), std::string::npos);
    EXPECT_NE(p.vc.ScreenText().find("Ældre"), std::string::npos);
  });
  p.vc.Key(' ');
  p.ExpectBackInTheMainMenu(p.vc.Run(MainLoop));
  EXPECT_FALSE(p.Saw(" * Filen er ikke fundet *"));
}

// kunder.dat and KUNDER.DAT side by side, an import running into kunder.dat:
// every command of the program on "KUNDER" (KUNDER.DAT) leaves its record.
TEST(RollbackRecord, TheCommandsOnACaseVariantLeaveTheRecord) {
  const struct {
    const char* what;
    std::function<void(VirtualConsole&)> keys;
  } commands[] = {
      {"menu 3", [](VirtualConsole& vc) { vc.Key('3').Key('S').Line("KUNDER").Key(' '); }},
      {"menu 2",
       [](VirtualConsole& vc) {
         vc.Key('2').Line("KUNDER").Line("Ny").Line("a").Line("b").Line("5").Line("n");
       }},
      {"menu 5", [](VirtualConsole& vc) { vc.Key('5').Line("KUNDER").Escape(); }},
      {"menu 6", [](VirtualConsole& vc) { vc.Key('6').Line("KUNDER").Key(' '); }},
      {"menu 1", [](VirtualConsole& vc) { vc.Key('1').Line("KUNDER").Line("j").Line("!!!"); }},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.what);
    Program p;
    p.vc.disk.files["kunder.dat"] = kBefore;
    p.vc.disk.files["KUNDER.DAT"] = kBefore;
    std::unique_ptr<DiskFile> importer;
    ASSERT_FALSE(p.vc.disk.Open("kunder.dat", /*writable=*/true, &importer));
    ASSERT_TRUE(importer->Lock(0, 0, /*exclusive=*/true));
    std::string made;
    ASSERT_FALSE(MakeRollbackRecord(p.vc.disk, *importer, kBefore.size(), kImported, &made));
    ASSERT_FALSE(importer->WriteAt(kBefore.size(), kImported.data(), kImported.size()));
    command.keys(p.vc);
    const RunResult r = p.vc.Run(MainLoop);
    EXPECT_TRUE(r.script_exhausted);
    EXPECT_FALSE(r.ended) << r.report;
    EXPECT_EQ(p.vc.disk.Bytes("kunder.dat.rollback"), made);
    EXPECT_EQ(p.vc.disk.Bytes("kunder.dat"), kBefore + kImported);
    EXPECT_FALSE(p.vc.disk.Exists("KUNDER.DAT.rollback"));
    // Killed: the next program on kunder.dat puts it back.
    importer.reset();
    p.vc.Key('3').Key('S').Line("kunder").Key(' ');
    p.ExpectBackInTheMainMenu(p.vc.Run(MainLoop));
    EXPECT_EQ(p.vc.disk.Bytes("kunder.dat"), kBefore);
    EXPECT_FALSE(p.vc.disk.Exists("kunder.dat.rollback"));
  }
}

}  // namespace
}  // namespace vimo
