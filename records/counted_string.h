// A text of fixed capacity as the record files store it: one length byte,
// then `N` character bytes in code page 865.
#ifndef VIMO_RECORDS_COUNTED_STRING_H_
#define VIMO_RECORDS_COUNTED_STRING_H_

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace vimo {

template <int N>
struct CountedString {
  static_assert(N > 0 && N < 256);
  static constexpr int kCapacity = N;

  uint8_t Length;
  uint8_t Chars[N];

  // The text. A length byte above the capacity (a damaged file) counts as
  // the capacity; the bytes beyond the length carry no meaning.
  std::string_view View() const {
    return {reinterpret_cast<const char*>(Chars), std::min<size_t>(Length, N)};
  }
  operator std::string_view() const { return View(); }
  int Size() const { return static_cast<int>(View().size()); }

  // Stores the first N characters of `text`. The bytes after them are set
  // to zero, so no remnant of an earlier, longer text goes to a file.
  void Assign(std::string_view text) {
    const size_t n = std::min<size_t>(text.size(), N);
    std::copy_n(text.data(), n, reinterpret_cast<char*>(Chars));
    std::fill(Chars + n, Chars + N, uint8_t{0});
    Length = static_cast<uint8_t>(n);
  }
  CountedString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
};

// Texts are equal when they have the same length and the same bytes.
template <int N, int M>
bool operator==(const CountedString<N>& a, const CountedString<M>& b) {
  return a.View() == b.View();
}
template <int N>
bool operator==(const CountedString<N>& a, std::string_view b) {
  return a.View() == b;
}

// Texts order by their bytes as unsigned numbers, a prefix first.
template <int N, int M>
auto operator<=>(const CountedString<N>& a, const CountedString<M>& b) {
  return a.View() <=> b.View();
}

}  // namespace vimo

#endif  // VIMO_RECORDS_COUNTED_STRING_H_
