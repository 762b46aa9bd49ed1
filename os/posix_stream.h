// Standard input and output as byte streams.
#ifndef VIMO_OS_POSIX_STREAM_H_
#define VIMO_OS_POSIX_STREAM_H_

#include "os/byte_stream.h"

namespace vimo {

// Standard input. Its reads wait as the stop signals allow
// (WaitReadableUnlessStopped), so a stop signal ends a read that waits.
class StandardInput : public ByteInput {
 public:
  Status Read(char* buffer, size_t n, size_t* got) override;
};

class StandardOutput : public ByteOutput {
 public:
  DiskError Write(std::string_view bytes) override;
};

}  // namespace vimo

#endif  // VIMO_OS_POSIX_STREAM_H_
