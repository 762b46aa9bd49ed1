// The cost of making a card durable: menu 2 in the program's own routines
// on a card file in a real directory, 200 cards typed one after another,
// each saved (synced) before "Flere tilføjelser?", against the same session
// on a disk whose syncs and refreshes do nothing (the program as it was
// before it synced, and before it asked a network file system's client for
// the file as it is now under its lock).
// A card's time runs from one answer to the question to the next: the four
// fields read, the card saved, the question drawn. The two take turns over
// five rounds; the medians and the 90th percentiles go to standard output,
// with the file system the directory is on.
//
//   bench/card_save_bench [DIRECTORY]   (default: a new one under /tmp)
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cards/add.h"
#include "cards/card_file.h"
#include "console/platform.h"
#include "os/posix_disk.h"
#include "state/program_state.h"
#include "testing/design_test_support.h"
#include "testing/virtual_console.h"

namespace vimo {
namespace {

constexpr int kCards = 200;
constexpr int kRounds = 5;

// A file of the real directory whose syncs and refreshes do nothing.
class UnsyncedFile : public DiskFile {
 public:
  explicit UnsyncedFile(std::unique_ptr<DiskFile> file) : file_(std::move(file)) {}
  DiskError ReadAt(uint64_t offset, char* buffer, size_t n, size_t* got) override {
    return file_->ReadAt(offset, buffer, n, got);
  }
  DiskError WriteAt(uint64_t offset, const char* data, size_t n) override {
    return file_->WriteAt(offset, data, n);
  }
  DiskError Size(uint64_t* size) override { return file_->Size(size); }
  DiskError Truncate(uint64_t size) override { return file_->Truncate(size); }
  DiskError Close() override { return file_->Close(); }
  bool Lock(uint64_t offset, uint64_t length, bool exclusive) override {
    return file_->Lock(offset, length, exclusive);
  }
  void Unlock(uint64_t offset, uint64_t length) override { file_->Unlock(offset, length); }
  TryLockResult TryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    return file_->TryLock(offset, length, exclusive);
  }
  DiskError Sync() override { return {}; }
  DiskError Identity(uint64_t* device, uint64_t* inode) override {
    return file_->Identity(device, inode);
  }
  bool StillNamed() override { return file_->StillNamed(); }
  DiskError Refresh() override { return {}; }
  bool Generation(uint32_t* generation) override { return file_->Generation(generation); }
  std::string SpeltName() const override { return file_->SpeltName(); }
  bool OnServers() const override { return file_->OnServers(); }

 private:
  std::unique_ptr<DiskFile> file_;
};

// The real directory with every sync left out.
class UnsyncedDisk : public Disk {
 public:
  DiskError Open(std::string_view name, bool writable, std::unique_ptr<DiskFile>* file) override {
    return Wrap(disk_.Open(name, writable, file), file);
  }
  DiskError Create(std::string_view name, std::unique_ptr<DiskFile>* file) override {
    return Wrap(disk_.Create(name, file), file);
  }
  DiskError OpenOrCreate(std::string_view name, std::unique_ptr<DiskFile>* file,
                         bool* created) override {
    return Wrap(disk_.OpenOrCreate(name, file, created), file);
  }
  DiskError Remove(std::string_view name) override { return disk_.Remove(name); }
  DiskError Rename(std::string_view from, std::string_view to) override {
    return disk_.Rename(from, to);
  }
  DiskError CreateTemporary(std::string_view prefix, std::string* name,
                            std::unique_ptr<DiskFile>* file) override {
    return Wrap(disk_.CreateTemporary(prefix, name, file), file);
  }
  void RemoveStaleTemporaries(std::string_view prefix) override {
    disk_.RemoveStaleTemporaries(prefix);
  }
  std::vector<std::string> List() override { return disk_.List(); }
  std::string NameOnDisk(std::string_view name) override { return disk_.NameOnDisk(name); }
  std::string SpellingOnDisk(std::string_view name) override { return disk_.SpellingOnDisk(name); }
  EntryKind KindOf(std::string_view spelt) override { return disk_.KindOf(spelt); }
  DiskError OpenExactly(std::string_view spelt, bool writable, bool follow_links,
                        std::unique_ptr<DiskFile>* file) override {
    return Wrap(disk_.OpenExactly(spelt, writable, follow_links, file), file);
  }
  DiskError CreateExactly(std::string_view spelt, std::unique_ptr<DiskFile>* file,
                          bool* exists) override {
    return Wrap(disk_.CreateExactly(spelt, file, exists), file);
  }
  DiskError RemoveExactly(std::string_view spelt) override { return disk_.RemoveExactly(spelt); }
  DiskError SyncDirectory() override { return {}; }
  std::string SharingProblem() override { return {}; }
  // Menu 2 trashes nothing.
  DiskError MoveToTrash(std::string_view, DiskFile&, bool* kept) override {
    *kept = false;
    return {};
  }
  bool CopyToTrash(std::string_view, DiskFile&) override { return false; }

