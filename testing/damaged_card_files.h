// Damaged card files, for the tests that run every reader of card files
// over them: the listing, find, browse, the sorted view, the extraction and
// vimo-csv export. Every reader must take the whole cards of a file as they
// are, never the short tail after them, and change nothing it did not write.
#ifndef VIMO_TESTING_DAMAGED_CARD_FILES_H_
#define VIMO_TESTING_DAMAGED_CARD_FILES_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "records/card_record.h"
#include "testing/card_test_support.h"

namespace vimo {

struct DamagedCardFile {
  std::string what;  // for the failure messages
  std::string bytes;
  // Instead of `bytes`, a sparse file of this many zero bytes: on the real
  // disk only, and far too long to be read to its end.
  uint64_t sparse_size = 0;
  // The file's whole cards as they were made, for a file of `bytes`; every
  // card of the sparse file is all zeros.
  std::vector<TestCard> cards;

  bool sparse() const { return sparse_size != 0; }
  uint64_t size() const { return sparse() ? sparse_size : bytes.size(); }
  uint64_t whole_cards() const { return size() / kCardSize; }
  uint64_t tail() const { return size() % kCardSize; }
};

// The three cards of the small file: plain texts, names in no order.
std::vector<TestCard> SmallFileCards();

// The small file cut at every length from 0 (an empty file) to its whole
// length; two whole cards with remnants in their unused bytes and a short
// tail that begins with the third card's name; and a sparse file of 10^12
// bytes, beyond what any memory holds.
std::vector<DamagedCardFile> DamagedCardFiles();

// For the life of this object the current directory is a fresh one on the
// real disk, holding `file` as kort.dat; the directory before comes back,
// and the new one goes, at the end.
class CardFileDirectory {
 public:
  explicit CardFileDirectory(const DamagedCardFile& file);
  ~CardFileDirectory();
  CardFileDirectory(const CardFileDirectory&) = delete;
  CardFileDirectory& operator=(const CardFileDirectory&) = delete;

  // Writes `bytes` as `name` in the directory.
  void Write(const std::string& name, const std::string& bytes) const;
  // The first `length` bytes of kort.dat, and its size.
  std::string Head(size_t length) const;
  uint64_t Size() const;

 private:
  std::filesystem::path dir_, outer_;
};

}  // namespace vimo

#endif  // VIMO_TESTING_DAMAGED_CARD_FILES_H_
