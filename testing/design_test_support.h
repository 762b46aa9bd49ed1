// Design files for tests: the bytes of records the editors would write.
#ifndef VIMO_TESTING_DESIGN_TEST_SUPPORT_H_
#define VIMO_TESTING_DESIGN_TEST_SUPPORT_H_

#include <array>
#include <string>

#include "records/design_record.h"
#include "testing/memory_disk.h"

namespace vimo {

// Texts are given as UTF-8.
struct TestDesign {
  std::string heading = "MIT KARTOTEK";
  std::string title = "HOVEDMENU";
  // clang-format off
  std::array<std::string, 8> items = {"Opret", "Tilføj", "Vis",  "Find",
                                      "Ret",   "Sorter", "Udtag", "Slut"};
  std::array<std::string, 4> labels = {"Navn", "Adresse", "By", "Tlf"};
  // clang-format on
  int background = 1;
  int text_colour = 14;
};

std::string RecordBytes(const DesignRecord& record);
DesignRecord MainMenuRecord(const TestDesign& design);
DesignRecord LabelRecord(const TestDesign& design);
DesignRecord ColourRecord(int background, int text_colour);

// Writes all three design files, so no first-run flow starts.
void InstallDesignFiles(MemoryDisk& disk, const TestDesign& design = {});

}  // namespace vimo

#endif  // VIMO_TESTING_DESIGN_TEST_SUPPORT_H_
