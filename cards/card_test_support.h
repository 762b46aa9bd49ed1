// Card files for tests: the bytes of cards as the program writes them.
#ifndef VIMO_CARDS_CARD_TEST_SUPPORT_H_
#define VIMO_CARDS_CARD_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "cards/card_file.h"
#include "cards/card_record.h"
#include "design/design_test_support.h"
#include "shell/platform/cp865.h"
#include "shell/testing/virtual_console.h"

namespace vimo {

// One card; texts are given as UTF-8. The bytes after each text are zero.
inline std::string CardBytes(const std::string& name, const std::string& field2,
                             const std::string& field3, int16_t number) {
  CardRecord card{};
  card.Name = Utf8ToCp865(name);
  card.Field2 = Utf8ToCp865(field2);
  card.Field3 = Utf8ToCp865(field3);
  card.Number = number;
  std::string bytes(kCardSize, '\0');
  std::memcpy(bytes.data(), &card, kCardSize);
  return bytes;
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

}  // namespace vimo

#endif  // VIMO_CARDS_CARD_TEST_SUPPORT_H_
