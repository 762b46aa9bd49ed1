// A wait clock on virtual time, for tests of code that waits on real child
// processes and their pipes.
//
// A wait ends as soon as one of its descriptors is ready, as it would. It
// ends with its whole timeout passed on the virtual clock, at no real cost,
// once every process the test has started is asleep: nothing would happen
// before the timeout then, but what the timeout is for. So a long limit
// costs nothing, and a child that is still at work is always waited for.
//
// The test process is made a subreaper, so that what a child leaves
// behind stays one of its descendants and is waited for too.
#ifndef VIMO_TESTING_VIRTUAL_WAIT_CLOCK_H_
#define VIMO_TESTING_VIRTUAL_WAIT_CLOCK_H_

#include <cstdint>

#include "platform/wait_clock.h"

namespace vimo {

class VirtualWaitClock : public WaitClock {
 public:
  VirtualWaitClock();

  int64_t NowMs() override { return now_ms_; }
  int Poll(pollfd* fds, size_t count, int timeout_ms) override;

 private:
  int64_t now_ms_ = 0;
};

// Whether every descendant of this process is asleep, stopped or dead.
bool DescendantsAsleep();

}  // namespace vimo

#endif  // VIMO_TESTING_VIRTUAL_WAIT_CLOCK_H_
