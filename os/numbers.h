// Number formats of console output and the text-to-number conversions of
// console input.
#ifndef VIMO_OS_NUMBERS_H_
#define VIMO_OS_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vimo {

// Right-aligns `text` in `width` characters with leading blanks; a longer
// text is returned whole.
std::string PadLeft(std::string_view text, int width);

// Shortest decimal form, right-aligned in `width`.
std::string FormatInteger(int64_t value, int width = 0);

// Fixed point with `decimals` decimals, rounded half away from zero,
// right-aligned in `width`. A negative value that rounds to zero keeps its
// sign: -0.4 with no decimals is "-0".
std::string FormatReal(double value, int width, int decimals);

// Conversion results: `error_position` is 0 when the whole text is the
// number, else the 1-based position of the first character not part of it.
struct IntegerConversion {
  int64_t value = 0;
  int error_position = 0;
};
struct RealConversion {
  double value = 0;
  int error_position = 0;
};

// A whole number: optional sign, then decimal digits or "$" and hexadecimal
// digits. Values beyond 32-bit signed range are errors.
IntegerConversion ConvertInteger(std::string_view text);

// A real: optional sign, digits with an optional point and fraction (one of
// the two may be missing), optional "E"/"e" and a whole exponent.
RealConversion ConvertReal(std::string_view text);

}  // namespace vimo

#endif  // VIMO_OS_NUMBERS_H_
