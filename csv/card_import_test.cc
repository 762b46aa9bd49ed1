#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "csv/card_commands.h"
#include "os/run_error.h"
#include "records/import_rollback.h"
#include "testing/memory_disk.h"

namespace vimo {
namespace {

constexpr char kFile[] = "k.dat";
constexpr char kRecord[] = "k.dat.rollback";

// A card as the import writes it: texts of ASCII, unused bytes zero.
std::string CardBytes(std::string_view name, int16_t number) {
  CardRecord card{};
  card.Name = name;
  card.Field2 = "b";
  card.Field3 = "c";
  card.Number = number;
  return {reinterpret_cast<const char*>(&card), kCardSize};
}

// Rows "nK,b,c,K" for K from `from` on.
std::string Rows(int from, int count) {
  // The remainder keeps the number within int16_t for long inputs: k = 30001 gives the row
  // "n30001,b,c,1".
  std::string rows;
  for (int k = from; k < from + count; ++k)
    rows += "n" + std::to_string(k) + ",b,c," + std::to_string(k % 30000) + "\n";
  return rows;
}
// The bytes a card file should hold after importing Rows with the same arguments; the two must use
// the same name and number for each k.
std::string Cards(int from, int count) {
  std::string cards;
  for (int k = from; k < from + count; ++k)
    cards += CardBytes("n" + std::to_string(k), static_cast<int16_t>(k % 30000));
  return cards;
}

// An input that gives `text`, then ends as `last` says; it counts its reads,
// and with `out_of_memory`, its last read finds no memory.
class Input : public ByteInput {
 public:
  explicit Input(std::string text, Status last = Status::kEnd, bool out_of_memory = false)
      : text_(std::move(text)), last_(last), out_of_memory_(out_of_memory) {}
  Status Read(char* buffer, size_t n, size_t* got) override {
    ++reads;
    // Runs before any bytes are handed over, so the hook sees the disk as the import left it after
    // handling what it had read so far.
    if (on_read) on_read();
    *got = std::min(n, text_.size() - at_);
    if (*got == 0) {
      if (out_of_memory_) throw std::bad_alloc();
      // Set whatever last_ is; the import asks for it only after a failed read.
      failure_ = kDiskReadError;
      return last_;
    }
    std::memcpy(buffer, text_.data() + at_, *got);
    at_ += *got;
    return Status::kData;
  }
  int reads = 0;
  std::function<void()> on_read;

 private:
  std::string text_;
  size_t at_ = 0;
  Status last_;
  bool out_of_memory_;
};

// A clock of its own: time passes only in its waits, each of which runs
// `on_wait`.
struct TestClock {
  // A wait moves the time on by its whole timeout and returns 0 at once, as poll does when nothing
  // became ready. The hook runs after the time has moved, so it can act at a chosen moment, such
  // as releasing a lock at 1000 ms.
  struct Clock : WaitClock {
    explicit Clock(TestClock& owner) : owner(owner) {}
    int64_t NowMs() override { return owner.now; }
    int Poll(pollfd*, size_t, int timeout_ms) override {
      owner.now += timeout_ms;
      if (owner.on_wait) owner.on_wait();
      return 0;
    }
    TestClock& owner;
  };
  int64_t now = 0;
  std::function<void()> on_wait;
  // Refers back to this very object, so a copy of a TestClock would still move the time of the one
  // it was copied from.
  Clock clock{*this};
};

struct Output : ByteOutput {
  DiskError Write(std::string_view bytes) override {
    text += bytes;
    return {};
  }
  std::string text;
};

// The disk and the messages last as long as this object, so several commands can follow each other
// on the same files. Each Command points into it and must not outlive it.
struct ImportRun {
  MemoryDisk disk;
  TestClock time;
  std::vector<std::string> said;
  ImportOptions options;

