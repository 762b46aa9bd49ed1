// Notices on row 24: a line shown over the bottom row of the screen without
// changing the screen itself. The picture the program drew stays as it is;
// each time the console shows the screen, the notice is shown over it, until
// it is taken down or, for one that lasts until the next key, until a key is
// read. One notice at a time: a new one replaces the one before.
//
// The waits for another program's lock, for the printer, and the program's
// word on a card file it cannot keep as it should, all speak through it.
#ifndef VIMO_CONSOLE_ROW_NOTICE_H_
#define VIMO_CONSOLE_ROW_NOTICE_H_

#include <optional>
#include <string>
#include <string_view>

namespace vimo {

enum class NoticeLasts { kUntilTakenDown, kUntilNextKey };

struct NoticeColours {
  int text = 7, background = 0;
};

// The row of the program's notices; the printer's wait is told on the
// bottom row, below the listing's own last line.
inline constexpr int kNoticeRow = 24;

// The notice in force, kept with the console.
struct RowNotice {
  std::string text;  // code page 865
  NoticeLasts lasts = NoticeLasts::kUntilTakenDown;
  // None: the colours row 24 has at column 2 when it is shown.
  std::optional<NoticeColours> colours;
  int row = kNoticeRow;
};

// Posts `text` (code page 865, at most 79 characters) from column 2 of
// `row`, the rest of the row blank.
void PostNotice(std::string_view text, NoticeLasts lasts = NoticeLasts::kUntilTakenDown,
                std::optional<NoticeColours> colours = std::nullopt, int row = kNoticeRow);
void TakeDownNotice();
bool NoticePosted();
// Draws the notice into the screen itself, where it stays as any drawn text
// does, and takes it down: for a last picture that must keep it.
void KeepNotice();
// Shows the screen, with the notice over it when one is posted. Every wait
// of the console shows the screen so.
void PresentScreen();

// Takes down the notice it posted when the scope ends, however it ends.
class ScopedNotice {
 public:
  ScopedNotice() = default;
  ~ScopedNotice() {
    if (posted_) TakeDownNotice();
  }
  ScopedNotice(const ScopedNotice&) = delete;
  ScopedNotice& operator=(const ScopedNotice&) = delete;

  void Post(std::string_view text, std::optional<NoticeColours> colours = std::nullopt,
            int row = kNoticeRow) {
    PostNotice(text, NoticeLasts::kUntilTakenDown, colours, row);
    posted_ = true;
  }
  void TakeDown() {
    if (posted_) TakeDownNotice();
    posted_ = false;
  }
  // The notice goes into the screen (KeepNotice), as the last picture.
  void Keep() {
    if (posted_) KeepNotice();
    posted_ = false;
  }
  bool posted() const { return posted_; }

 private:
  bool posted_ = false;
};

}  // namespace vimo

#endif  // VIMO_CONSOLE_ROW_NOTICE_H_
