// Card files for tests: the bytes the program would write.
#ifndef VIMO_QUERY_TEST_CARDS_H_
#define VIMO_QUERY_TEST_CARDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_record.h"

namespace vimo {

// Texts are given as UTF-8.
struct TestCard {
  std::string name;
  std::string field2 = "";
  std::string field3 = "";
  int16_t number = 0;
};

// The card, with '#' in the bytes after each text, as remnants of longer
// texts would be.
CardRecord MakeCard(const TestCard& card);
std::string CardFileBytes(const std::vector<TestCard>& cards);

}  // namespace vimo

#endif  // VIMO_QUERY_TEST_CARDS_H_
