// Fuzzes the number conversions of typed text: any text converts or is
// refused without a crash, and what converts formats back to itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "fuzz/standalone_main.h"
#include "os/numbers.h"
#include "records/card_number_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const vimo::IntegerConversion integer = vimo::ConvertInteger(text);
  if (integer.error_position < 0 || integer.error_position > static_cast<int>(size) + 1)
    std::abort();
  if (integer.error_position == 0) {
    if (integer.value < INT32_MIN || integer.value > INT32_MAX) std::abort();
    const vimo::IntegerConversion again = vimo::ConvertInteger(vimo::FormatInteger(integer.value));
    if (again.error_position != 0 || again.value != integer.value) std::abort();
  }

  const vimo::RealConversion real = vimo::ConvertReal(text);
  if (real.error_position == 0) {
    if (!std::isfinite(real.value)) std::abort();
    if (std::fabs(real.value) < 1e15) {
      const double rounded = std::round(real.value);
      const vimo::RealConversion shown = vimo::ConvertReal(vimo::FormatReal(real.value, 0, 0));
      if (shown.error_position != 0 || shown.value != rounded) std::abort();
    }
  }

  // A number that parses as a card number is the same number.
  const std::optional<int32_t> parsed = vimo::ParseNumber(text);
  const std::optional<int16_t> card = vimo::ParseCardNumber(text);
  if (card && (!parsed || *parsed != *card)) std::abort();
  return 0;
}
