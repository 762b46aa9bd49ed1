// Text in another character set, read as UTF-8.
#ifndef VIMO_CSV_TEXT_DECODER_H_
#define VIMO_CSV_TEXT_DECODER_H_

#include <iconv.h>

#include <memory>
#include <string>

#include "os/byte_stream.h"

namespace vimo {

// Reads `input`, text in a character set that iconv knows, as UTF-8. Each
// byte that does not belong to a character of that set, and a character cut
// short at the end, becomes the byte 0xFF, which UTF-8 never holds, so that
// a reader of the UTF-8 can tell where the text could not be read.
class DecodingInput : public ByteInput {
 public:
  // Null when iconv knows no character set of that name.
  static std::unique_ptr<DecodingInput> Open(ByteInput& input, const std::string& encoding);
  ~DecodingInput() override;
  DecodingInput(const DecodingInput&) = delete;
  DecodingInput& operator=(const DecodingInput&) = delete;

  Status Read(char* buffer, size_t n, size_t* got) override;

 private:
  DecodingInput(ByteInput& input, iconv_t converter);
  // Converts what is held, after reading more when it is needed.
  void Convert();

  ByteInput& input_;
  iconv_t converter_;
  std::unique_ptr<char[]> in_, out_;
  size_t in_begin_ = 0, in_end_ = 0;
  size_t out_begin_ = 0, out_end_ = 0;
  bool cut_short_ = false;  // what is held ends inside a character
  bool input_ended_ = false;
  Status ended_ = Status::kData;  // how the input ended, once the output is given
};

}  // namespace vimo

#endif  // VIMO_CSV_TEXT_DECODER_H_
