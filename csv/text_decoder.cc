/*
 * Turns a byte stream in a named encoding into UTF-8 through iconv, itself readable as a
 * ByteInput. Read hands out converted bytes and calls Convert when they run out; Convert reads
 * more input only when it has none it can use. How the input ended is kept in ended_ and returned
 * once all the output is taken.
 */
#include "csv/text_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vimo {
namespace {

constexpr size_t kInSize = 64 * 1024;
constexpr size_t kOutSize = 4 * kInSize;  // room for what a full input becomes
// A byte that never occurs in UTF-8, so it cannot be mistaken for converted text.
constexpr char kUnreadable = '\xFF';

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

std::unique_ptr<DecodingInput> DecodingInput::Open(ByteInput& input, const std::string& encoding) {
  const iconv_t converter = ::iconv_open("UTF-8", encoding.c_str());
  if (converter == kNoConverter) return nullptr;
  return std::unique_ptr<DecodingInput>(new DecodingInput(input, converter));
}

DecodingInput::DecodingInput(ByteInput& input, iconv_t converter)
    : input_(input),
      converter_(converter),
      in_(std::make_unique_for_overwrite<char[]>(kInSize)),
      out_(std::make_unique_for_overwrite<char[]>(kOutSize)) {}

DecodingInput::~DecodingInput() { ::iconv_close(converter_); }

ByteInput::Status DecodingInput::Read(char* buffer, size_t n, size_t* got) {
  *got = 0;
  // A loop, because Convert may give no bytes, as when it has only found the input's end.
  while (out_begin_ == out_end_) {
    if (ended_ != Status::kData) return ended_;
    Convert();
  }
  *got = std::min(n, out_end_ - out_begin_);
  std::memcpy(buffer, out_.get() + out_begin_, *got);
  out_begin_ += *got;
  return Status::kData;
}

void DecodingInput::Convert() {
  out_begin_ = out_end_ = 0;
  char* out = out_.get();
  size_t out_left = kOutSize;
  if (in_begin_ == in_end_ || cut_short_) {
    if (input_ended_) {
      if (in_begin_ < in_end_) {  // a character cut short at the end
        *out++ = kUnreadable;
        --out_left;
      }
      in_begin_ = in_end_;
      ::iconv(converter_, nullptr, nullptr, &out, &out_left);  // the end of a shift state
      out_end_ = static_cast<size_t>(out - out_.get());
      ended_ = Status::kEnd;
      return;
    }
    // Brings the start of a cut character to the front, so that the next read lands right after
    // it.
    std::memmove(in_.get(), in_.get() + in_begin_, in_end_ - in_begin_);
    in_end_ -= in_begin_;
    in_begin_ = 0;
    size_t got = 0;
    switch (input_.Read(in_.get() + in_end_, kInSize - in_end_, &got)) {
      case Status::kData:
        in_end_ += got;
        cut_short_ = false;
        break;
      case Status::kEnd: input_ended_ = true; return;
      case Status::kStopped: ended_ = Status::kStopped; return;
      case Status::kFailed:
        failure_ = input_.failure();
        ended_ = Status::kFailed;
        return;
    }
  }
  char* in = in_.get() + in_begin_;
  size_t in_left = in_end_ - in_begin_;
  while (in_left > 0) {
    if (::iconv(converter_, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    if (errno == EINVAL) {  // a character that goes on in the next read
      // Makes the next Convert read although bytes are held; without it iconv would meet the same
      // half character again and again.
      cut_short_ = true;
      break;
    }
    // The bad byte stays in in_ and gets its mark in the next round, when the output is empty.
    if (out_left == 0) break;
    *out++ = kUnreadable;  // EILSEQ: a byte that is no character
    --out_left;
    ++in;
    --in_left;
  }
  in_begin_ = static_cast<size_t>(in - in_.get());
  out_end_ = static_cast<size_t>(out - out_.get());
}

}  // namespace vimo
