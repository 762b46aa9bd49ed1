#include "terminal/key_decoder.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "console/key_codes.h"
#include "os/cp865.h"

namespace vimo {
namespace {

constexpr uint8_t kEsc = 0x1B;       // the byte escape sequences begin with
constexpr uint8_t kAsciiDel = 0x7F;  // what most terminals send for Backspace
// Parameter and intermediate bytes a sequence may carry before it counts as
// overlong and is dropped up to its final byte.
constexpr size_t kMaxSequence = 16;

bool IsParameterByte(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinalByte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
// Keys that ALT turns into an extended key.
bool IsAltKey(uint8_t b) { return IsLetter(b) || IsDigit(b) || b == '-' || b == '='; }
// A character of U+0080..U+00FF is what a UTF-8 terminal that sets the
// eighth bit for ALT sends for ALT and the character of its low 7 bits.
bool MayBeEighthBitAlt(uint32_t c) { return c >= 0x80 && c <= 0xFF && IsAltKey(c & 0x7F); }

// The keys of escape sequences, and their scan codes alone and with each
// modifier; 0 where DOS has no code.
// clang-format off
enum Key : uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel, kBackTab,
  kKeyCount
};
// clang-format on

// With several modifiers the first of ALT, CTRL and SHIFT counts, as the
// PC keyboard BIOS checks them. SHIFT leaves the cursor keys as they are.
enum Modifier : uint8_t { kPlain, kShift, kCtrl, kAlt };

struct ScanCodes {
  uint8_t by_modifier[4];
};

// clang-format off
constexpr ScanCodes kScanCodes[kKeyCount] = {
    {{kScanF1,  kScanShiftF1,  kScanCtrlF1,  kScanAltF1}},
    {{kScanF2,  kScanShiftF2,  kScanCtrlF2,  kScanAltF2}},
    {{kScanF3,  kScanShiftF3,  kScanCtrlF3,  kScanAltF3}},
    {{kScanF4,  kScanShiftF4,  kScanCtrlF4,  kScanAltF4}},
    {{kScanF5,  kScanShiftF5,  kScanCtrlF5,  kScanAltF5}},
    {{kScanF6,  kScanShiftF6,  kScanCtrlF6,  kScanAltF6}},
    {{kScanF7,  kScanShiftF7,  kScanCtrlF7,  kScanAltF7}},
    {{kScanF8,  kScanShiftF8,  kScanCtrlF8,  kScanAltF8}},
    {{kScanF9,  kScanShiftF9,  kScanCtrlF9,  kScanAltF9}},
    {{kScanF10, kScanShiftF10, kScanCtrlF10, kScanAltF10}},
    {{kScanF11, kScanShiftF11, kScanCtrlF11, kScanAltF11}},
    {{kScanF12, kScanShiftF12, kScanCtrlF12, kScanAltF12}},
    {{kScanHome,     kScanHome,     kScanCtrlHome,  kScanAltHome}},
    {{kScanUp,       kScanUp,       kScanCtrlUp,    kScanAltUp}},
    {{kScanPgUp,     kScanPgUp,     kScanCtrlPgUp,  kScanAltPgUp}},
    {{kScanLeft,     kScanLeft,     kScanCtrlLeft,  kScanAltLeft}},
    {{kScanRight,    kScanRight,    kScanCtrlRight, kScanAltRight}},
    {{kScanEnd,      kScanEnd,      kScanCtrlEnd,   kScanAltEnd}},
    {{kScanDown,     kScanDown,     kScanCtrlDown,  kScanAltDown}},
    {{kScanPgDn,     kScanPgDn,     kScanCtrlPgDn,  kScanAltPgDn}},
    {{kScanIns,      kScanIns,      kScanCtrlIns,   kScanAltIns}},
    {{kScanDel,      kScanDel,      kScanCtrlDel,   kScanAltDel}},
    {{kScanShiftTab, kScanShiftTab, 0,              0}},
};
// clang-format on

// A decoded sequence: a plain byte 0..255, an extended key 0x100 | scan
// code, or kUnknown.
constexpr int kUnknown = -1;
constexpr int ExtendedCode(uint8_t scan) { return scan == 0 ? kUnknown : 0x100 | scan; }
int KeyCode(Key key, Modifier modifier) {
  return ExtendedCode(kScanCodes[key].by_modifier[modifier]);
}

// xterm's modifier parameter: 1 + (SHIFT 1 | ALT 2 | CTRL 4 | META 8); META
// counts as ALT. A missing parameter (-1) is no modifier.
std::optional<Modifier> XtermModifier(int parameter) {
  if (parameter == -1 || parameter == 1) return kPlain;
  if (parameter < 1 || parameter > 16) return std::nullopt;
  const int bits = parameter - 1;
  if (bits & (2 | 8)) return kAlt;
  if (bits & 4) return kCtrl;
  return kShift;
}

struct Parameters {
  int value[2] = {-1, -1};  // -1: left out
  int count = 0;
};

// At most two numbers separated by ';', each possibly empty.
std::optional<Parameters> ParseParameters(std::string_view s) {
  Parameters p;
  if (s.empty()) return p;
  size_t i = 0;
  for (;;) {
    if (p.count == 2) return std::nullopt;
    int v = -1;
    for (; i < s.size() && IsDigit(static_cast<uint8_t>(s[i])); ++i) {
      v = (v < 0 ? 0 : v) * 10 + (s[i] - '0');
      if (v > 9999) return std::nullopt;
    }
    p.value[p.count++] = v;
    if (i == s.size()) return p;
    if (s[i] != ';') return std::nullopt;
    ++i;
  }
}

// The key of CSI n ~ (xterm, rxvt, screen, the Linux console).
std::optional<Key> TildeKey(int n) {
  constexpr int kNone = -1;
  static constexpr int kKeys[] = {
      kNone, kHome, kIns, kDel, kEnd, kPgUp, kPgDn, kHome, kEnd,  // 0-8 (7, 8: rxvt)
      kNone, kNone, kF1,  kF2,  kF3,  kF4,   kF5,                 // 9-15 (11-14: rxvt)
      kNone, kF6,   kF7,  kF8,  kF9,  kF10,  kNone, kF11,  kF12,  // 16-24
  };
  if (n < 0 || n >= static_cast<int>(std::size(kKeys)) || kKeys[n] == kNone) return std::nullopt;
  return static_cast<Key>(kKeys[n]);
}

// The Linux console's SHIFT-F1..F8: CSI 25~ 26~ 28~ 29~ 31~ 32~ 33~ 34~.
std::optional<Key> LinuxShiftedFunctionKey(int n) {
  static constexpr int kNumbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i)
    if (kNumbers[i] == n) return static_cast<Key>(kF1 + i);
  return std::nullopt;
}

// The key of a final byte from `finals`, `keys` in the same order.
std::optional<Key> FinalKey(uint8_t final_byte, std::string_view finals, const Key* keys) {
  const size_t i = finals.find(static_cast<char>(final_byte));
  if (i == std::string_view::npos) return std::nullopt;
  return keys[i];
}

// CSI or SS3 with a letter: cursor keys and F1-F4.
std::optional<Key> LetterKey(uint8_t final_byte) {
  static constexpr Key kKeys[] = {kUp, kDown, kRight, kLeft, kHome, kEnd, kF1, kF2, kF3, kF4};
  return FinalKey(final_byte, "ABCDHFPQRS", kKeys);
}

// rxvt's modified arrows: CSI a-d with SHIFT, SS3 a-d with CTRL.
std::optional<Key> RxvtArrow(uint8_t final_byte) {
  static constexpr Key kKeys[] = {kUp, kDown, kRight, kLeft};
  return FinalKey(final_byte, "abcd", kKeys);
}

int DecodeCsi(std::string_view body, uint8_t final_byte) {
  const std::optional<Parameters> p = ParseParameters(body);
  if (!p) return kUnknown;
  const int first = p->value[0];
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    if (p->count < 1 || first < 0) return kUnknown;
    std::optional<Modifier> modifier;
    if (final_byte == '~') {
      modifier = XtermModifier(p->count == 2 ? p->value[1] : -1);
    } else if (p->count == 1) {
      modifier = final_byte == '$' ? kShift : kCtrl;  // rxvt: $ SHIFT, ^ CTRL, @ both
    }
    if (!modifier) return kUnknown;
    if (const std::optional<Key> f = LinuxShiftedFunctionKey(first))
      return *modifier == kPlain ? KeyCode(*f, kShift) : kUnknown;
    const std::optional<Key> key = TildeKey(first);
    return key ? KeyCode(*key, *modifier) : kUnknown;
  }
  // Letter keys: no parameters, or "1;modifier".
  std::optional<Modifier> modifier;
  if (p->count == 0 || (p->count == 1 && first == 1)) modifier = kPlain;
  else if (p->count == 2 && (first == 1 || first == -1)) modifier = XtermModifier(p->value[1]);
  if (!modifier) return kUnknown;
  if (final_byte == 'Z') return KeyCode(kBackTab, *modifier);
  if (const std::optional<Key> key = LetterKey(final_byte)) return KeyCode(*key, *modifier);
  if (const std::optional<Key> key = RxvtArrow(final_byte))
    return *modifier == kPlain ? KeyCode(*key, kShift) : kUnknown;
  return kUnknown;
}

