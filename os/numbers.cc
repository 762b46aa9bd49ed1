/*
 * Turns numbers into right-aligned text and typed text into numbers. Both formatters end in
 * PadLeft. FormatReal rounds on decimal digits held as text, not in floating point. The two
 * converters scan from the left with an index, and that index gives the 1-based error position
 * when the scan stops early or a value is out of range.
 */
#include "os/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vimo {

std::string PadLeft(std::string_view text, int width) {
  std::string out;
  // The size is made signed so that a zero or negative width simply adds no blanks.
  if (width > static_cast<int>(text.size())) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string FormatInteger(int64_t value, int width) {
  return PadLeft(std::to_string(value), width);
}

std::string FormatReal(double value, int width, int decimals) {
  // Infinities and NaN print without a point, which the digit handling below relies on.
  if (!std::isfinite(value))
    return PadLeft(std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF", width);
  if (decimals < 0) decimals = 0;
  // Round the magnitude half away from zero at the wanted decimal, on the
  // exact decimal expansion of the double, so 2.5 gives 3 and 0.125 gives
  // 0.13 with two decimals.
  char digits[400];
  // The 30 extra decimals keep snprintf's own rounding away from the digit that decides: 9.995
  // prints as 9.99499..., so two decimals give 9.99.
  std::snprintf(digits, sizeof digits, "%.*f", decimals + 30, std::fabs(value));
  std::string text(digits);
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1, decimals);
  const bool round_up = text[point + 1 + decimals] >= '5';
  // The digits are joined without the point so that a carry can run from the decimals into the
  // whole part.
  std::string number = whole + fraction;
  if (round_up) {
    int i = static_cast<int>(number.size()) - 1;
    // Trailing nines turn to zeros and the digit before them goes up. For 99.96 with one decimal,
    // "999" becomes "000", then "1000", which is split into "100.0".
    for (; i >= 0 && number[i] == '9'; --i) number[i] = '0';
    if (i >= 0) ++number[i];
    else number.insert(number.begin(), '1');
  }
  // The sign comes from the value before rounding, hence "-0" for -0.4; -0.0 is not below zero and
  // gets none.
  std::string out = value < 0 ? "-" : "";
  out += number.substr(0, number.size() - decimals);
  if (decimals > 0) out += '.' + number.substr(number.size() - decimals);
  return PadLeft(out, width);
}

IntegerConversion ConvertInteger(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  const size_t digits_start = i;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * (hex ? 16 : 10) + digit;
    // Checked at each digit, so the int64_t cannot overflow. Decimal lets 2147483648 through
    // because a minus sign may still make it valid.
    if (value > (hex ? 0xFFFFFFFFLL : 0x80000000LL)) return {0, static_cast<int>(i) + 1};
  }
  if (i == digits_start) return {0, static_cast<int>(i) + 1};
  if (i < text.size()) return {0, static_cast<int>(i) + 1};
  // Hexadecimal digits are a 32-bit pattern: $FFFFFFFF is -1. A minus sign is applied after that.
  if (hex) value = static_cast<int32_t>(static_cast<uint32_t>(value));
  if (negative) value = -value;
  // Here i is the text's length, so the error falls on the last character: 10 for "2147483648".
  if (value > INT32_MAX || value < INT32_MIN) return {0, static_cast<int>(i)};
  return {value, 0};
}

namespace {

// Whether a real in valid syntax lies beyond the range of a double, rather
// than too close to zero: its decimal exponent, counting the digits before
// the point, is positive.
bool TooLarge(std::string_view number) {
  const size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = number.substr(e + 1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    // The cap keeps a long row of exponent digits from overflowing.
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // The position of the first significant digit relative to the point.
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;  // zero
  // For 99999e305 this is 5, and 5 + 305 is positive: too large. For 0.0001 it is -3, one for each
  // zero after the point.
  const long magnitude =
      first < point ? static_cast<long>(point - first) : -static_cast<long>(first - point - 1);
  return exponent + magnitude > 0;
}

}  // namespace

RealConversion ConvertReal(std::string_view text) {
  size_t i = 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    // Digits on both sides count together, so "5." and ".5" pass but "." does not.
    mantissa += digits();
  }
  if (mantissa == 0) return {0, static_cast<int>(i) + 1};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return {0, static_cast<int>(i) + 1};
  }
  if (i < text.size()) return {0, static_cast<int>(i) + 1};
  // The syntax is checked; from_chars reads it without regard to the locale.
  std::string_view number = text;
  // from_chars accepts no leading plus. The text cannot be empty here, as it has at least one
  // digit.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars reports both extremes with the same code: 1e-400 becomes 0, while 1e999 is an error
  // at its last character.
  if (result.ec == std::errc::result_out_of_range && !TooLarge(number)) value = 0;  // too small
  else if (result.ec != std::errc()) return {0, static_cast<int>(text.size())};
  return {value, 0};
}

}  // namespace vimo
