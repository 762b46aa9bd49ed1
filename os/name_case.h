// File names regardless of the case of their letters.
//
// Names are code page 865 bytes. The letters that have two cases there, the
// ASCII ones and æ/Æ, ø/Ø, å/Å, ä/Ä, ö/Ö, ü/Ü, é/É, ç/Ç, ñ/Ñ, fold to their
// capitals, as names were stored on the disks the card files come from;
// every other byte stands for itself (the Greek σ/Σ and φ/Φ of the code page
// are symbols there, and were never upper-cased in names).
#ifndef VIMO_OS_NAME_CASE_H_
#define VIMO_OS_NAME_CASE_H_

#include <string>
#include <string_view>

namespace vimo {

// `name` with every letter in its capital form.
std::string FoldNameCase(std::string_view name);

// Whether the two names are equal regardless of the case of their letters.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vimo

#endif  // VIMO_OS_NAME_CASE_H_