int DecodeSs3(std::string_view body, uint8_t final_byte) {
  const std::optional<Parameters> p = ParseParameters(body);
  if (!p) return kUnknown;
  // No parameters, the modifier alone (older xterm: SS3 2 P), or "1;modifier".
  std::optional<Modifier> modifier;
  if (p->count == 0) modifier = kPlain;
  else if (p->count == 1) modifier = XtermModifier(p->value[0]);
  else if (p->value[0] == 1 || p->value[0] == -1) modifier = XtermModifier(p->value[1]);
  if (!modifier) return kUnknown;
  if (const std::optional<Key> key = LetterKey(final_byte)) return KeyCode(*key, *modifier);
  if (*modifier != kPlain) return kUnknown;
  if (const std::optional<Key> key = RxvtArrow(final_byte)) return KeyCode(*key, kCtrl);
  // The keypad in application mode.
  if (final_byte == 'M') return kKeyEnter;
  if (final_byte == 'X') return '=';
  if (final_byte >= 'j' && final_byte <= 'y') return "*+,-./0123456789"[final_byte - 'j'];
  return kUnknown;
}

}  // namespace

uint8_t AltLetterScanCode(char letter) {
  static constexpr char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  for (size_t i = 0; i < sizeof(kRows) - 1; ++i)
    if (kRows[i] == letter) return static_cast<uint8_t>(kScanAltQ + i);
  return 0;
}

