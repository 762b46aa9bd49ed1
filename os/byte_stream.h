// Bytes read or written in order, as standard input and output give and
// take them, or a text in memory.
#ifndef VIMO_OS_BYTE_STREAM_H_
#define VIMO_OS_BYTE_STREAM_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "os/disk.h"

namespace vimo {

class ByteInput {
 public:
  enum class Status {
    kData,     // `*got` bytes, at least one
    kEnd,      // nothing more
    kStopped,  // a stop signal came while it waited (see StopRequested)
    kFailed,   // failure() says why
  };
  virtual ~ByteInput() = default;
  // Reads at most `n` (> 0) bytes into `buffer`.
  virtual Status Read(char* buffer, size_t n, size_t* got) = 0;
  // The failure of the last read that gave kFailed.
  DiskError failure() const { return failure_; }

 protected:
  DiskError failure_;
};

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Writes all of `bytes`; anything less is a failure.
  virtual DiskError Write(std::string_view bytes) = 0;
};

// A text in memory, given at most `chunk` bytes a read, so that a reader
// can be shown its input cut at every place.
class StringInput : public ByteInput {
 public:
  explicit StringInput(std::string_view text, size_t chunk = SIZE_MAX)
      : text_(text), chunk_(chunk) {}
  Status Read(char* buffer, size_t n, size_t* got) override {
    *got = std::min({n, chunk_, text_.size()});
    if (*got == 0) return Status::kEnd;
    std::memcpy(buffer, text_.data(), *got);
    text_.remove_prefix(*got);
    return Status::kData;
  }

 private:
  std::string_view text_;
  size_t chunk_;
};

}  // namespace vimo

#endif  // VIMO_OS_BYTE_STREAM_H_
