// A card file deleted (F5) or emptied (menu 1) where the desktop's trash
// cannot take it: the command does what it always did, and row 24 says
// that the file was not kept, until the next key. Nothing else on the
// screen differs from a run whose trash took it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "shell/main_loop.h"
#include "testing/card_test_support.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

// What the user saw once the command had done it, and row 24 after the
// next key.
struct Seen {
  std::vector<std::string> rows;  // 1..25, as presented
  std::string row24_after_a_key;
  std::vector<MemoryDisk::Trashed> trash;
  std::string file;  // kort.dat afterwards; "-" when it is gone
};

// The main loop on kort.dat holding two cards: `keys` up to the command's
// work, then one key `next`.
Seen RunCommand(bool trash_refuses, const std::function<void(VirtualConsole&)>& keys,
                uint8_t next) {
  VirtualConsole c;
  InstallDesignFiles(c.disk);
  c.disk.files["kort.dat"] = NumberedCards(2);
  c.disk.trash_refuses = trash_refuses;
  Seen seen;
  keys(c);
  c.Then([&] {
    for (int row = 1; row <= 25; ++row) seen.rows.push_back(c.PresentedRowText(row));
  });
  c.Key(next);
  EXPECT_TRUE(c.Run(MainLoop).script_exhausted);
  seen.row24_after_a_key = c.PresentedRowText(24);
  seen.trash = c.disk.trash;
  seen.file = c.disk.Exists("kort.dat") ? c.disk.Bytes("kort.dat") : "-";
  return seen;
}

TEST(TrashNotKept, Row24SaysSoUntilTheNextKey) {
  const struct {
    const char* what;
    std::function<void(VirtualConsole&)> keys;
    uint8_t next;
    const char* notice;
    std::string file;  // afterwards, either way
  } cases[] = {
      {"F5", [](VirtualConsole& c) { c.Extended(kScanF5).Line("kort").Line("j"); }, 'x',
       " Filen kunne ikke lægges i papirkurven og er slettet", "-"},
      {"menu 1", [](VirtualConsole& c) { c.Key('1').Line("kort").Line("j"); }, '!',
       " Filen kunne ikke lægges i papirkurven og er tømt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen kept = RunCommand(/*trash_refuses=*/false, c.keys, c.next);
    const Seen lost = RunCommand(/*trash_refuses=*/true, c.keys, c.next);
    ASSERT_EQ(kept.trash.size(), 1u);
    EXPECT_EQ(kept.trash[0].bytes, NumberedCards(2));
    EXPECT_TRUE(lost.trash.empty());
    EXPECT_EQ(kept.file, c.file);
    EXPECT_EQ(lost.file, c.file);
    ASSERT_EQ(lost.rows.size(), 25u);
    ASSERT_EQ(kept.rows.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
      if (row == 24) {
        EXPECT_EQ(lost.rows[23], c.notice);
        EXPECT_NE(kept.rows[23], c.notice);
      } else {
        EXPECT_EQ(lost.rows[row - 1], kept.rows[row - 1]) << row;
      }
    }
    EXPECT_EQ(lost.row24_after_a_key, kept.row24_after_a_key);  // the key took it down
  }
}

}  // namespace
}  // namespace vimo
