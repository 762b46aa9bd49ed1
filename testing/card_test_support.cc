/*
 * Builds card files as raw CardRecord bytes with CP865 text, and runs a card command on such a
 * file in a fresh VirtualConsole.
 */
#include "testing/card_test_support.h"

#include <cstring>

#include "os/cp865.h"

namespace vimo {

CardRecord MakeCard(const TestCard& card, char padding) {
  CardRecord record;
  // Must come before the fields are set; bytes they leave unwritten keep `padding`.
  std::memset(&record, padding, sizeof record);
  record.Name = Utf8ToCp865(card.name);
  record.Field2 = Utf8ToCp865(card.field2);
  record.Field3 = Utf8ToCp865(card.field3);
  record.Number = card.number;
  return record;
}

std::string CardBytes(const TestCard& card, char padding) {
  const CardRecord record = MakeCard(card, padding);
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string CardFileBytes(const std::vector<TestCard>& cards, char padding) {
  std::string bytes;
  // Records lie end to end, without header or separator.
  for (const TestCard& card : cards) bytes += CardBytes(card, padding);
  return bytes;
}

std::string NumberedCards(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes += CardBytes({"Kort " + std::to_string(i), "Gade", "By", static_cast<int16_t>(i)});
  return bytes;
}

FreshCardRun RunOnFreshCardFile(void (*command)(), const std::string& bytes,
                                const std::function<void(VirtualConsole&)>& script) {
  // The result owns the console, so a test can inspect it after the run.
  FreshCardRun run{{}, std::make_unique<VirtualConsole>()};
  VirtualConsole& vc = *run.console;
  InstallDesignFiles(vc.disk);
  vc.disk.files["kort.dat"] = bytes;
  // Entered ahead of the script's own input; it names the kort.dat stored above.
  vc.Line("kort");
  script(vc);
  run.result = vc.Run([command] { RunCardFileCommand(command); });
  return run;
}

}  // namespace vimo
