/*
 * Runs RecordFile on the virtual console's disk, where a test can plant files, mark one read-only
 * or limit the bytes that may be written. Failures to open or create are compared as return
 * values. Failures of later operations end the run, so those calls go through vc.Run, which gives
 * the exit code and the report.
 */
#include "shell/platform/record_file.h"

#include <gtest/gtest.h>

#include "shell/platform/run_error.h"
#include "shell/testing/virtual_console.h"

namespace vimo {
namespace {

TEST(RecordFile, OpenAndCreateReportTheirFailure) {
  VirtualConsole vc;
  RecordFile f;
  f.Bind("none.dat");
  EXPECT_EQ(f.OpenRecordFile(10), kFileNotFound);
  f.Bind("../x.dat");
  EXPECT_EQ(f.OpenRecordFile(10), kPathNotFound);
  EXPECT_EQ(f.CreateRecordFile(10), kPathNotFound);
  vc.disk.files["ro.dat"] = "";
  vc.disk.read_only.insert("ro.dat");
  f.Bind("ro.dat");
  EXPECT_EQ(f.OpenRecordFile(10), kFileAccessDenied);
  EXPECT_FALSE(f.IsOpen());
}

TEST(RecordFile, ReadWriteSeekCount) {
  VirtualConsole vc;
  RecordFile f;
  f.Bind("a.dat");
  ASSERT_EQ(f.CreateRecordFile(3), 0);
  f.WriteRecord("abc");
  f.WriteRecord("def");
  EXPECT_EQ(vc.disk.Bytes("a.dat"), "abcdef");  // each record reached the file at once
  EXPECT_EQ(f.RecordCount(), 2);
  // The two writes moved the position to 6, which is also the size.
  EXPECT_TRUE(f.AtEnd());
  f.SeekRecord(0);
  char r[3];
  f.ReadRecord(r);
  EXPECT_EQ(std::string(r, 3), "abc");
  EXPECT_EQ(f.RecordPosition(), 1);
  // The read before this filled the buffer with both records, so the old "abc" is still in memory
  // when the rewrite comes.
  f.SeekRecord(0);
  f.WriteRecord("xyz");  // a rewrite is seen by the next read despite the read-ahead
  f.SeekRecord(0);
  f.ReadRecord(r);
  EXPECT_EQ(std::string(r, 3), "xyz");
  f.CloseRecordFile();
  EXPECT_EQ(vc.disk.open_files(), 0);
}

TEST(RecordFile, EndTestCountsBytesAndAShortRecordFailsToRead) {
  VirtualConsole vc;
  vc.disk.files["cut.dat"] = "abcdefgh";  // two records of 3 and a tail of 2
  RecordFile f;
  f.Bind("cut.dat");
  ASSERT_EQ(f.OpenRecordFile(3), 0);
  EXPECT_EQ(f.RecordCount(), 2);
  char r[3];
  f.ReadRecord(r);
  f.ReadRecord(r);
  // The position is 6 of 8: two bytes remain, so it is not the end, yet a record of 3 does not
  // fit.
  EXPECT_FALSE(f.AtEnd());
  EXPECT_TRUE(f.NoWholeRecordLeft());
  const RunResult result = vc.Run([&] { f.ReadRecord(r); });
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, kDiskReadError);
  EXPECT_NE(result.report.find("'cut.dat'"), std::string::npos);
}

TEST(RecordFile, FailuresEndTheRunWithTheirNumber) {
  VirtualConsole vc;
  RecordFile f;
  f.Bind("a.dat");
  char r[3] = {};
  // Bind only names the file; without an open, reading and closing both fail.
  EXPECT_EQ(vc.Run([&] { f.ReadRecord(r); }).exit_code, kFileNotOpen);
  EXPECT_EQ(vc.Run([&] { f.CloseRecordFile(); }).exit_code, kFileNotOpen);
  ASSERT_EQ(f.CreateRecordFile(3), 0);
  // The budget is one byte short of the record, and the check below expects that no part of it was
  // stored.
  vc.disk.write_budget = 2;  // the disk fills up
  const RunResult full = vc.Run([&] { f.WriteRecord("abc"); });
  EXPECT_TRUE(full.ended);
  EXPECT_EQ(full.exit_code, kDiskWriteError);
  EXPECT_EQ(vc.disk.Bytes("a.dat"), "");
}

TEST(RecordFile, ReadsAFileLargerThanTheReadAhead) {
  VirtualConsole vc;
  std::string data;
  for (int i = 0; i < 100000; ++i) data += static_cast<char>('a' + i % 26);
  vc.disk.files["big.dat"] = data;
  RecordFile f;
  f.Bind("big.dat");
  ASSERT_EQ(f.OpenRecordFile(7), 0);
  std::string read;
  char r[7];
  // 7 does not divide the read-ahead size, so a record crosses its edge. The loop reads 14285
  // records, 99995 bytes, and leaves the last 5.
  while (!f.NoWholeRecordLeft()) {
    f.ReadRecord(r);
    read.append(r, 7);
  }
  EXPECT_EQ(read, data.substr(0, data.size() / 7 * 7));
}

}  // namespace
}  // namespace vimo
