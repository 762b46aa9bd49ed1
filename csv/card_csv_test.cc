/*
 * Checks the CSV code in both directions: tables of cards with the exact row each must give,
 * tables of rows with the exact refusal, and round trips that export cards and import them again.
 * Card builds a record, Export and ExportForSpreadsheet write whole texts, and ReadCardsCsv reads
 * them, in part through Refusals. Whole cards are compared as raw bytes through Bytes, so a round
 * trip must restore the unused bytes of a text as well as the visible ones.
 */
#include "csv/card_csv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "csv/csv_text.h"
#include "os/byte_stream.h"
#include "os/cp865.h"
#include "records/design_record.h"

namespace vimo {
namespace {

// A card with texts given as code page 865 bytes; unused bytes are zero.
CardRecord Card(std::string_view name, std::string_view field2, std::string_view field3,
                int16_t number) {
  // Zeroed first, because Bytes compares the unused part of each text too.
  CardRecord card{};
  card.Name = name;
  card.Field2 = field2;
  card.Field3 = field3;
  card.Number = number;
  return card;
}

// Counts on a CardRecord being exactly kCardSize bytes in memory, with no padding after it.
std::string Bytes(const std::vector<CardRecord>& cards) {
  return {reinterpret_cast<const char*>(cards.data()), cards.size() * kCardSize};
}

std::string Export(const std::vector<CardRecord>& cards, char separator = ',') {
  std::string out;
  AppendCsvHeader(DefaultCardLabels(), out, {separator});
  for (const CardRecord& card : cards) AppendCardRow(card, out, {separator});
  return out;
}

// As "export --excel" writes them.
std::string ExportForSpreadsheet(const std::vector<CardRecord>& cards,
                                 const CardLabels& labels = DefaultCardLabels()) {
  // The mark has to be written here, since AppendCsvHeader does not write it; without it an import
  // would leave the formulas standing as texts.
  std::string out = "\xEF\xBB\xBF";
  AppendCsvHeader(labels, out, kSpreadsheetCsv);
  for (const CardRecord& card : cards) AppendCardRow(card, out, kSpreadsheetCsv);
  return out;
}

// A control byte in a text is written as its glyph, so bytes 13 and 10 give ♪◙ instead of ending
// the row, and need no quotes. Byte 0 becomes a blank, and it is that blank at the start that
// brings the quotes in its case.
TEST(CardCsv, RowsShowTheTextsAsTheScreenDoes) {
  const struct {
    const char* what;
    CardRecord card;
    std::string row;
  } cases[] = {
      {"plain", Card("Hansen", "Storegade 1", "Århus"_cp, 42), "Hansen,Storegade 1,Århus,42\r\n"},
      {"Danish letters", Card("æøåÆØÅ"_cp, "", "", -1), "æøåÆØÅ,,,-1\r\n"},
      {"a comma and a quote are quoted", Card("Hansen, Jens", "5\" disk", "x", 0),
       "\"Hansen, Jens\",\"5\"\" disk\",x,0\r\n"},
      {"blanks at the ends are quoted", Card(" a", "b ", " ", 7), "\" a\",\"b \",\" \",7\r\n"},
      {"line-end bytes show as their glyphs", Card("a\r\nb", "\x01\x7F", "\x1B", 1),
       "a♪◙b,☺⌂,←,1\r\n"},
      {"byte 0 shows as a blank", Card(std::string_view("\0a", 2), "", "", 1), "\" a\",,,1\r\n"},
      {"byte 255 is a no-break space", Card("\xFF", "", "", 1), "\u00A0,,,1\r\n"},
      {"the number's range", Card("", "", "", -32768), ",,,-32768\r\n"},
      {"the number's range", Card("", "", "", 32767), ",,,32767\r\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCardRow(c.card, out);
    EXPECT_EQ(out, c.row) << c.what;
  }
}

// Two layers of quoting can meet here. The text =a;b becomes the formula ="=a;b"; because that
// holds the separator, the whole field is quoted and its quotes doubled, giving "=""=a;b""". The
// text -"x" has its quotes doubled inside the formula only. The text a,b stays bare, as the comma
// is not the separator, and the number -2 is not made a formula.
TEST(CardCsv, ForASpreadsheetTextsThatWouldBeFormulasGiveTheirText) {
  const struct {
    CardRecord card;
    std::string row;
  } cases[] = {
      {Card("=SUM(A1)", "-2", "+45 12 34 56", -2),
       "=\"=SUM(A1)\";=\"-2\";=\"+45 12 34 56\";-2\r\n"},
      {Card("@home", "=1+1", "0800", 0), "=\"@home\";=\"=1+1\";0800;0\r\n"},
      {Card("=a;b", "-\"x\"", "a,b", 1), "\"=\"\"=a;b\"\"\";=\"-\"\"x\"\"\";a,b;1\r\n"},
      // Bytes 9 and 13 show as glyphs, never a tab or a line end; byte 0
      // is a blank, which keeps a formula a text.
      {Card("\t=1", "\r=1", std::string_view("\0=1", 3), 3), "○=1;♪=1;\" =1\";3\r\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCardRow(c.card, out, kSpreadsheetCsv);
    EXPECT_EQ(out, c.row);
  }
  std::string header;
  AppendCsvHeader({"=Navn", "Gade, nr.", "-a,b", "Tlf"}, header, kSpreadsheetCsv);
  EXPECT_EQ(header, "=\"=Navn\";\"Gade, nr.\";\"=\"\"-a,b\"\"\";Tlf\r\n");
}

TEST(CardCsv, ALengthByteAbove30ShowsThirtyCharacters) {
  CardRecord card = Card(std::string(30, 'x'), "", "", 0);
  // The length byte is set directly, past the capacity. The row must still stop at 30 characters
  // and not run on into the bytes that follow.
  card.Name.Length = 200;
  std::string out;
  AppendCardRow(card, out);
  EXPECT_EQ(out, std::string(30, 'x') + ",,,0\r\n");
}

TEST(CardCsv, HeaderIsTheLastRecordOfDesign002OrTheDefaults) {
  const auto design = [](std::string_view name, std::string_view number) {
    DesignRecord d{};
    d.NameLabel = name;
    d.Field2Label = "Adresse"_cp;
    d.Field3Label = "By, sted"_cp;
    d.NumberLabel = number;
    return std::string(reinterpret_cast<const char*>(&d), sizeof d);
  };
  const auto header = [](std::string_view design_file) {
    std::string out;
    AppendCsvHeader(LabelsFromDesignFile(design_file), out);
    return out;
  };
  EXPECT_EQ(header(""), "Navn,Felt2,Felt3,Nummer\r\n");
  EXPECT_EQ(header(std::string(100, 'x')), "Navn,Felt2,Felt3,Nummer\r\n");
  EXPECT_EQ(header(design("Fornavn"_cp, "Tlf"_cp)), "Fornavn,Adresse,\"By, sted\",Tlf\r\n");
  // Two whole records and three bytes over: the remainder is dropped, and the second record, not
  // the first, gives the labels.
  EXPECT_EQ(header(design("Gammel"_cp, "Tlf"_cp) + design("Kunde"_cp, "Årstal"_cp) + "cut"),
            "Kunde,Adresse,\"By, sted\",Årstal\r\n");
}

// For letters such as "å", which take two bytes in UTF-8 and so cannot be repeated as a single
// char.
std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kNotUtf8 =
    "ugyldig UTF-8 (er filen i en anden tegnkodning, så angiv den med --encoding, fx "
    "--encoding=latin1)";

// The bad-row lines of importing `rows` after the default header.
std::vector<std::string> Refusals(const std::string& rows) {
  return ReadCardsCsv("Navn,Felt2,Felt3,Nummer\n" + rows, DefaultCardLabels(), true).bad_rows;
}

// A row gives one message, for its first problem: in a,€,c,x the number is bad too, but only
// column 2 is named. "ø" and 30 times "å" are 62 bytes yet count as 31 characters. A trailing
// comma makes an empty fifth column. A quote never closed swallows the rest of the text, so the
// row after it is not read by itself and gives no message.
TEST(CardCsv, ImportRefusesEachBadRowNamingRowAndColumn) {
  const std::string thirty(30, 'x');
  const struct {
    const char* what;
    std::string row;
    std::string refusal;  // empty: the row is good
  } cases[] = {
      {"good", "a,b,c,1", ""},
      {"30 characters", thirty + "," + "æøåÆØÅ☺♪◙⌂" + ",c,1", ""},
      {"31 characters", "a,b," + thirty + "y,1",
       "række 2, kolonne 3 (Felt3): teksten har 31 tegn, et felt på kortet rummer højst 30"},
      {"31 Danish letters", "ø" + Repeat("å", 30) + ",b,c,1",
       "række 2, kolonne 1 (Navn): teksten har 31 tegn, et felt på kortet rummer højst 30"},
      {"three columns", "a,b,1", "række 2: 3 kolonner, der skal være 4 (skilletegn: komma)"},
      {"five columns", "a,b,c,1,", "række 2: 5 kolonner, der skal være 4 (skilletegn: komma)"},
      {"one column", "abc", "række 2: 1 kolonne, der skal være 4 (skilletegn: komma)"},
      {"a character code page 865 lacks", "a,Pris €,c,1",
       "række 2, kolonne 2 (Felt2): tegnet '€' (U+20AC) findes ikke i tegntabel 865"},
      {"a line break in a quoted text", "\"to\nlinjer\",b,c,1",
       "række 2, kolonne 1 (Navn): linjeskift (U+000A) findes ikke i tegntabel 865"},
      {"a control character", "a,b,c\x01,1",
       "række 2, kolonne 3 (Felt3): styretegnet U+0001 findes ikke i tegntabel 865"},
      {"malformed UTF-8", "a,\xC3(,c,1", "række 2, kolonne 2 (Felt2): " + kNotUtf8},
      {"overlong UTF-8", "a,\xC1\x81,c,1", "række 2, kolonne 2 (Felt2): " + kNotUtf8},
      {"a number with letters", "a,b,c,12a",
       "række 2, kolonne 4 (Nummer): '12a' er ikke et helt tal fra -32768 til 32767"},
      {"an empty number", "a,b,c,",
       "række 2, kolonne 4 (Nummer): '' er ikke et helt tal fra -32768 til 32767"},
      {"a fraction", "a,b,c,1.5",
       "række 2, kolonne 4 (Nummer): '1.5' er ikke et helt tal fra -32768 til 32767"},
      {"above the range", "a,b,c,32768",
       "række 2, kolonne 4 (Nummer): '32768' er ikke et helt tal fra -32768 til 32767"},
      {"below the range", "a,b,c,-32769",
       "række 2, kolonne 4 (Nummer): '-32769' er ikke et helt tal fra -32768 til 32767"},
      {"the ends of the range", "a,b,c,-32768\na,b,c,32767", ""},
      {"blanks around a number", "a,b,c, 7 ", ""},
      {"hexadecimal as on the card screens", "a,b,c,$7FFF", ""},
      {"the first problem of a row", "a,€,c,x",
       "række 2, kolonne 2 (Felt2): tegnet '€' (U+20AC) findes ikke i tegntabel 865"},
      {"the row and the line it begins on", "\"a\nb\",c,d,1\nx,y,z,w",
       "række 2, kolonne 1 (Navn): linjeskift (U+000A) findes ikke i tegntabel 865\n"
       "række 3 (linje 4), kolonne 4 (Nummer): 'w' er ikke et helt tal fra -32768 til 32767"},
      {"a quote never closed", "a,\"b,c,1\nd,e,f,2",
       "række 2: citationstegnet i kolonne 2 lukkes aldrig"},
  };
  for (const auto& c : cases) {
    std::string all;
    for (const std::string& line : Refusals(c.row)) all += (all.empty() ? "" : "\n") + line;
    EXPECT_EQ(all, c.refusal) << c.what;
  }
}

TEST(CardCsv, HeaderIsSkippedOnlyWhenThereIsOne) {
  const std::string csv = "Hansen,b,c,1\r\nJensen,e,f,2\r\n";
  EXPECT_EQ(ReadCardsCsv(csv, DefaultCardLabels(), true).cards.size(), 1u);
  EXPECT_EQ(ReadCardsCsv(csv, DefaultCardLabels(), false).cards.size(), 2u);
  EXPECT_EQ(ReadCardsCsv("Navn,Tlf\na,b,c,1\n", DefaultCardLabels(), true).bad_rows,
            std::vector<std::string>{"række 1: 2 kolonner, der skal være 4 (hverken komma, "
                                     "semikolon eller tabulator deler den i 4; angiv "
                                     "skilletegnet med --separator)"});
  // A header that ends in a number, as a card does, is told about.
  EXPECT_TRUE(ReadCardsCsv(csv, DefaultCardLabels(), true).header_looks_like_a_card);
  EXPECT_FALSE(ReadCardsCsv("Navn,Felt2,Felt3,Nummer\r\n" + csv, DefaultCardLabels(), true)
                   .header_looks_like_a_card);
}

// In the last case the separator is given as a comma and not looked for, so row 1 is a single
// column and the message names the comma instead of suggesting --separator. Row 1 is refused
// although a header is expected, because the columns are counted first.
TEST(CardCsv, MessagesNameTheSeparator) {
  const struct {
    std::string csv;
    char separator;
    std::vector<std::string> refusals;
  } cases[] = {
      {"h;h;h;h\na;b;1\n", 0, {"række 2: 3 kolonner, der skal være 4 (skilletegn: semikolon)"}},
      {"h\th\th\th\na,b,c,1\n", 0, {"række 2: 1 kolonne, der skal være 4 (skilletegn: tabulator)"}},
      {"h;h;h;h\na;b;c;1\n",
       ',',
       {"række 1: 1 kolonne, der skal være 4 (skilletegn: komma)",
        "række 2: 1 kolonne, der skal være 4 (skilletegn: komma)"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadCardsCsv(c.csv, DefaultCardLabels(), true, c.separator).bad_rows, c.refusals)
        << c.csv;
}

TEST(CardCsv, TheHeaderRuleHoldsForEverySeparator) {
  for (const char separator : kCsvSeparators) {
    std::string csv;
    AppendCsvHeader(DefaultCardLabels(), csv, {separator});
    AppendCardRow(Card("a", "b", "c", 1), csv, {separator});
    EXPECT_EQ(ReadCardsCsv(csv, DefaultCardLabels(), true).cards.size(), 1u);
    // Read without a header, the label row passes with its three texts and fails only at "Nummer"
    // in the number column.
    const CsvImport no_header = ReadCardsCsv(csv, DefaultCardLabels(), false);
    EXPECT_EQ(no_header.cards.size(), 1u);
    ASSERT_EQ(no_header.bad_rows.size(), 1u);
    EXPECT_EQ(no_header.bad_rows[0],
              "række 1, kolonne 4 (Nummer): 'Nummer' er ikke et helt tal fra -32768 til 32767");
  }
}

TEST(CardCsv, AByteTheConversionCouldNotReadIsNamedWithItsCharacterSet) {
  StringInput input("h,h,h,h\na,b\xFF,c,1\n");
  CardCsvFormat format;
  format.encoding = "cp1252";
  // A variable, not a temporary passed to the constructor, because the reader keeps a reference to
  // it.
  const CardLabels labels = DefaultCardLabels();
  CardCsvReader reader(input, labels, format);
  CardRecord card;
  std::string message;
  EXPECT_EQ(reader.Next(card, message), CardCsvReader::Status::kBad);
  EXPECT_EQ(message, "række 2, kolonne 2 (Felt2): ugyldigt tegn i tegnkodningen cp1252");
  // The bad row was used up, so the next read finds the end and not the same row again.
  EXPECT_EQ(reader.Next(card, message), CardCsvReader::Status::kEnd);
}

TEST(CardCsv, GoodRowsAreKeptBesideBadOnes) {
  // The row "bad" has one column and is passed over; the cards on both sides of it keep their
  // order.
  const CsvImport got =
      ReadCardsCsv("h,h,h,h\na,b,c,1\nbad\nd,e,f,-2\n", DefaultCardLabels(), true);
  EXPECT_EQ(Bytes(got.cards), Bytes({Card("a", "b", "c", 1), Card("d", "e", "f", -2)}));
  EXPECT_EQ(got.bad_rows.size(), 1u);
}

// Export, then import with the separator found from the header row.
void ExpectRoundTrip(const std::vector<CardRecord>& cards, std::string_view separators = ",") {
  for (const char separator : separators) {
    const CsvImport back = ReadCardsCsv(Export(cards, separator), DefaultCardLabels(), true);
    // front() is evaluated only when the expectation fails, that is, when there is a bad row.
    EXPECT_TRUE(back.bad_rows.empty()) << back.bad_rows.front();
    // A failure returns from this helper alone: the separators after it are not tried, but the
    // calling test goes on.
    ASSERT_EQ(back.cards.size(), cards.size());
    EXPECT_TRUE(Bytes(back.cards) == Bytes(cards)) << SeparatorName(separator);
  }
}

// Export for a spreadsheet, then import, finding the separator.
void ExpectSpreadsheetRoundTrip(const std::vector<CardRecord>& cards,
                                const CardLabels& labels = DefaultCardLabels()) {
  const CsvImport back = ReadCardsCsv(ExportForSpreadsheet(cards, labels), labels, true);
  EXPECT_TRUE(back.bad_rows.empty()) << back.bad_rows.front();
  ASSERT_EQ(back.cards.size(), cards.size());
  EXPECT_TRUE(Bytes(back.cards) == Bytes(cards));
}

// A formula is unpacked only when it is one the export would write, after a byte-order mark and
// with semicolons. ="0800" stays as it stands, because 0800 would have been written bare. In the
// quoted case the CSV quoting comes off first, leaving ="=a;""b", and the formula then gives
// =a;"b. The limit of 30 applies to the unpacked text: = and 30 times x make 31.
TEST(CardCsv, ImportTakesTheFormulasBackOnlyFromASpreadsheetExport) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string csv;
    std::string name;  // the first card's, or the refusal
    bool header = true;
  } cases[] = {
      {"a formula for a text", bom + "h;h;h;h\r\n=\"=SUM(A1)\";b;c;1\r\n", "=SUM(A1)"},
      {"quoted, and its quotes", bom + "h;h;h;h\r\n\"=\"\"=a;\"\"\"\"b\"\"\";b;c;1\r\n", "=a;\"b"},
      {"no header", bom + "=\"-2\";b;c;1\r\n", "-2", false},
      {"a text that needs no formula", bom + "h;h;h;h\r\n=\"0800\";b;c;1\r\n", "=\"0800\""},
      {"a quote not doubled", bom + "h;h;h;h\r\n=\"=a\"b\";b;c;1\r\n", "=\"=a\"b\""},
      {"no byte-order mark", "h;h;h;h\r\n=\"=SUM(A1)\";b;c;1\r\n", "=\"=SUM(A1)\""},
      {"commas", bom + "h,h,h,h\r\n\"=\"\"=x\"\"\",b,c,1\r\n", "=\"=x\""},
      {"over 30 characters", bom + "h;h;h;h\r\n=\"=" + std::string(30, 'x') + "\";b;c;1\r\n",
       "række 2, kolonne 1 (Navn): teksten har 31 tegn, et felt på kortet rummer højst 30"},
      {"not in the number column", bom + "h;h;h;h\r\na;b;c;=\"-2\"\r\n",
       "række 2, kolonne 4 (Nummer): '=\"-2\"' er ikke et helt tal fra -32768 til 32767"},
  };
  for (const auto& c : cases) {
    const CsvImport got = ReadCardsCsv(c.csv, DefaultCardLabels(), c.header);
    if (!got.bad_rows.empty()) {
      EXPECT_EQ(got.bad_rows[0], c.name) << c.what;
    } else {
      ASSERT_EQ(got.cards.size(), 1u) << c.what;
      EXPECT_EQ(got.cards[0].Name.View(), c.name) << c.what;
    }
  }
}

// The separator is found from the header, so commas in labels could mislead: unquoted,
// A,B;C,D;E,F;G also splits into four columns at its commas. The second set joins this with labels
// that become formulas.
TEST(CardCsv, ASpreadsheetExportFindsItsSeparatorWhateverTheLabels) {
  ExpectSpreadsheetRoundTrip({Card("a,b", "c,d", "e,f", 1)}, {"A,B", "C,D", "E,F", "G"});
  ExpectSpreadsheetRoundTrip({Card("a", "b", "c", 1)}, {"=A,B", "-C,D", "+E,F", "@G"});
}

TEST(CardCsv, RoundTripGivesTheSameBytes) {
  std::string glyphs;  // every byte but 0, which shows as a blank
  for (int b = 1; b < 256; ++b) glyphs += static_cast<char>(b);
  // Besides quotes, separators and blanks, the cards hold texts that already look like written
  // formulas, ="=x" and ="0800"; they must come back as those texts and not be unpacked one step
  // too far.
  std::vector<CardRecord> cards = {
      Card("Ærø Øster-Åby"_cp, "Æbleø, Søndergade 1"_cp, "\"Den gamle\" købmand"_cp, 42),
      Card("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"_cp, "⌂", "a\r\nb\r\n", -32768),
      Card(" blank foran", "blank bagved ", "  ", 32767),
      Card("\"", ",", "\",\"", 0),
      Card("=SUM(A1)", "-2", "+45 12 34 56", -2),
      Card("@home", "=\"=x\"", "=\"0800\"", 1),
      Card("=a;b", "-\"", "=", 2),
      Card(std::string(30, 'x'), "", "", -1),
      Card("", "", "", 0),
  };
  // The 255 bytes in steps of 30 give nine cards, the last with a name of 15 bytes, so each byte
  // stands in a name once. If two of them shared a character, one would come back as the other and
  // the comparison would fail.
  for (size_t i = 0; i < glyphs.size(); i += 30)
    cards.push_back(Card(glyphs.substr(i, 30), glyphs.substr(i, 7), glyphs.substr(i + 7, 1), 1));
  ExpectRoundTrip(cards, std::string_view(kCsvSeparators, std::size(kCsvSeparators)));
  ExpectSpreadsheetRoundTrip(cards);
}

TEST(CardCsv, RoundTripOfAHundredThousandCards) {
  std::mt19937 random(865);
  // Bytes start at 1, since a 0 would come back as the blank it shows as.
  std::uniform_int_distribution<int> length(0, 30), byte(1, 255), number(-32768, 32767);
  std::vector<CardRecord> cards(100000);
  for (CardRecord& card : cards) {
    for (CountedString<30>* text : {&card.Name, &card.Field2, &card.Field3}) {
      std::string bytes(length(random), '\0');
      for (char& b : bytes) b = static_cast<char>(byte(random));
      text->Assign(bytes);
    }
    card.Number = static_cast<int16_t>(number(random));
  }
  ExpectRoundTrip(cards);
  ExpectSpreadsheetRoundTrip(cards);
}

// Holds TextToCardField against UnicodeToCp865: the two must agree both on which characters have a
// byte and on the byte. Printable ASCII takes the short path past the table, so both paths are
// covered.
TEST(CardCsv, EveryCharacterTakesTheByteTheScreenTypesForIt) {
  for (char32_t c = 0; c < 0x10000; ++c) {
    // Surrogates are no characters and have no valid UTF-8 form.
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string utf8;
    AppendUtf8(c, utf8);
    CountedString<30> field{};
    std::string error;
    TextToCardField(utf8, field, error);
    const std::optional<uint8_t> expected = UnicodeToCp865(c);
    ASSERT_EQ(error.empty(), expected.has_value()) << static_cast<unsigned>(c);
    if (expected) {
      EXPECT_EQ(field.View(), std::string(1, static_cast<char>(*expected)));
    }
  }
}

}  // namespace
}  // namespace vimo
