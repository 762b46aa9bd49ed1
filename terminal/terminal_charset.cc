/*
 * Builds the two tables that translate between code page 865 and the terminal's character set,
 * working through Unicode with iconv. FromLocale picks the set and tries EightBit for a name that
 * is neither UTF-8 nor plain ASCII; EightBit probes the set byte by byte and gives up if it does
 * not fit. A null typed table marks UTF-8, and FromUtf8 branches on that. The finished tables are
 * shared as const, so copies of a TerminalCharset are cheap.
 */
#include "terminal/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>

#include "os/cp865.h"

namespace vimo {
namespace {

// One conversion by iconv, closed when done.
class Conversion {
 public:
  Conversion(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Conversion() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // `in` converted whole; nothing when iconv cannot convert all of it.
  std::optional<std::string> Convert(std::string_view in) {
    // One descriptor serves many calls, so a shift state left by a failed conversion must not leak
    // into the next.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // initial state
    std::string text(in);
    char out[16];
    char* in_at = text.data();
    size_t in_left = text.size();
    char* out_at = out;
    // Room for a single character, which is what the callers pass; a longer result fails with
    // E2BIG and gives nothing.
    size_t out_left = sizeof out;
    if (iconv(cd_, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1))
      return std::nullopt;
    // Flushes any closing shift sequence, so that it counts in the result's length.
    if (iconv(cd_, nullptr, nullptr, &out_at, &out_left) == static_cast<size_t>(-1))
      return std::nullopt;
    return std::string(out, static_cast<size_t>(out_at - out));
  }

 private:
  iconv_t cd_;
};

bool IsPlainAscii(const std::string& codeset) {
  return codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
         codeset == "US-ASCII";
}

}  // namespace

const std::shared_ptr<const GlyphTable>& Utf8GlyphTable() {
  // The code page's own table, shared without owning it: it lives for the
  // whole run.
  static const std::shared_ptr<const GlyphTable> table(std::shared_ptr<const GlyphTable>(),
                                                       &Cp865Utf8Glyphs());
  return table;
}

TerminalCharset::TerminalCharset() : glyphs_(Utf8GlyphTable()) {}

std::optional<TerminalCharset> TerminalCharset::EightBit(const std::string& codeset) {
  Conversion to_set(codeset, "UTF-8"), from_set("UTF-8", codeset);
  if (!to_set.ok() || !from_set.ok()) return std::nullopt;

  auto typed = std::make_shared<TypedTable>();
  typed->fill(-1);
  for (int b = 0; b < 0x80; ++b) (*typed)[b] = static_cast<int16_t>(b);
  for (int b = 0x80; b < 0x100; ++b) {
    const std::optional<std::string> utf8 = from_set.Convert(std::string(1, static_cast<char>(b)));
    // A byte that begins a longer character: not an 8-bit set.
    if (!utf8 && errno == EINVAL) return std::nullopt;
    if (!utf8 || utf8->empty()) continue;
    size_t at = 0;
    const char32_t c = cp865_internal::DecodeUtf8(utf8->data(), utf8->size(), at);
    // A byte that gives more than one character has no single key and stays -1.
    if (at != utf8->size()) continue;
    // In ISO-8859-1, 0xF8 becomes U+00F8 and then 0x9B; 0xD7, the multiplication sign, is not in
    // code page 865 and stays -1.
    if (const std::optional<uint8_t> cp = UnicodeToCp865(c)) (*typed)[b] = *cp;
  }
  // ASCII must be ASCII, or nothing above would hold.
  for (int b = 0x20; b < 0x7F; ++b) {
    const std::optional<std::string> back = to_set.Convert(std::string(1, static_cast<char>(b)));
    if (!back || *back != std::string(1, static_cast<char>(b))) return std::nullopt;
  }

  auto glyphs = std::make_shared<GlyphTable>();
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    AppendUtf8(kCp865ToUnicode[b], utf8);
    const std::optional<std::string> shown = to_set.Convert(utf8);
    // Each cell must advance the cursor by exactly one column, so longer results and ASCII control
    // codes become "?".
    const bool one_printable = shown && shown->size() == 1 &&
                               static_cast<uint8_t>((*shown)[0]) >= 0x20 &&
                               static_cast<uint8_t>((*shown)[0]) != 0x7F;
    (*glyphs)[b] = one_printable ? *shown : "?";
  }
  TerminalCharset set;
  set.glyphs_ = std::move(glyphs);
  set.typed_ = std::move(typed);
  return set;
}

TerminalCharset TerminalCharset::FromLocale(std::string* codeset) {
  // Must come before nl_langinfo, which reads the locale now in force.
  std::setlocale(LC_CTYPE, "");
  const char* name = nl_langinfo(CODESET);
  // Copied because later locale calls may overwrite the returned string.
  const std::string set = name ? name : "";
  if (codeset) *codeset = set;
  if (set == "UTF-8" || IsPlainAscii(set)) return TerminalCharset();
  if (std::optional<TerminalCharset> eight_bit = EightBit(set)) return *eight_bit;
  return TerminalCharset();  // a multi-byte set other than UTF-8: UTF-8 as before
}

std::string TerminalCharset::FromUtf8(std::string_view utf8) const {
  if (!eight_bit()) return std::string(utf8);
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = cp865_internal::DecodeUtf8(utf8.data(), utf8.size(), i);
    const std::optional<uint8_t> b = UnicodeToCp865(c);
    // The way through code page 865 means that a character missing there gives "?" even if the
    // terminal's set has it. In ISO-8859-1, "ø" goes by 0x9B to the byte 0xF8.
    out += b ? (*glyphs_)[*b] : "?";
  }
  return out;
}

}  // namespace vimo
