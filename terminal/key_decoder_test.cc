/*
 * Drives KeyDecoder with literal byte strings and compares the key codes that come out. Most
 * tables go through Decode, which feeds a fresh decoder, calls Timeout() and takes the bytes
 * alone, so a case sees neither state left by an earlier one nor the notes on a key. Tests of
 * those notes take KeyByte entries instead and compare them whole. The last three tests keep one
 * decoder across several calls, because they check what is held between feeds, what the timeout
 * settles and how added sequences join the built-in ones.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "os/cp865.h"

namespace vimo {
namespace {

using Keys = std::vector<uint8_t>;

// Feeds `bytes`, then lets the escape delay pass.
Keys Decode(std::string_view bytes) {
  KeyDecoder d;
  d.Feed(bytes);
  // Without this a trailing lone ESC would stay held and the case would come out a key short. For
  // input that ends on a complete key it changes nothing.
  d.Timeout();
  std::deque<uint8_t> out;
  d.TakeKeys(out);
  return Keys(out.begin(), out.end());
}

struct Case {
  const char* what;
  // A std::string rather than a pointer, so that an input may hold a NUL byte.
  std::string bytes;
  // An extended key takes two entries: {27, 0, 72} is Escape followed by Up.
  Keys keys;
};

void ExpectAll(const std::vector<Case>& cases) {
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row, each by
  // its `what`.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, PlainKeys) {
  // The dropped control bytes are built with an explicit length of 5, since a plain literal would
  // end at its leading NUL. The 'x' after them shows that dropping them leaves the decoder ready
  // for the next key.
  ExpectAll({
      {"Enter", "\r", {13}},
      {"line feed stays", "\n", {10}},
      {"DEL is Backspace", "\x7f", {8}},
      {"BS is Backspace", "\b", {8}},
      {"Tab", "\t", {9}},
      {"control letters as they come", "\x01\x11\x13\x1a", {1, 17, 19, 26}},
      {"blank and ASCII", " aZ~", {' ', 'a', 'Z', '~'}},
      {"NUL and CTRL-\\ ] ^ _ dropped", std::string("\0\x1c\x1d\x1e\x1f", 5) + "x", {'x'}},
  });
}

TEST(KeyDecoder, EscapeAltPrefixAndMetaBit) {
  // An octal escape takes at most three digits, so "\0331" is ESC and then '1'. A meta byte is the
  // key's ASCII code with 80 hex added: 'h' is 68 hex, so E8 is ALT-H, scan code 35. E8 can also
  // begin a three-byte UTF-8 character, so it has to be held until the next byte or the timeout
  // shows that no continuation follows; C1 can never begin one, and B1 is a continuation byte that
  // nothing was waiting for.
  ExpectAll({
      {"lone Escape", "\033", {27}},
      {"two Escapes", "\033\033", {27, 27}},
      {"Escape, then a sequence", "\033\033[A", {27, 0, 72}},
      {"ESC q", "\033q", {0, 16}},
      {"ESC Q", "\033Q", {0, 16}},
      {"ESC h", "\033h", {0, 35}},
      {"ESC O alone is ALT-O", "\033O", {0, 24}},
      {"ESC 1, ESC 9, ESC 0", "\0331\0339\0330", {0, 120, 0, 128, 0, 129}},
      {"ESC - and ESC =", "\033-\033=", {0, 130, 0, 131}},
      {"ESC [ alone: Escape and [", "\033[", {27, '['}},
      {"ESC Enter: Escape, then Enter", "\033\r", {27, 13}},
      {"ESC !: Escape, then !", "\033!x", {27, '!', 'x'}},
      {"ESC and a UTF-8 character: Escape, then the character", "\033\xc3\xb1", {27, 0xA4}},
      {"meta h alone", "\xe8", {0, 35}},
      {"meta h, then ASCII", "\xe8x", {0, 35, 'x'}},
      {"meta Q (no UTF-8 lead)", "\xd1!", {0, 16, '!'}},
      {"meta A (invalid lead)", "\xc1", {0, 30}},
      {"meta z (invalid lead)", "\xfa", {0, 44}},
      {"meta 1 and meta = (stray continuation bytes)", "\xb1\xbd", {0, 120, 0, 131}},
      {"meta h, then Escape", "\xe8\033", {0, 35, 27}},
  });
}

// ESC and the key after it within the escape delay. Where that key has an
// ALT code the two are that ALT key, its 0 noting the character for the
// readers to which it is Escape and the character; any other key is Escape,
// then that key. Sequences keep their keys.
TEST(KeyDecoder, EscapeAndTheNextKeyWithinTheDelay) {
  struct EscapeCase {
    const char* what;
    std::string bytes;
    std::vector<KeyByte> keys;
  };
  // Expected entries for one ALT key: the note sits on the 0, and the scan code after it carries
  // none.
  auto alt = [](uint8_t character, uint8_t scan) {
    return std::vector<KeyByte>{{.byte = 0, .escaped = character}, {scan}};
  };
  auto then = [](std::vector<KeyByte> keys, std::initializer_list<KeyByte> more) {
    keys.insert(keys.end(), more);
    return keys;
  };
  // In the rows for Å and å the scan code comes from the character, not from the ESC before it: Å
  // is U+00C5, which is 'E' (45 hex) with 80 hex added, hence ALT-E. The ESC stays a separate 27.
  const EscapeCase cases[] = {
      {"ESC f", "\033f", alt('f', kScanAltF)},
      {"ESC Q keeps its case", "\033Q", alt('Q', kScanAltQ)},
      {"ESC 1", "\0331", alt('1', kScanAlt1)},
      {"ESC =", "\033=", alt('=', kScanAltEquals)},
      {"ESC O alone", "\033O", alt('O', kScanAltO)},
      {"ESC O, then Enter", "\033O\r", then(alt('O', kScanAltO), {{13}})},
      {"ESC Å", "\033\xc3\x85s", {{27}, {0x8F, true, kScanAltE}, {'s'}}},
      {"ESC Backspace", "\033\x7f", {{27}, {8}}},
      {"ESC Tab", "\033\t", {{27}, {9}}},
      {"ESC and a blank", "\033 ", {{27}, {' '}}},
      {"ESC [ broken off by å", "\033[\xc3\xa5", {{27}, {'['}, {0x86, true, kScanAltE}}},
      {"ESC and a meta byte: the meta byte's own ALT key", "\033\xe8", {{27}, {0}, {kScanAltH}}},
      {"sequences are keys", "\033[A\033OP", {{0}, {kScanUp}, {0}, {kScanF1}}},
      {"ESC, then a sequence", "\033\033[A", {{27}, {0}, {kScanUp}}},
  };
  for (const EscapeCase& c : cases) {
    KeyDecoder d;
    d.Feed(c.bytes);
    d.Timeout();
    std::deque<KeyByte> out;
    // The KeyByte overload is needed here; the byte overload would lose `escaped` and the ALT scan
    // code, which are what these cases check.
    d.TakeKeys(out);
    EXPECT_EQ(std::vector<KeyByte>(out.begin(), out.end()), c.keys) << c.what;
  }
}

TEST(KeyDecoder, AltLetterScanCodes) {
  // Keyboard order, not alphabetical: the scan codes run on without a gap inside each row of
  // letters, from 16 at Q, 30 at A and 44 at Z.
  const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  const int codes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (size_t i = 0; i < letters.size(); ++i) {
    const char lower = static_cast<char>(letters[i] - 'A' + 'a');
    EXPECT_EQ(Decode(std::string("\033") + lower), (Keys{0, static_cast<uint8_t>(codes[i])}))
        << lower;
    // The capitals with the eighth bit set are C1 to DA hex, and from C2 up each is also a valid
    // lead byte of a two-byte character. The '.' is no continuation byte, so it settles the held
    // byte as an ALT key and must then still come out as a key of its own.
    EXPECT_EQ(Decode(std::string(1, static_cast<char>(letters[i] | 0x80)) + "."),
              (Keys{0, static_cast<uint8_t>(codes[i]), '.'}))
        << "meta " << letters[i];
  }
}

TEST(KeyDecoder, Utf8ToCodePage865) {
  // These are two-byte characters: C3 A5 is U+00E5, å, which is 86 hex in code page 865. Some also
  // carry an ALT note, which Decode does not show.
  ExpectAll({
      {"æøå", "\xc3\xa6\xc3\xb8\xc3\xa5", {0x91, 0x9B, 0x86}},
      {"ÆØÅ", "\xc3\x86\xc3\x98\xc3\x85", {0x92, 0x9D, 0x8F}},
      {"é ü and a no-break space", "\xc3\xa9\xc3\xbc\xc2\xa0", {0x82, 0x81, 0xFF}},
  });
}

TEST(KeyDecoder, CharactersWithoutAKeyAreDropped) {
  // The '!' shows that exactly the character's own bytes are swallowed: losing too many would eat
  // it, losing too few would leave stray keys before it.
  ExpectAll({
      {"€ (not in code page 865)", "\xe2\x82\xac!", {'!'}},
      {"emoji", "\xf0\x9f\x98\x80!", {'!'}},
      {"C1 control U+0085", "\xc2\x85!", {'!'}},
  });
}

// Every code page 865 character typed in UTF-8 gives its byte, except the
// glyphs of the bytes that control keys give and the program reads as keys.
TEST(KeyDecoder, EveryCharacterOfCodePage865TypedGivesItsByte) {
  // Written out here instead of asking IsKeyByte, so that the function and the decoder are both
  // checked against an independent list.
  const Keys key_bytes = {8, 9, 10, 13, 27};  // ◘ ○ ◙ ♪ ←
  // Starts at 1 because a 0 among the keys introduces an extended key and cannot stand for a
  // character.
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    std::string typed;
    AppendUtf8(kCp865ToUnicode[b], typed);
    const bool key = std::find(key_bytes.begin(), key_bytes.end(), byte) != key_bytes.end();
    EXPECT_EQ(IsKeyByte(byte), key) << b;
    EXPECT_EQ(Decode(typed + "!"), (key ? Keys{'!'} : Keys{byte, '!'}))
        << "byte " << b << " typed as " << typed;
  }
  // A character and a raw control byte of the same value are different input: a raw 7F is
  // Backspace and gives 8, while ⌂ typed as UTF-8 gives 127.
  ExpectAll({
      {"§ is 15 hex", "\xc2\xa7", {0x15}},
      {"¶ is 14 hex", "\xc2\xb6", {0x14}},
      {"☺ is 1", "\xe2\x98\xba", {1}},
      {"⌂ is 127", "\xe2\x8c\x82", {127}},
  });
}

// A terminal that sets the eighth bit for ALT, talking UTF-8, sends ALT and
// a key as the character U+0080..U+00FF of that byte: the character stays
// what readers of text get, noted with its ALT key for the main menu.
TEST(KeyDecoder, EighthBitAltCharactersAreNotedWithTheirAltKey) {
  struct NoteCase {
    const char* what;
    std::string bytes;
    std::vector<KeyByte> keys;
  };
  // The note follows from the code point less 80 hex: è is U+00E8, leaving 68 hex, 'h'; ± is
  // U+00B1, leaving '1'; ¿ leaves '?', which has no ALT key. Where code page 865 lacks the
  // character, as with È, the entry has byte 0 and false, and just the ALT scan code is of use.
  const NoteCase cases[] = {
      {"è is ALT-H", "\xc3\xa8", {{0x8A, true, kScanAltH}}},
      {"È is ALT-H alone: code page 865 lacks it", "\xc3\x88", {{0, false, kScanAltH}}},
      {"ñ is ALT-Q", "\xc3\xb1", {{0xA4, true, kScanAltQ}}},
      {"Ñ is ALT-Q", "\xc3\x91", {{0xA5, true, kScanAltQ}}},
      {"æ ø Å: ALT-F, ALT-X, ALT-E",
       "\xc3\xa6\xc3\xb8\xc3\x85",
       {{0x91, true, kScanAltF}, {0x9B, true, kScanAltX}, {0x8F, true, kScanAltE}}},
      {"± is ALT-1, ­ (soft hyphen) ALT-minus alone",
       "\xc2\xb1\xc2\xad",
       {{0xF1, true, kScanAlt1}, {0, false, kScanAltMinus}}},
      {"¿ and a no-break space: no ALT key", "\xc2\xbf\xc2\xa0", {{0xA8}, {0xFF}}},
      {"beyond U+00FF: no ALT key", "\xc4\x81\xe2\x82\xac", {}},
      {"ESC and è: Escape, then è", "\033\xc3\xa8", {{27}, {0x8A, true, kScanAltH}}},
      {"a lone meta byte is the ALT key itself", "\xe8", {{0}, {kScanAltH}}},
  };
  for (const NoteCase& c : cases) {
    KeyDecoder d;
    d.Feed(c.bytes);
    d.Timeout();
    std::deque<KeyByte> out;
    d.TakeKeys(out);
    EXPECT_EQ(std::vector<KeyByte>(out.begin(), out.end()), c.keys) << c.what;
  }
  // Readers of the bytes alone never see a key that is an ALT key alone.
  EXPECT_EQ(Decode("\xc3\x88!"), (Keys{'!'}));
}

TEST(KeyDecoder, MalformedUtf8IsDropped) {
  // Once a continuation byte has been accepted, the lead must not fall back to being a meta key.
  // E2 is also 'b' with the eighth bit, yet E2 82 cut short gives nothing rather than ALT-B, and
  // the byte that cut it short is still handled.
  ExpectAll({
      {"overlong 2-byte", "\xc0\xaf!", {'!'}},
      {"overlong 3-byte", "\xe0\x80\xaf!", {'!'}},
      {"surrogate", "\xed\xa0\x80!", {'!'}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80!", {'!'}},
      {"cut short by ASCII", "\xe2\x82!", {'!'}},
      {"cut short at the end", "\xe2\x82", {}},
      {"stray continuation", "\x80\xbf!", {'!'}},
      {"0xFE 0xFF", "\xfe\xff!", {'!'}},
      {"cut short by Escape", "\xe2\x82\033", {27}},
  });
}

// Named by the terminals that send them.
TEST(KeyDecoder, FunctionAndCursorKeys) {
  // The same final byte can mean different keys by its introducer: ESC [ A is Up but ESC [ [ A is
  // F1, and ESC O a is CTRL-Up while ESC [ a is plain Up. The scan codes jump from 68 at F10 to
  // 133 at F11.
  ExpectAll({
      // xterm, tmux, screen
      {"F1-F4 SS3", "\033OP\033OQ\033OR\033OS", {0, 59, 0, 60, 0, 61, 0, 62}},
      {"F5-F8", "\033[15~\033[17~\033[18~\033[19~", {0, 63, 0, 64, 0, 65, 0, 66}},
      {"F9-F12", "\033[20~\033[21~\033[23~\033[24~", {0, 67, 0, 68, 0, 133, 0, 134}},
      {"arrows CSI", "\033[A\033[B\033[C\033[D", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"arrows SS3", "\033OA\033OB\033OC\033OD", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"Home End CSI", "\033[H\033[F", {0, 71, 0, 79}},
      {"Home End SS3", "\033OH\033OF", {0, 71, 0, 79}},
      {"Home Ins Del End PgUp PgDn (tmux, Linux)",
       "\033[1~\033[2~\033[3~\033[4~\033[5~\033[6~",
       {0, 71, 0, 82, 0, 83, 0, 79, 0, 73, 0, 81}},
      {"Shift-Tab", "\033[Z", {0, 15}},
      // rxvt
      {"rxvt F1-F4", "\033[11~\033[12~\033[13~\033[14~", {0, 59, 0, 60, 0, 61, 0, 62}},
      {"rxvt Home End", "\033[7~\033[8~", {0, 71, 0, 79}},
      {"rxvt CTRL-PgUp, CTRL-F1", "\033[5^\033[11^", {0, 132, 0, 94}},
      {"rxvt SHIFT-F2 via $", "\033[12$", {0, 85}},
      {"rxvt CTRL-arrows", "\033Oa\033Ob\033Oc\033Od", {0, 141, 0, 145, 0, 116, 0, 115}},
      {"rxvt SHIFT-arrows are arrows", "\033[a\033[d", {0, 72, 0, 75}},
      // Linux console
      {"Linux F1-F5", "\033[[A\033[[B\033[[C\033[[D\033[[E", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
      {"Linux SHIFT-F1..F8",
       "\033[25~\033[26~\033[28~\033[29~\033[31~\033[32~\033[33~\033[34~",
       {0, 84, 0, 85, 0, 86, 0, 87, 0, 88, 0, 89, 0, 90, 0, 91}},
      // The keypad in application mode.
      {"keypad Enter, 5, +", "\033OM\033Ou\033Ok", {13, '5', '+'}},
  });
}

TEST(KeyDecoder, XtermModifiers) {
  // The second parameter is 1 plus a sum of bits: SHIFT 1, ALT 2, CTRL 4, META 8. So 8 is 1+7, all
  // of the first three, and ALT wins to give 104 for F1; 6 is 1+5, CTRL and SHIFT, and gives
  // CTRL-F1, 94.
  ExpectAll({
      {"SHIFT-F1 F10 F11 F12",
       "\033[1;2P\033[21;2~\033[23;2~\033[24;2~",
       {0, 84, 0, 93, 0, 135, 0, 136}},
      {"CTRL-F1 F5 F11 F12",
       "\033[1;5P\033[15;5~\033[23;5~\033[24;5~",
       {0, 94, 0, 98, 0, 137, 0, 138}},
      {"ALT-F4 F10 F11 F12",
       "\033[1;3S\033[21;3~\033[23;3~\033[24;3~",
       {0, 107, 0, 113, 0, 139, 0, 140}},
      {"old xterm SHIFT-F1 (SS3 2 P)", "\033O2P", {0, 84}},
      {"CTRL cursor keys",
       "\033[1;5D\033[1;5C\033[1;5F\033[6;5~\033[1;5H\033[5;5~\033[1;5A\033[1;5B",
       {0, 115, 0, 116, 0, 117, 0, 118, 0, 119, 0, 132, 0, 141, 0, 145}},
      {"CTRL-Ins CTRL-Del", "\033[2;5~\033[3;5~", {0, 146, 0, 147}},
      {"ALT cursor keys",
       "\033[1;3H\033[1;3A\033[5;3~\033[1;3D\033[1;3C\033[1;3F\033[1;3B\033[6;3~",
       {0, 151, 0, 152, 0, 153, 0, 155, 0, 157, 0, 159, 0, 160, 0, 161}},
      {"ALT-Ins ALT-Del", "\033[2;3~\033[3;3~", {0, 162, 0, 163}},
      {"META counts as ALT", "\033[1;9A", {0, 152}},
      {"ALT before CTRL before SHIFT", "\033[1;8P\033[1;6P", {0, 104, 0, 94}},
      {"SHIFT leaves cursor keys alone", "\033[1;2A\033[3;2~", {0, 72, 0, 83}},
      {"no DOS code: CTRL-Shift-Tab", "\033[1;5Z", {}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  // Dropping has to run up to the final byte and no further, which the '!' checks. A sequence that
  // is broken off loses what came before, but the byte that broke it is handled afresh: after
  // forty semicolons an ESC starts anew, so ESC q is ALT-Q.
  ExpectAll({
      {"unassigned ~ key", "\033[99~!", {'!'}},
      {"unknown CSI final", "\033[1;2X!", {'!'}},
      {"private CSI", "\033[?1;2c!", {'!'}},
      {"bracketed paste marker", "\033[200~!", {'!'}},
      {"unknown SS3", "\033Oz!", {'!'}},
      {"unknown Linux key", "\033[[Z!", {'!'}},
      {"three parameters", "\033[27;5;13~!", {'!'}},
      {"modifier out of range", "\033[1;17A!", {'!'}},
      {"CSI with intermediate byte", "\033[1 q!", {'!'}},
      {"overlong", "\033[" + std::string(40, '1') + ";2~!", {'!'}},
      {"overlong, then Escape",
       "\033[" + std::string(40, ';') +
           "\033"
           "q",
       {0, 16}},
      {"broken off by Enter", "\033[1\r", {13}},
      {"broken off by a UTF-8 character", "\033[1\xc3\xa6", {0x91}},
  });
}

TEST(KeyDecoder, SplitFeedsHoldUntilTheSequenceEnds) {
  for (const std::string seq : {"\033[15;5~", "\033OP", "\033[[A", "\xc3\xa6", "\033[1;3D"}) {
    const Keys whole = Decode(seq);
    KeyDecoder d;
    // Stops one byte short of the end. Every proper prefix must be held without giving a key
    // early: C3 alone could be ALT-C, and ESC O could be ALT-O.
    for (size_t i = 0; i + 1 < seq.size(); ++i) {
      d.Feed(static_cast<uint8_t>(seq[i]));
      EXPECT_TRUE(d.Pending()) << seq << " after " << i + 1 << " bytes";
      EXPECT_FALSE(d.HasKeys()) << seq << " after " << i + 1 << " bytes";
    }
    d.Feed(static_cast<uint8_t>(seq.back()));
    // Timeout() is not called here, so the last byte must complete the key by itself.
    EXPECT_FALSE(d.Pending()) << seq;
    std::deque<uint8_t> out;
    d.TakeKeys(out);
    EXPECT_EQ(Keys(out.begin(), out.end()), whole) << seq;
  }
}

TEST(KeyDecoder, TimeoutSettlesOnlyWhatIsHeld) {
  KeyDecoder d;
  d.Feed("a\033");
  std::deque<uint8_t> out;
  d.TakeKeys(out);
  EXPECT_EQ(out, (std::deque<uint8_t>{'a'}));  // the Escape waits for the delay
  EXPECT_TRUE(d.Pending());
  d.Timeout();
  EXPECT_FALSE(d.Pending());
  d.Timeout();  // nothing held: nothing more
  // `out` still holds the 'a' taken earlier, as TakeKeys appends. A single 'a' in the result shows
  // that the decoder forgot it when it was first taken.
  d.TakeKeys(out);
  EXPECT_EQ(out, (std::deque<uint8_t>{'a', 27}));
}

TEST(KeyDecoder, TerminfoSequencesAreMergedIn) {
  KeyDecoder d;
  // Without this entry the sequence is unknown and would be dropped whole.
  EXPECT_TRUE(d.AddSequence("\033[99~", 63));
  EXPECT_TRUE(d.AddSequence("\033[11~", 133));  // overrides the built-in F1
  EXPECT_TRUE(d.AddSequence("\033[[F", 64));
  // In turn: ESC with neither '[' nor 'O', no final byte, a control byte inside, no ESC, a byte
  // after the final one, and nothing at all.
  for (const char* bad : {"\033q", "\033[1", "\033[1\r", "OP", "\033OPQ", ""})
    EXPECT_FALSE(d.AddSequence(bad, 59)) << bad;
  d.Feed("\033[99~\033[11~\033[[F\033[12~");
  d.Timeout();
  std::deque<uint8_t> out;
  d.TakeKeys(out);
  // The closing 0, 60 is the built-in F2, which shows that added entries override single sequences
  // and leave the rest of the table in force.
  EXPECT_EQ(out, (std::deque<uint8_t>{0, 63, 0, 133, 0, 64, 0, 60}));
}

}  // namespace
}  // namespace vimo