namespace {

// The scan code of ALT and `ascii` (a letter, digit, '-' or '='); 0 for none.
uint8_t AltScanCode(uint8_t ascii) {
  if (IsLetter(ascii)) return AltLetterScanCode(static_cast<char>(ascii));
  if (ascii >= '1' && ascii <= '9') return static_cast<uint8_t>(kScanAlt1 + ascii - '1');
  if (ascii == '0') return kScanAlt0;
  if (ascii == '-') return kScanAltMinus;
  if (ascii == '=') return kScanAltEquals;
  return 0;
}

}  // namespace

void KeyDecoder::Feed(uint8_t byte) {
  if (!Step(byte)) Ground(byte);
}

bool KeyDecoder::Step(uint8_t byte) {
  switch (state_) {
    case State::kGround: Ground(byte); return true;

    case State::kEscape:
      if (byte == kEsc) {
        Plain(kKeyEscape);  // the first was a lone Escape; the second starts afresh
      } else if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        sequence_ = static_cast<char>(byte);
      } else if (IsAltKey(byte)) {
        Reset();
        EscapedAltKey(byte);
      } else {
        // ESC and a key DOS has no ALT code for (Enter, a blank, Å): the
        // Escape key, then that key.
        Reset();
        Plain(kKeyEscape);
        return false;
      }
      return true;

    case State::kCsi:
    case State::kSs3:
      if (state_ == State::kCsi && sequence_ == "[" && byte == '[') {
        state_ = State::kLinuxFn;
        sequence_ += '[';
        return true;
      }
      // rxvt ends SHIFT-modified keys with '$', elsewhere an intermediate byte.
      if (byte == '$' && sequence_.size() > 1 &&
          sequence_.find_first_not_of("0123456789", 1) == std::string::npos) {
        Sequence(byte);
        return true;
      }
      if (IsParameterByte(byte)) {
        if (sequence_.size() > kMaxSequence) state_ = State::kDiscard;
        else sequence_ += static_cast<char>(byte);
        return true;
      }
      if (IsFinalByte(byte)) {
        Sequence(byte);
        return true;
      }
      // Broken off: ESC [ or ESC O alone is settled as when the delay
      // passes; a longer partial sequence is dropped.
      if (sequence_.size() == 1) SettleIntroducer();
      Reset();
      return false;

    case State::kLinuxFn:
      if (IsFinalByte(byte)) {
        Sequence(byte);
        return true;
      }
      Reset();
      return false;

    case State::kDiscard:
      if (IsParameterByte(byte)) return true;
      Reset();
      return IsFinalByte(byte);

    case State::kUtf8: return Utf8(byte);
  }
  return true;
}

void KeyDecoder::Ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == kAsciiDel) {
    Plain(kKeyBackspace);
  } else if ((byte >= 1 && byte <= 26) || (byte >= ' ' && byte < kAsciiDel)) {
    // CTRL-A..Z, with Backspace, Tab, CTRL-Enter and Enter among them, and
    // the printable characters
    Plain(byte);
  } else if (eight_bit_ && byte >= 0x80) {
    if (const int16_t b = (*eight_bit_)[byte]; b >= 0) Typed(static_cast<uint8_t>(b));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    StartUtf8(byte);
  } else if (byte >= 0x80 && IsAltKey(byte & 0x7F)) {
    AltKey(byte & 0x7F);  // the meta bit on a byte that begins no character
  }
  // Everything else (0, 28-31, stray bytes) is dropped.
}

