#include "query/extract.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "cards/card_file.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "console/line_input.h"
#include "design/card_form.h"
#include "design/labels.h"
#include "os/cp865.h"
#include "records/card_record.h"
#include "state/program_state.h"
#include "state/screen_helpers.h"

namespace vimo {
namespace {

constexpr int kFirstListRow = 6;
constexpr int kCardsPerPage = 12;  // rows 6 to 17

void ClearRowFrom(int column, int row) {
  MoveCursor(column, row);
  ClearToRowEnd();
}

// Around the three choices the labels give; the cursor ends after the last.
constexpr PlacedText kMenuTexts[] = {
    {2, 2, "UDTAG DELE AF KARTOTEK"_cp},
    {5, 6, "Indtast kriterier for udtagelse af delmængde: "_cp},
    {5, 14, "4 - Slut <esc>"_cp},
    {5, 16, "Indtast valg: "_cp},
};

void ShowMenu() {
  ClearWindow();
  ShowExtractChoices();
  MoveCursor(1, 3);
  DrawRule();
  WritePlaced(kMenuTexts);
}

CountedString<30> ReadSearchText(const CardFormField& field) {
  MoveCursor(field.criterion_input_column, field.criterion_row);
  CountedString<30> text{};
  text = ReadLine(kSearchCapacity);
  return text;
}

// A bound typed at `column` of the Number's criterion row. What is not a
// number is blanked and read again, from the rest of the same line while it
// lasts.
double ReadBound(int column) {
  const int row = kNumberForm.criterion_row;
  for (;;) {
    MoveCursor(column, row);
    BlankField();
    MoveCursor(column, row);
    if (const std::optional<double> value = ReadReal()) {
      FinishLine();
      return *value;
    }
  }
}

// One choice of the menu, on the open card file: the criterion asked for,
// and the matching cards listed.
void RunChoice(const CardFormField& chosen) {
  // Of the three prompts only the chosen criterion's stays.
  ShowCriteriaPrompts();
  for (const CardFormField* other : kCriteria)
    if (other != &chosen) ClearRowFrom(other->criterion_prompt_column, other->criterion_row);
  ShowExtractFrame();
  if (&chosen == &kField3Form) {
    ExtractByField3(ReadSearchText(chosen));
  } else if (&chosen == &kField2Form) {
    ExtractByField2(ReadSearchText(chosen));
  } else {
    const double low = ReadBound(chosen.criterion_input_column);
    const double high = ReadBound(kHighBoundColumn);
    ExtractByNumber(low, high);
  }
}

// The listing the three criteria share: the frame, `criterion` writing its
// line at (45, 2), then every card that `matches` accepts, twelve a page.
template <typename Criterion, typename Matches>
void ListMatchingCards(Criterion criterion, Matches matches) {
  ClearWindow();
  ShowExtractTitle();
  ShowListHeader();
  MoveCursor(1, 3);
  DrawRule();
  MoveCursor(1, 23);
  DrawRule();
  MoveCursor(45, 2);
  criterion();
  // A long file takes a while to scan: the frame is seen meanwhile, not the
  // screen before it.
  ShowScreen();

  int row = kFirstListRow;
  int on_page = 0;
  // The cards are looked at where they lie in the file's read-ahead, a
  // field at a time; only a match is copied. A short tail after the last
  // whole card is not a card.
  CardRecord& card = State.CurrentCard;
  RecordFile& file = State.CardFile;
  const char* records = nullptr;
  for (size_t n; (n = file.PeekRecords(&records)) > 0;) {
    for (const char* record = records; record != records + n * kCardSize; record += kCardSize) {
      if (!matches(record)) continue;
      std::memcpy(&card, record, kCardSize);
      // Each value starts at its column; a long one runs on until the next
      // value overwrites it.
      for (const CardFormField& field : kCardForm) {
        MoveCursor(field.extract_column, row);
        if (field.text) {
          WriteGlyphs(FieldText(card, field));
        } else {
          WriteNumber(static_cast<int16_t>(card.Number));
        }
      }
      ++row;
      if (++on_page == kCardsPerPage) {
        WriteAt(4, 23, "[ Videre...tryk på en tast ]"_cp);
        GetKey();
        on_page = 0;
        for (int r = 5; r <= 22; ++r) ClearRowFrom(1, r);
        ShowScreen();  // the page emptied while the scan goes on
        row = kFirstListRow;
      }
    }
    // Every card passes through the working card, which keeps the last.
    std::memcpy(&card, records + (n - 1) * kCardSize, kCardSize);
    file.SkipRecords(n);
  }
  WriteAt(4, 23, "[ Slut.....tryk på en tast ]"_cp);
  Beep();
  GetKey();
}

void WriteSearchLine(std::string_view search) {
  Write("Søgenavn: "_cp);
  Write(search);
}

// The cards whose text field at `field_offset` is exactly `search`.
void ExtractByField(std::string_view search, size_t field_offset) {
  ListMatchingCards([&] { WriteSearchLine(search); },
                    [&](const char* card) { return CardText(card, field_offset) == search; });
}

}  // namespace

void ExtractMenu() {
  for (;;) {
    ShowMenu();
    const uint8_t key = UpcaseKey(GetKey());
    if (key == '4' || key == kKeyEscape) return;
    if (key >= '1' && key <= '3') RunCardFileCommand([key] { RunChoice(*kCriteria[key - '1']); });
  }
}

void ShowExtractTitle() { WriteAt(2, 2, "UDTAG DELMÆNGDE AF KARTOTEK"_cp); }

void ShowExtractFrame() {
  ShowExtractTitle();
  MoveCursor(1, 3);
  DrawRule();
  MoveCursor(1, 22);
  DrawRule();
}

void ExtractByField3(CountedString<30> search) {
  ExtractByField(search, offsetof(CardRecord, Field3));
}

void ExtractByField2(CountedString<30> search) {
  ExtractByField(search, offsetof(CardRecord, Field2));
}

void ExtractByNumber(double low, double high) {
  ListMatchingCards(
      [&] {
        Write("fra "_cp);
        WriteReal(low, 0, 0);
        Write(" til "_cp);
        WriteReal(high, 0, 0);
      },
      [&](const char* card) {
        const double number = CardNumber(card);
        return low <= number && number <= high;
      });
}

}  // namespace vimo
