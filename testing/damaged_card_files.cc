/*
 * Builds the broken inputs and puts one of them on the real disk for a test to read. Each case
 * pairs a file's bytes with the cards that a reader should get from it, so both come from the same
 * list of test cards. A directory object then writes a case as kort.dat and moves the whole
 * process there until it is destroyed.
 */
#include "testing/damaged_card_files.h"

#include <stdlib.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vimo {

std::vector<TestCard> SmallFileCards() {
  return {{"Olsen", "Gade 1", "Aarhus", 1},
          {"Hansen", "Vej 2", "Odense", -2},
          {"Jensen", "Sti 3", "By", 3}};
}

std::vector<DamagedCardFile> DamagedCardFiles() {
  const std::vector<TestCard> cards = SmallFileCards();
  const std::string whole = CardFileBytes(cards);
  std::vector<DamagedCardFile> files;
  for (size_t length = 0; length <= whole.size(); ++length) {
    // Division rounds down, so a card cut short isn't expected: with 95-byte cards, a cut at 200
    // keeps 2 cards and leaves a tail of 10 bytes.
    const auto kept = static_cast<std::ptrdiff_t>(length / kCardSize);
    files.push_back({"cut at " + std::to_string(length),
                     whole.substr(0, length),
                     0,
                     {cards.begin(), cards.begin() + kept}});
  }
  const std::vector<TestCard> two(cards.begin(), cards.begin() + 2);
  files.push_back({"remnants and a short tail holding a name",
                   CardFileBytes(two, kRemnantPadding) +
                       "\x06"
                       "Jensen" +
                       std::string(10, '#'),
                   0, two});
  files.push_back({"sparse, 10^12 bytes", "", uint64_t{1'000'000'000'000}, {}});
  return files;
}

CardFileDirectory::CardFileDirectory(const DamagedCardFile& file) {
  char pattern[] = "/tmp/vimo-card-file-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  Write("kort.dat", file.bytes);
  // The stream in Write has closed by now, so nothing is flushed after the file gets its new
  // length.
  if (file.sparse()) std::filesystem::resize_file(dir_ / "kort.dat", file.sparse_size);
  outer_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

CardFileDirectory::~CardFileDirectory() {
  // Leaves the directory before deleting it, so that the process doesn't stand in a removed one.
  std::filesystem::current_path(outer_);
  std::filesystem::remove_all(dir_);
}

void CardFileDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string CardFileDirectory::Head(size_t length) const {
  std::ifstream in(dir_ / "kort.dat", std::ios::binary);
  std::string bytes(length, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(length));
  // A file shorter than `length` gives just the bytes it has.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

uint64_t CardFileDirectory::Size() const { return std::filesystem::file_size(dir_ / "kort.dat"); }

}  // namespace vimo