 private:
  static DiskError Wrap(DiskError error, std::unique_ptr<DiskFile>* file) {
    if (!error) *file = std::make_unique<UnsyncedFile>(std::move(*file));
    return error;
  }
  PosixDisk disk_;
};

// The times of one session of menu 2, card by card, in milliseconds.
std::vector<double> TypeCards(Disk& disk) {
  VirtualConsole console;
  InstallPlatform(console, disk, console.printer);
  State.SoundSwitch = 'n';
  std::vector<std::chrono::steady_clock::time_point> answers;
  console.Line("kort");
  for (int i = 0; i < kCards; ++i) {
    console.Line("Kort " + std::to_string(i)).Line("Vestergade 12").Line("Odense").Line("4242");
    console.Then([&] { answers.push_back(std::chrono::steady_clock::now()); });
    console.Line(i + 1 == kCards ? "n" : "j");
  }
  const RunResult r =
      console.Run([] { RunCardFileCommand(AddCards, {.before = SeekCardFileEnd}); });
  if (r.ended || static_cast<int>(answers.size()) != kCards) {
    std::fprintf(stderr, "the session did not run through: %s\n", r.report.c_str());
    std::exit(1);
  }
  std::vector<double> ms;
  for (size_t i = 1; i < answers.size(); ++i)
    ms.push_back(std::chrono::duration<double, std::milli>(answers[i] - answers[i - 1]).count());
  return ms;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

std::string FileSystemOf(const std::filesystem::path& dir) {
  struct statfs fs;
  if (statfs(dir.c_str(), &fs) != 0) return "?";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x794C7630: return "overlayfs";
    case 0x65735546: return "fuse";
    default: return "other";
  }
}

int Main(int argc, char** argv) {
  std::filesystem::path dir;
  bool made = false;
  if (argc > 1) {
    dir = argv[1];
  } else {
    char pattern[] = "/tmp/vimo-card-save-XXXXXX";
    dir = mkdtemp(pattern);
    made = true;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  {
    MemoryDisk designs;
    InstallDesignFiles(designs);
    for (const auto& [name, bytes] : designs.files) {
      std::FILE* f = std::fopen(name.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  std::vector<double> synced, unsynced;
  for (int round = 0; round < kRounds; ++round) {
    std::fclose(std::fopen("kort.dat", "wb"));
    {
      PosixDisk disk;
      const std::vector<double> ms = TypeCards(disk);
      synced.insert(synced.end(), ms.begin(), ms.end());
    }
    std::fclose(std::fopen("kort.dat", "wb"));
    {
      UnsyncedDisk disk;
      const std::vector<double> ms = TypeCards(disk);
      unsynced.insert(unsynced.end(), ms.begin(), ms.end());
    }
  }
  std::printf("directory %s (%s), %d cards a session, %d sessions each\n", dir.c_str(),
              FileSystemOf(dir).c_str(), kCards, kRounds);
  std::printf("a card typed and saved, synced:    median %.3f ms, 90%% %.3f ms\n",
              Percentile(synced, 0.5), Percentile(synced, 0.9));
  std::printf("a card typed and saved, no syncs:  median %.3f ms, 90%% %.3f ms\n",
              Percentile(unsynced, 0.5), Percentile(unsynced, 0.9));
  std::printf("cost of the sync:                  median %.3f ms, 90%% %.3f ms\n",
              Percentile(synced, 0.5) - Percentile(unsynced, 0.5),
              Percentile(synced, 0.9) - Percentile(unsynced, 0.9));
  std::filesystem::current_path(before);
  if (made) std::filesystem::remove_all(dir);
  return 0;
}

}  // namespace
}  // namespace vimo

int main(int argc, char** argv) { return vimo::Main(argc, argv); }