void KeyDecoder::StartUtf8(uint8_t lead) {
  state_ = State::kUtf8;
  utf8_lead_ = lead;
  utf8_needed_ = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  utf8_length_ = utf8_needed_ + 1;
  code_point_ = lead & (0x3F >> utf8_needed_);
}

bool KeyDecoder::Utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    AbandonUtf8();
    return false;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_needed_ > 0) return true;
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const uint32_t c = code_point_;
  const bool valid = c >= kSmallest[utf8_length_] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  Reset();
  if (!valid) return true;
  const uint8_t alt_scan = MayBeEighthBitAlt(c) ? AltScanCode(c & 0x7F) : 0;
  if (const std::optional<uint8_t> b = UnicodeToCp865(c)) Typed(*b, alt_scan);
  else if (alt_scan != 0) keys_.push_back({.has_byte = false, .alt_scan = alt_scan});
  return true;
}

bool IsKeyByte(uint8_t byte) {
  return byte == kKeyBackspace || byte == kKeyTab || byte == kKeyCtrlEnter || byte == kKeyEnter ||
         byte == kKeyEscape;
}

void KeyDecoder::Typed(uint8_t byte, uint8_t alt_scan) {
  if (!IsKeyByte(byte)) keys_.push_back({.byte = byte, .alt_scan = alt_scan});
}

void KeyDecoder::AbandonUtf8() {
  // A lead byte that nothing continued is a key with the meta bit set.
  const bool lone = utf8_needed_ == utf8_length_ - 1;
  const uint8_t ascii = utf8_lead_ & 0x7F;
  const bool alt = lone && IsAltKey(ascii);
  Reset();
  if (alt) AltKey(ascii);
}

void KeyDecoder::Sequence(uint8_t final_byte) {
  sequence_ += static_cast<char>(final_byte);
  last_sequence_ = sequence_;
  int code = kUnknown;
  if (const auto extra = extra_.find(sequence_); extra != extra_.end()) {
    code = ExtendedCode(extra->second);
  } else if (state_ == State::kLinuxFn) {
    if (final_byte >= 'A' && final_byte <= 'E')
      code = KeyCode(static_cast<Key>(kF1 + final_byte - 'A'), kPlain);
  } else {
    const std::string_view body = std::string_view(sequence_).substr(1, sequence_.size() - 2);
    code = state_ == State::kCsi ? DecodeCsi(body, final_byte) : DecodeSs3(body, final_byte);
  }
  Reset();
  if (code >= 0x100) Extended(static_cast<uint8_t>(code & 0xFF));
  else if (code >= 0) Plain(static_cast<uint8_t>(code));
}

void KeyDecoder::Timeout() {
  if (state_ == State::kEscape) {
    Plain(kKeyEscape);
  } else if ((state_ == State::kCsi || state_ == State::kSs3) && sequence_.size() == 1) {
    SettleIntroducer();
  } else if (state_ == State::kUtf8) {
    AbandonUtf8();
  }
  Reset();
}

void KeyDecoder::SettleIntroducer() {
  if (state_ == State::kSs3) {
    EscapedAltKey('O');
  } else {
    Plain(kKeyEscape);  // DOS has no ALT-[
    Plain('[');
  }
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  sequence_.clear();
  utf8_needed_ = 0;
}

void KeyDecoder::Extended(uint8_t scan_code) {
  Plain(kKeyExtended);
  Plain(scan_code);
}

void KeyDecoder::AltKey(uint8_t ascii) {
  if (const uint8_t scan = AltScanCode(ascii)) Extended(scan);
}

void KeyDecoder::EscapedAltKey(uint8_t ascii) {
  keys_.push_back({.byte = kKeyExtended, .escaped = ascii});
  Plain(AltScanCode(ascii));
}

void KeyDecoder::TakeKeys(std::deque<KeyByte>& out) {
  out.insert(out.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

void KeyDecoder::TakeKeys(std::deque<uint8_t>& out) {
  for (const KeyByte& key : keys_)
    if (key.has_byte) out.push_back(key.byte);
  keys_.clear();
}

bool KeyDecoder::AddSequence(std::string_view bytes, uint8_t scan_code) {
  if (scan_code == 0 || bytes.size() < 3 || bytes[0] != kEsc) return false;
  // The string must read as exactly one whole sequence, ending at its last byte.
  KeyDecoder probe;
  for (size_t i = 0; i < bytes.size(); ++i) {
    probe.Feed(static_cast<uint8_t>(bytes[i]));
    if (probe.state_ == State::kGround && i + 1 < bytes.size()) return false;
  }
  if (probe.state_ != State::kGround || probe.last_sequence_ != bytes.substr(1)) return false;
  extra_[std::string(bytes.substr(1))] = scan_code;
  return true;
}

}  // namespace vimo
