// Turns the bytes a terminal sends for typed keys into DOS key codes.
//
// Pure: the caller feeds the bytes as they come and calls Timeout() when the
// escape delay has passed with nothing more arriving, which is how a lone
// Escape is told from the start of an escape sequence or an ESC-prefixed Alt
// key. Keys come out as DOS gives them: a plain key is one byte, an extended
// key the byte 0 followed by its scan code. ESC and a letter, digit, '-' or
// '=' is that ALT key, noted with the character (KeyByte::escaped) for the
// readers to which it is Escape and the character; ESC and any other key
// (Enter, Å, a second ESC) is Escape, then that key. A character that a
// terminal setting the eighth bit for ALT sends for an ALT key is noted with
// that key (KeyByte::alt_scan).
#ifndef VIMO_TERMINAL_KEY_DECODER_H_
#define VIMO_TERMINAL_KEY_DECODER_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "terminal/terminal_charset.h"

namespace vimo {

class KeyDecoder {
 public:
  void Feed(uint8_t byte);
  void Feed(std::string_view bytes) {
    for (char b : bytes) Feed(static_cast<uint8_t>(b));
  }

  // True when bytes are held that more input or Timeout() will settle.
  bool Pending() const { return state_ != State::kGround; }
  // The escape delay passed: whatever is held is settled now (a lone ESC is
  // the Escape key, ESC O is ALT-O noted as ESC and 'O', ESC [ is Escape
  // and '[', anything else incomplete is dropped).
  void Timeout();

  bool HasKeys() const { return !keys_.empty(); }
  // Appends the decoded key codes to `out` and forgets them.
  void TakeKeys(std::deque<KeyByte>& out);
  // The same, the bytes alone: a key that is an ALT key alone gives none.
  void TakeKeys(std::deque<uint8_t>& out);

  // Adds a terminal's own key string for an extended key, as its terminfo
  // entry gives it; it takes precedence over the built-in table. Only
  // strings of the form ESC [ ... or ESC O ... can be recognised; for others
  // this returns false and changes nothing.
  bool AddSequence(std::string_view bytes, uint8_t scan_code);

  // The terminal speaks an 8-bit set: a byte from 80 hex up is that set's
  // character (`table` gives its code page 865 byte), never UTF-8 and never
  // a key with the meta bit. Null: UTF-8, as at the start.
  void SetEightBitInput(std::shared_ptr<const TypedTable> table) { eight_bit_ = std::move(table); }

 private:
  enum class State {
    kGround,
    kEscape,   // ESC seen
    kCsi,      // ESC [ and parameters
    kSs3,      // ESC O and parameters
    kLinuxFn,  // ESC [ [ (the Linux console's F1-F5)
    kDiscard,  // an overlong sequence, dropped up to its final byte
    kUtf8,     // inside a multi-byte character
  };

  // Handles `byte` in the current state; false when the byte ended the
  // state without being used and must be handled again from kGround.
  bool Step(uint8_t byte);
  void Ground(uint8_t byte);
  void StartUtf8(uint8_t lead);
  bool Utf8(uint8_t byte);
  void AbandonUtf8();
  void Sequence(uint8_t final_byte);
  // ESC [ or ESC O with nothing after it that belongs to a sequence.
  void SettleIntroducer();
  void Reset();
  void Plain(uint8_t byte) { keys_.push_back({byte}); }
  // A typed character, as its code page 865 byte (see IsKeyByte), noted
  // with `alt_scan` (see KeyByte).
  void Typed(uint8_t byte, uint8_t alt_scan = 0);
  void Extended(uint8_t scan_code);
  void AltKey(uint8_t ascii);  // ALT and a letter, digit, '-' or '='
  // ESC and `ascii` (one of AltKey's): that ALT key, noted with `ascii`.
  void EscapedAltKey(uint8_t ascii);

  State state_ = State::kGround;
  std::string sequence_;       // the bytes after ESC so far: "[15;2"
  std::string last_sequence_;  // the last whole sequence, final byte included
  uint32_t code_point_ = 0;
  int utf8_needed_ = 0;  // continuation bytes still to come
  int utf8_length_ = 0;  // bytes of the whole character
  uint8_t utf8_lead_ = 0;
  std::deque<KeyByte> keys_;
  std::map<std::string, uint8_t, std::less<>> extra_;  // "[15~" -> scan code
  std::shared_ptr<const TypedTable> eight_bit_;
};

// Whether `byte` is one that a control key gives and the program reads as
// that key: Backspace (8), Tab (9), CTRL-Enter (10), Enter (13) and Escape
// (27). A character typed whose code page 865 byte is one of these (◘ ○ ◙ ♪
// ←) is dropped, or typing it would erase, end or clear the line. Every
// other character of code page 865 gives its byte, the glyphs of the other
// control bytes among them (§ 15 hex, ¶ 14 hex).
bool IsKeyByte(uint8_t byte);

// Scan codes of ALT with the letters A-Z; 0 where none.
uint8_t AltLetterScanCode(char letter);

}  // namespace vimo

#endif  // VIMO_TERMINAL_KEY_DECODER_H_
