// Whole screens as pictures, for tests that compare every cell's character
// with a literal picture, so that a stray character anywhere fails.
//
// A picture is 25 lines, each ended by a line end and the first also
// begun by one (so a raw string literal can start on its own line): the
// screen's rows as UTF-8, each without its trailing blanks. Colours are not
// part of it.
#ifndef VIMO_TESTING_SCREEN_PICTURE_H_
#define VIMO_TESTING_SCREEN_PICTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/screen.h"

namespace vimo {

std::string ScreenPicture(const ScreenModel& screen);

// Whether `screen` shows `picture`. A picture that is not 25 lines of at most
// 80 characters without trailing blanks fails as well, so that it cannot
// hide a row. The failure names each row that differs and gives the picture
// the screen shows.
::testing::AssertionResult ScreenIs(const ScreenModel& screen, std::string_view picture);

}  // namespace vimo

#endif  // VIMO_TESTING_SCREEN_PICTURE_H_
