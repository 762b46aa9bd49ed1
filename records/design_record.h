// The one record type of the three design files: 256 bytes, sixteen fields.
// Each file gives meaning to its own group of fields and ignores the rest.
#ifndef VIMO_RECORDS_DESIGN_RECORD_H_
#define VIMO_RECORDS_DESIGN_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "records/counted_string.h"

namespace vimo {

struct DesignRecord {
  CountedString<20> MenuTitle;    // design.001
  CountedString<10> NameLabel;    // design.002
  CountedString<20> ItemText1;    // design.001
  CountedString<10> Field2Label;  // design.002
  CountedString<20> ItemText2;    // design.001
  CountedString<10> Field3Label;  // design.002
  CountedString<20> ItemText3;    // design.001
  CountedString<10> NumberLabel;  // design.002
  CountedString<20> ItemText4;    // design.001
  CountedString<20> ItemText5;    // design.001
  uint8_t BackgroundColour;       // design.003
  CountedString<20> ItemText6;    // design.001
  uint8_t TextColour;             // design.003
  CountedString<20> ItemText7;    // design.001
  CountedString<20> ItemText8;    // design.001
  CountedString<20> Heading;      // design.001
};

inline constexpr int kDesignRecordSize = 256;
static_assert(sizeof(DesignRecord) == kDesignRecordSize);
static_assert(offsetof(DesignRecord, MenuTitle) == 0);
static_assert(offsetof(DesignRecord, NameLabel) == 21);
static_assert(offsetof(DesignRecord, ItemText1) == 32);
static_assert(offsetof(DesignRecord, Field2Label) == 53);
static_assert(offsetof(DesignRecord, ItemText2) == 64);
static_assert(offsetof(DesignRecord, Field3Label) == 85);
static_assert(offsetof(DesignRecord, ItemText3) == 96);
static_assert(offsetof(DesignRecord, NumberLabel) == 117);
static_assert(offsetof(DesignRecord, ItemText4) == 128);
static_assert(offsetof(DesignRecord, ItemText5) == 149);
static_assert(offsetof(DesignRecord, BackgroundColour) == 170);
static_assert(offsetof(DesignRecord, ItemText6) == 171);
static_assert(offsetof(DesignRecord, TextColour) == 192);
static_assert(offsetof(DesignRecord, ItemText7) == 193);
static_assert(offsetof(DesignRecord, ItemText8) == 214);
static_assert(offsetof(DesignRecord, Heading) == 235);

}  // namespace vimo

#endif  // VIMO_RECORDS_DESIGN_RECORD_H_
