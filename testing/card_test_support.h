// Card files for tests: the bytes of cards as the program writes them.
#ifndef VIMO_TESTING_CARD_TEST_SUPPORT_H_
#define VIMO_TESTING_CARD_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "records/card_record.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {

// One card; texts are given as UTF-8.
struct TestCard {
  std::string name;
  std::string field2 = "";
  std::string field3 = "";
  int16_t number = 0;
};

// What fills the bytes after each text: zero in a card made afresh, or a mark
// standing for the remnants of longer texts that were there before.
inline constexpr char kZeroPadding = '\0';
inline constexpr char kRemnantPadding = '#';

CardRecord MakeCard(const TestCard& card, char padding = kZeroPadding);
// The card's 95 bytes as the program writes them.
std::string CardBytes(const TestCard& card, char padding = kZeroPadding);
// The cards back to back: a card file.
std::string CardFileBytes(const std::vector<TestCard>& cards, char padding = kZeroPadding);
// `count` cards "Kort 1", "Kort 2", ... in "Gade", "By", numbered 1, 2, ...
std::string NumberedCards(int count);

// Another program on the same directory, writing with a handle of its own.
inline void WriteAsAnotherProgram(MemoryDisk& disk, const std::string& name, uint64_t offset,
                                  const std::string& bytes) {
  std::unique_ptr<DiskFile> file;
  ASSERT_FALSE(disk.Open(name, /*writable=*/true, &file));
  ASSERT_FALSE(file->WriteAt(offset, bytes.data(), bytes.size()));
}
inline void AppendAsAnotherProgram(MemoryDisk& disk, const std::string& name,
                                   const std::string& bytes) {
  WriteAsAnotherProgram(disk, name, disk.Bytes(name).size(), bytes);
}
// Removes `name`, and with `replace` puts an empty file of that name in its
// place, as another program would.
inline void RemoveAsAnotherProgram(MemoryDisk& disk, const std::string& name, bool replace) {
  ASSERT_FALSE(disk.Remove(name));
  std::unique_ptr<DiskFile> file;
  if (replace) {
    ASSERT_FALSE(disk.Create(name, &file));
  }
}

// A card-file command run as the main menu runs it, in the card-file frame
// on kort.dat; the design files are there, so no first-run flow starts.
class CardCommandTest : public ::testing::Test {
 protected:
  CardCommandTest() { InstallDesignFiles(vc.disk); }
  // kort.dat holds `bytes`; its name is typed first.
  void UseFile(const std::string& bytes) {
    vc.disk.files["kort.dat"] = bytes;
    vc.Line("kort");
  }
  RunResult RunCommand(void (*command)()) {
    return vc.Run([command] { RunCardFileCommand(command); });
  }
  const std::string& File() const { return vc.disk.Bytes("kort.dat"); }

  VirtualConsole vc;
};

// One card-file command as CardCommandTest runs it, but on a program of its
// own: for the cases of a table, each from a fresh start. `script` adds the
// keys after the file name, and whatever else the case sets up on the
// console (a write budget, say).
struct FreshCardRun {
  RunResult result;
  std::unique_ptr<VirtualConsole> console;  // the screen and disk as the command left them

  const VirtualConsole& vc() const { return *console; }
  const std::string& File() const { return console->disk.Bytes("kort.dat"); }
};
FreshCardRun RunOnFreshCardFile(void (*command)(), const std::string& bytes,
                                const std::function<void(VirtualConsole&)>& script);

}  // namespace vimo

#endif  // VIMO_TESTING_CARD_TEST_SUPPORT_H_
