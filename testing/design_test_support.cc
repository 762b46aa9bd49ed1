/*
 * Turns test texts from UTF-8 to code page 865, fills one design record for each file with them,
 * and puts the records' raw bytes straight into the disk's map, so no handle is opened.
 */
#include "testing/design_test_support.h"

#include "os/cp865.h"

namespace vimo {

std::string RecordBytes(const DesignRecord& record) {
  // The record's memory is the file's content, so DesignRecord must stay trivially copyable and
  // laid out as the file is.
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

DesignRecord MainMenuRecord(const TestDesign& design) {
  DesignRecord r{};
  r.Heading = Utf8ToCp865(design.heading);
  r.MenuTitle = Utf8ToCp865(design.title);
  CountedString<20>* items[] = {&r.ItemText1, &r.ItemText2, &r.ItemText3, &r.ItemText4,
                                &r.ItemText5, &r.ItemText6, &r.ItemText7, &r.ItemText8};
  for (int i = 0; i < 8; ++i) *items[i] = Utf8ToCp865(design.items[i]);
  return r;
}

DesignRecord LabelRecord(const TestDesign& design) {
  // Starts from {}, so the fields not set here do not vary from run to run.
  DesignRecord r{};
  r.NameLabel = Utf8ToCp865(design.labels[0]);
  r.Field2Label = Utf8ToCp865(design.labels[1]);
  r.Field3Label = Utf8ToCp865(design.labels[2]);
  r.NumberLabel = Utf8ToCp865(design.labels[3]);
  return r;
}

DesignRecord ColourRecord(int background, int text_colour) {
  DesignRecord r{};
  r.BackgroundColour = static_cast<uint8_t>(background);
  r.TextColour = static_cast<uint8_t>(text_colour);
  return r;
}

void InstallDesignFiles(MemoryDisk& disk, const TestDesign& design) {
  disk.files["design.001"] = RecordBytes(MainMenuRecord(design));
  disk.files["design.002"] = RecordBytes(LabelRecord(design));
  disk.files["design.003"] = RecordBytes(ColourRecord(design.background, design.text_colour));
}

}  // namespace vimo
