// SHA-256 (FIPS 180-4), for names and contents that must be told apart
// without keeping them: the rollback record's name of a long card file
// name, and the import's first cards.
#ifndef VIMO_OS_SHA256_H_
#define VIMO_OS_SHA256_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vimo {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  void Add(std::string_view bytes);
  // The digest of everything added; the object is spent after it.
  Digest Finish();

  static Digest Of(std::string_view bytes) {
    Sha256 sha;
    sha.Add(bytes);
    return sha.Finish();
  }

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pending_size_ = 0;
  uint64_t total_ = 0;  // bytes added
};

// The first `bytes` bytes of `digest` in small hexadecimal digits.
std::string HexDigits(const Sha256::Digest& digest, size_t bytes = 32);

}  // namespace vimo

#endif  // VIMO_OS_SHA256_H_