  CardFileCommand Command() {
    CardFileCommand command;
    command.disk = &disk;
    command.name = kFile;
    // Differs from the name on the disk, so the expected messages show which of the two is
    // printed: the card file appears with "dir/", the rollback record without.
    command.shown = "dir/k.dat";
    command.labels = DefaultCardLabels();
    command.wait_ms = 2000;
    command.clock = &time.clock;
    command.say = [this](std::string_view line) { said.emplace_back(line); };
    return command;
  }
  int Import(ByteInput& input) { return ImportCards(Command(), options, input); }
  int Import(const std::string& csv) {
    Input input(csv);
    return Import(input);
  }
};

// Each case gives the file before, the input, and the exact file, exit code and messages after. In
// the refused cases even stray bytes such as "xyz" stay, because no batch was full and so nothing
// had been written when the bad row was counted.
TEST(CardImport, AllCardsOrNone) {
  const std::string header = "Navn,Felt2,Felt3,Nummer\n";
  const struct {
    const char* what;
    const char* before;  // nullptr: no file
    std::string csv;
    bool skip_bad;
    int code;
    std::optional<std::string> after;  // none: no file
    std::vector<std::string> said;
  } cases[] = {
      {"appended after the last whole card", "xyz", header + Rows(0, 2), false, 0, Cards(0, 2), {}},
      {"a new file", nullptr, header + Rows(0, 2), false, 0, Cards(0, 2), {}},
      {"a new file of a header only", nullptr, header, false, 0, "", {}},
      {"a bad row",
       "xyz",
       header + Rows(0, 2) + "bad\n",
       false,
       1,
       "xyz",
       {"dir/k.dat: række 4: 1 kolonne, der skal være 4 (skilletegn: komma)",
        "dir/k.dat: 1 række afvist, intet er skrevet"}},
      {"a bad row, no file before",
       nullptr,
       header + "bad\n" + Rows(0, 1),
       false,
       1,
       std::nullopt,
       {"dir/k.dat: række 2: 1 kolonne, der skal være 4 (skilletegn: komma)",
        "dir/k.dat: 1 række afvist, intet er skrevet"}},
      {"a bad row skipped",
       "",
       header + "bad\n" + Rows(0, 2),
       true,
       0,
       Cards(0, 2),
       {"dir/k.dat: række 2: 1 kolonne, der skal være 4 (skilletegn: komma)",
        "dir/k.dat: 2 kort tilføjet, 1 række sprunget over"}},
      {"a row too long stops the import",
       "",
       header + std::string(70000, 'x') + "\n" + Rows(0, 1),
       false,
       1,
       "",
       {"dir/k.dat: række 2: rækken er længere end 64 KiB; resten er ikke læst",
        "dir/k.dat: 1 række afvist, intet er skrevet"}},
      {"a row too long skipped",
       "",
       header + std::string(70000, 'x') + "\n" + Rows(0, 2),
       true,
       0,
       Cards(0, 2),
       {"dir/k.dat: række 2: rækken er længere end 64 KiB",
        "dir/k.dat: 2 kort tilføjet, 1 række sprunget over"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportRun run;
    if (c.before) run.disk.files[kFile] = c.before;
    run.options.skip_bad = c.skip_bad;
    EXPECT_EQ(run.Import(c.csv), c.code);
    EXPECT_EQ(run.said, c.said);
    // Stops the test on a mismatch, since the bytes of a missing file cannot be compared below.
    ASSERT_EQ(run.disk.Exists(kFile), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(run.disk.Bytes(kFile), *c.after);
    }
    EXPECT_FALSE(run.disk.Exists(kRecord));
    EXPECT_TRUE(run.disk.locks().empty());
    // Holds for the header-only case too: an import without cards still has to make the name of a
    // new file last.
    if (c.code == 0 && !c.before) {
      EXPECT_GE(run.disk.directory_syncs, 1);  // the new name
    }
  }
}

// The file starts with one card, and from the first batch on it is longer than that. A reader that
// comes in between must still be told one card, the length kept by the rollback record, until the
// import is complete.
TEST(CardImport, LargeImportsGoInBatchesBehindTheRollbackRecordAndAreSynced) {
  ImportRun run;
  run.disk.files[kFile] = CardBytes("old", 1);
  const int rows = 100000;  // more than two batches
  Input input(Rows(0, rows));
  // Once a batch is written, a reader finds the record and reads the file
  // as it was.
  int reads_during = 0;
  input.on_read = [&] {
    // Still one card long: no batch has been written yet, so there is nothing for a reader to be
    // kept from.
    if (run.disk.Bytes(kFile).size() == kCardSize) return;
    ++reads_during;
    std::unique_ptr<DiskFile> reader;
    uint64_t readable = 0;
    ASSERT_FALSE(run.disk.Open(kFile, /*writable=*/false, &reader));
    ASSERT_FALSE(ReadableLength(run.disk, kFile, *reader, &readable));
    EXPECT_EQ(readable, kCardSize);
  };
  run.options.format.header = false;
  EXPECT_EQ(run.Import(input), 0);
  // Without this the test would pass even if the hook had returned early every time and checked
  // nothing.
  EXPECT_GT(reads_during, 0);
  EXPECT_EQ(run.disk.Bytes(kFile), CardBytes("old", 1) + Cards(0, rows));
  EXPECT_FALSE(run.disk.Exists(kRecord));
  EXPECT_GE(run.disk.syncs[kFile], 1);
  // One sync for all batches: Append makes the record before the first and leaves it alone after
  // that.
  EXPECT_EQ(run.disk.syncs[kRecord], 1);
  EXPECT_EQ(run.disk.directory_syncs, 2);  // the record made, and removed
}

// Every case ends with exit code 1, the old bytes, no record and no lock, whichever step failed.
// The messages tell the cases apart: a failing input also gets a line of its own under
// "standardind", before the one about the card file.
TEST(CardImport, AStopAFailureOrNoMemoryPutsTheFileBack) {
  const std::string before = CardBytes("old", 1);
  const struct {
    const char* what;
    ByteInput::Status last;
    bool out_of_memory;
    int64_t write_budget;
    bool fail_syncs;
    std::vector<std::string> said;
  } cases[] = {
      {"stopped",
       ByteInput::Status::kStopped,
       false,
       -1,
       false,
       {"dir/k.dat: import afbrudt, intet tilføjet"}},
      {"the input fails",
       ByteInput::Status::kFailed,
       false,
       -1,
       false,
       {"standardind: læsefejl på disken", "dir/k.dat: intet tilføjet"}},
      {"no memory",
       ByteInput::Status::kEnd,
       true,
       -1,
       false,
       {"dir/k.dat: ikke nok hukommelse, intet tilføjet"}},
      {"the disk is full",
       ByteInput::Status::kEnd,
       false,
       5'000'000,
       false,
       {"dir/k.dat: skrivefejl på disken, intet er skrevet"}},
      {"the record cannot be made",
       ByteInput::Status::kEnd,
       false,
       -1,
       true,
       {"dir/k.dat: k.dat.rollback kan ikke skrives (skrivefejl på disken), intet tilføjet"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportRun run;
    run.disk.files[kFile] = before;
    run.disk.write_budget = c.write_budget;
    // Making the record fails here, before any card is appended. The file was there before and
    // recorded_ is still false, so RollBack has nothing to undo and only says why.
    run.disk.fail_syncs = c.fail_syncs;
    run.options.format.header = false;
    Input input(Rows(0, 100000), c.last, c.out_of_memory);  // batches written before the end
    EXPECT_EQ(run.Import(input), 1);
    EXPECT_EQ(run.said, c.said);
    EXPECT_EQ(run.disk.Bytes(kFile), before);
    EXPECT_FALSE(run.disk.Exists(kRecord));
    EXPECT_TRUE(run.disk.locks().empty());
  }
}

// The import wants the whole file exclusively, so a shared lock on one byte is enough to keep it
// out. It must wait up to wait_ms without touching the input, then either go on or give up.
TEST(CardImport, TheLockComesBeforeTheInputAndIsWaitedForAWhile) {
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "released" : "held");
    ImportRun run;
    run.disk.files[kFile] = "";
    std::unique_ptr<DiskFile> other;
    ASSERT_FALSE(run.disk.Open(kFile, /*writable=*/false, &other));
    ASSERT_TRUE(other->Lock(0, 1, /*exclusive=*/false));  // a reader's shared lock on a card
    Input input("a,b,c,1\n");
    run.time.on_wait = [&] {
      // Checked at each wait: the input must stay unread while the lock is not yet held.
      EXPECT_EQ(input.reads, 0);
      if (released && run.time.now >= 1000) other->Unlock(0, 1);
    };
    run.options.format.header = false;
    if (released) {
      EXPECT_EQ(run.Import(input), 0);
      // The lock is released in the wait that brings the time to 1000, and no further wait
      // follows, so the next try must have succeeded.
      EXPECT_EQ(run.time.now, 1000);
      EXPECT_EQ(run.disk.Bytes(kFile), CardBytes("a", 1));
    } else {
      EXPECT_EQ(run.Import(input), 1);
      EXPECT_EQ(run.said,
                std::vector<std::string>{"dir/k.dat: kortfilen er låst af et andet program"});
      // The full wait_ms passed before the import gave up.
      EXPECT_EQ(run.time.now, 2000);
      EXPECT_EQ(input.reads, 0);
      EXPECT_EQ(run.disk.Bytes(kFile), "");
    }
  }
}

// Another machine appends while the import waits for the lock; its client's
// copy of the file, taken when it opened, still has the old length.
TEST(CardImport, StartsAfterWhatAnotherMachineAddedThoughItsClientCachedTheFile) {
  ImportRun run;
  run.disk.client_caches = true;
  run.disk.files[kFile] = CardBytes("first", 1);
  std::unique_ptr<DiskFile> other;
  ASSERT_FALSE(run.disk.Open(kFile, /*writable=*/true, &other));
  ASSERT_TRUE(other->Lock(0, 0, /*exclusive=*/true));
  bool added = false;
  run.time.on_wait = [&] {
    if (run.time.now < 500 || added) return;
    added = true;
    const std::string card = CardBytes("other", 2);
    EXPECT_FALSE(other->WriteAt(kCardSize, card.data(), card.size()));
    other->Unlock(0, 0);
  };
  run.options.format.header = false;
  EXPECT_EQ(run.Import(Rows(0, 2)), 0);
  EXPECT_EQ(run.disk.Bytes(kFile), CardBytes("first", 1) + CardBytes("other", 2) + Cards(0, 2));
}

TEST(CardImport, SaysOnceWhenTheDirectorySharesNoLocksBetweenMachines) {
  ImportRun run;
  run.disk.sharing_problem = "SMB uden fælles låse: montér uden nobrl (se man vimo)";
  run.options.format.header = false;
  EXPECT_EQ(run.Import(Rows(0, 2)), 0);
  EXPECT_EQ(run.said, std::vector<std::string>{"dir/k.dat: " + run.disk.sharing_problem});
  EXPECT_EQ(run.disk.Bytes(kFile), Cards(0, 2));
}

TEST(CardImport, AnImportLeftHalfDoneIsRolledBackFirst) {
  ImportRun run;
  run.disk.files[kFile] = CardBytes("old", 1);
  std::unique_ptr<DiskFile> killed;
  ASSERT_FALSE(run.disk.Open(kFile, /*writable=*/true, &killed));
  std::string made;
  ASSERT_FALSE(MakeRollbackRecord(run.disk, *killed, kCardSize, Cards(7, 3), &made));
  ASSERT_FALSE(killed->WriteAt(kCardSize, "half a card", 11));
  run.options.format.header = false;
  EXPECT_EQ(run.Import(Rows(0, 1)), 0);
  EXPECT_EQ(run.disk.Bytes(kFile), CardBytes("old", 1) + Cards(0, 1));
  EXPECT_FALSE(run.disk.Exists(kRecord));
}

// Removed, replaced or moved away while the import ran: the cards are in
// a file no one finds under the name, so none is counted as added. The
// import's file is put back wherever it now is, a file now of the name is
// left as another's, and the import's record goes.
TEST(CardImport, AFileThatLostItsNameWhileItRanIsNotReportedDone) {
  const std::string before = CardBytes("old", 1);
  const struct {
    const char* what;
    bool existed;  // else the import makes the file
    const char* happens;
  } cases[] = {
      {"removed", true, "rm"},
      {"replaced", true, "replace"},
      {"moved away", true, "mv"},
      {"made by the import, then replaced", false, "replace"},
      {"made by the import, then moved away", false, "mv"},
  };
  for (const auto& c : cases) {
    for (const bool at_the_end : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (at_the_end ? ", after the input" : ", meanwhile"));
      ImportRun run;
      if (c.existed) run.disk.files[kFile] = before;
      run.options.format.header = false;
      run.options.batch_cards = 1000;
      Input input(Rows(0, 20000));  // read in several pieces
      bool done = false;
      const auto happen = [&] {
        if (done || !run.disk.Exists(kRecord)) return;  // once the first batch is in
        done = true;
        const std::string happens = c.happens;
        if (happens == "mv") {
          ASSERT_FALSE(run.disk.Rename(kFile, "moved.dat"));
        } else {
          ASSERT_FALSE(run.disk.Remove(kFile));
        }
        if (happens == "replace") run.disk.files[kFile] = "another's";
      };
      if (at_the_end) {  // when every card is synced
        run.disk.on_change = [&] {
          if (run.disk.syncs[kFile] > 0) happen();
        };
      } else {
        input.on_read = happen;
      }
      EXPECT_EQ(run.Import(input), 1);
      run.disk.on_change = nullptr;
      EXPECT_TRUE(done);
      EXPECT_EQ(run.said, std::vector<std::string>{"dir/k.dat: kortfilen er slettet eller "
                                                   "erstattet under importen, intet tilføjet"});
      const std::string happens = c.happens;
      EXPECT_EQ(run.disk.Exists(kFile), happens == "replace");
      if (happens == "replace") {
        EXPECT_EQ(run.disk.Bytes(kFile), "another's");
      }
      if (happens == "mv") {
        EXPECT_EQ(run.disk.Bytes("moved.dat"), c.existed ? before : "");
      }
      EXPECT_FALSE(run.disk.Exists(kRecord));
      EXPECT_TRUE(run.disk.locks().empty());
    }
  }
}

// kunder.dat and KUNDER.DAT side by side, an import running into the one:
// every reader and writer of the other leaves its record, and after the
// import is killed the next program on it puts it back.
TEST(CardImport, ACaseVariantsProgramLeavesTheRunningImportsRecord) {
  ImportRun run;
  run.disk.files["kunder.dat"] = CardBytes("old", 1);
  run.disk.files["KUNDER.DAT"] = CardBytes("OLD", 2);
  run.options.format.header = false;
  run.options.batch_cards = 1000;
  Input input(Rows(0, 20000));  // read in several pieces
  int others = 0;
  input.on_read = [&] {
    if (!run.disk.Exists("kunder.dat.rollback")) return;
    ++others;
    CardFileCommand variant = run.Command();
    variant.name = "KUNDER.DAT";
    variant.wait_ms = 0;
    Output exported;
    EXPECT_EQ(ExportCards(variant, false, exported), 0);
    std::string expected = "Navn,Felt2,Felt3,Nummer\r\nOLD,b,c,2\r\n";
    for (int i = 1; i < others; ++i) expected += "x,b,c,3\r\n";
    EXPECT_EQ(exported.text, expected);
    ImportOptions one;
    one.format.header = false;
    Input row("x,b,c,3\n");
    EXPECT_EQ(ImportCards(variant, one, row), 0);
    EXPECT_TRUE(run.disk.Exists("kunder.dat.rollback"));
    // A reader of the importer's own file sees the cards as they were.
    CardFileCommand mine = run.Command();
    mine.name = "kunder.dat";
    mine.wait_ms = 0;
    run.disk.read_only.insert("kunder.dat");
    std::unique_ptr<DiskFile> reader;
    ASSERT_FALSE(run.disk.Open("kunder.dat", /*writable=*/false, &reader));
    uint64_t readable = 0;
    ASSERT_FALSE(ReadableLength(run.disk, "kunder.dat", *reader, &readable));
    EXPECT_EQ(readable, kCardSize);
    run.disk.read_only.clear();
  };
  CardFileCommand command = run.Command();
  command.name = "kunder.dat";
  EXPECT_EQ(ImportCards(command, run.options, input), 0);
  EXPECT_GT(others, 0);
  EXPECT_EQ(run.disk.Bytes("kunder.dat"), CardBytes("old", 1) + Cards(0, 20000));
  EXPECT_EQ(run.disk.Bytes("KUNDER.DAT").size(), (1 + others) * kCardSize);
  EXPECT_FALSE(run.disk.Exists("kunder.dat.rollback"));
  EXPECT_FALSE(run.disk.Exists("KUNDER.DAT.rollback"));
}

// What stands in the way of the record is told, and nothing is added.
TEST(CardImport, ARecordInTheWayIsNamed) {
  const struct {
    const char* what;
    EntryKind other;  // under k.dat.rollback, kNone for a record left
    bool read_only_directory;
    std::string said;
  } cases[] = {
      {"a directory", EntryKind::kDirectory, false,
       "dir/k.dat: k.dat.rollback er en mappe og ikke importens fil til tilbagerulning; flyt den "
       "væk, intet tilføjet"},
      {"a link", EntryKind::kLink, false,
       "dir/k.dat: k.dat.rollback er et symbolsk link og ikke importens fil til tilbagerulning; "
       "flyt den væk, intet tilføjet"},
      {"a named pipe", EntryKind::kPipe, false,
       "dir/k.dat: k.dat.rollback er et navngivet rør og ikke importens fil til tilbagerulning; "
       "flyt den væk, intet tilføjet"},
      {"a left record in a read-only directory", EntryKind::kNone, true,
       "dir/k.dat: kan ikke rydde op efter en afbrudt import (k.dat.rollback): mappen er "
       "skrivebeskyttet, intet tilføjet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportRun run;
    run.disk.files[kFile] = CardBytes("old", 1);
    if (c.other != EntryKind::kNone) {
      run.disk.others[kRecord] = c.other;
    } else {
      std::unique_ptr<DiskFile> killed;
      ASSERT_FALSE(run.disk.Open(kFile, /*writable=*/true, &killed));
      std::string made;
      ASSERT_FALSE(MakeRollbackRecord(run.disk, *killed, kCardSize, Cards(0, 1), &made));
      ASSERT_FALSE(killed->WriteAt(kCardSize, Cards(0, 1).data(), kCardSize));
    }
    run.disk.read_only_directory = c.read_only_directory;
    run.options.format.header = false;
    EXPECT_EQ(run.Import(Rows(5, 1)), 1);
    EXPECT_EQ(run.said, std::vector<std::string>{c.said});
    EXPECT_EQ(run.disk.Bytes(kFile), CardBytes("old", 1));
  }
}

TEST(CardExport, WritesTheCardsForAReaderOrASpreadsheet) {
  ImportRun run;
  run.disk.files[kFile] = CardBytes("a;b", 1) + CardBytes("c,d", -2) + "xy";
  Output plain, excel;
  EXPECT_EQ(ExportCards(run.Command(), false, plain), 0);
  EXPECT_EQ(plain.text, "Navn,Felt2,Felt3,Nummer\r\na;b,b,c,1\r\n\"c,d\",b,c,-2\r\n");
  EXPECT_EQ(ExportCards(run.Command(), true, excel), 0);
  EXPECT_EQ(excel.text, "\xEF\xBB\xBFNavn;Felt2;Felt3;Nummer\r\n\"a;b\";b;c;1\r\nc,d;b;c;-2\r\n");
  const std::string tail = "dir/k.dat: de sidste 2 byte er ikke et helt kort og er ikke med";
  EXPECT_EQ(run.said, (std::vector<std::string>{tail, tail}));

  // An import still running: its cards are not read, and its lock is
  // waited for a while.
  run.said.clear();
  std::unique_ptr<DiskFile> importer;
  ASSERT_FALSE(run.disk.Open(kFile, /*writable=*/true, &importer));
  ASSERT_TRUE(importer->Lock(0, 0, /*exclusive=*/true));
  std::string made;  // the import's, of the card "c,d"
  ASSERT_FALSE(MakeRollbackRecord(run.disk, *importer, kCardSize,
                                  run.disk.Bytes(kFile).substr(kCardSize), &made));
  Output during;
  EXPECT_EQ(ExportCards(run.Command(), false, during), 1);
  EXPECT_EQ(run.said, std::vector<std::string>{"dir/k.dat: kortfilen er låst af et andet program"});
  EXPECT_EQ(run.time.now, 2000);
  run.time.on_wait = [&] { importer->Unlock(0, 0); };  // killed
  run.disk.read_only.insert(kFile);                    // and this reader may not put it back
  Output after;
  EXPECT_EQ(ExportCards(run.Command(), false, after), 0);
  EXPECT_EQ(after.text, "Navn,Felt2,Felt3,Nummer\r\na;b,b,c,1\r\n");
}

// The power goes at every step of an import, in every way it may leave the
// disk (sampled where there are many): once a program has opened the card
// file again, it holds the cards it had and all of the import or none of
// it, and no rollback record; after the import has said it is done, all.
TEST(CardImport, APowerCutAtAnyStepLeavesAllOrNone) {
  // Import::Run catches only std::bad_alloc, so this passes through it without a rollback, as a
  // real cut would leave things.
  struct PowerGone {};
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "into a card file" : "into a new file");
    const std::string before = existed ? CardBytes("old", 1) + "xy" : "";
    const std::string all = (existed ? CardBytes("old", 1) : "") + Cards(0, 8);
    size_t cuts = 0;
    // Step n cuts at the n-th change of the disk. The loop ends at the first step the import never
    // reaches, since it has then run to its end.
    for (int step = 1;; ++step) {
      // The outcomes of a cut at this step, then each (or a sample) of them.
      size_t outcomes = 0;
      bool done = false;
      // Round 0 only counts the outcomes; each later round runs the import afresh and applies one.
      // With 5 outcomes k goes from 0 to 5, with 100 from 0 to 40.
      for (size_t k = 0; k == 0 || k <= std::min<size_t>(outcomes, 40); ++k) {
        ImportRun run;
        if (existed) run.disk.files[kFile] = before;
        run.options.format.header = false;
        // Eight cards then go out as 3, 3 and 2, so cuts also fall between batches and not just
        // around a single write.
        run.options.batch_cards = 3;
        int changes = 0;
        run.disk.on_change = [&] {
          // The counter goes on past step, so changes made after the cut, such as those of the
          // export below, do not throw again.
          if (++changes != step) return;
          if (k == 0) {
            outcomes = run.disk.PowerCutOutcomes();
          } else {
            // The first and the last outcome are always tried when there is more than one; the
            // rounds after them take what PowerCutOutcome picks for k.
            run.disk.PowerCut(k == 1 ? 0 : k == 2 ? outcomes - 1 : run.disk.PowerCutOutcome(k));
          }
          throw PowerGone();
        };
        Input input(Rows(0, 8));
        try {
          EXPECT_EQ(run.Import(input), 0);
          done = true;  // no step left: the import has said it is done
          // A single outcome means that nothing is left unsynced: a cut now cannot change the
          // disk.
          ASSERT_EQ(run.disk.PowerCutOutcomes(), 1u);
          EXPECT_EQ(run.disk.FilesAfterPowerCut(0),
                    (std::map<std::string, std::string>{{kFile, all}}));
          break;
        } catch (const PowerGone&) {
        }
        // No cut was applied in round 0, so there is no outcome to check yet.
        if (k == 0) continue;
        ++cuts;
        // The next program to open the file.
        Output ignored;
        // Export stands for any later program: it calls ReadableLength on opening, and no rollback
        // record may be left afterwards.
        const int opened = ExportCards(run.Command(), false, ignored);
        const std::string now = run.disk.Exists(kFile) ? run.disk.Bytes(kFile) : "";
        // A rollback cuts at the last whole card, so one card and "xy" may come back as the card
        // alone. A cut before anything was written leaves "xy" in place.
        EXPECT_TRUE(now == before.substr(0, before.size() / kCardSize * kCardSize) ||
                    now == before || now == all)
            << "step " << step << ", outcome " << k << ": " << now.size() << " bytes";
        // A new file may be gone after the cut; the export then cannot open it and gives 1.
        EXPECT_EQ(opened, run.disk.Exists(kFile) ? 0 : 1);
        EXPECT_FALSE(run.disk.Exists(kRecord)) << "step " << step;
      }
      if (done) break;
    }
    // Guards against a loop that ended early and so tried hardly any cuts.
    EXPECT_GT(cuts, 100u);
  }
}

}  // namespace
}  // namespace vimo
