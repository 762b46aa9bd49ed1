// A wait clock on virtual time, for tests of code that waits on real child
// processes and their pipes.
//
// A wait ends as soon as one of its descriptors is ready, as it would. It
// ends with its whole timeout passed on the virtual clock, at little real
// cost, once every process the test has started has stayed asleep for a
// quiet spell: nothing would happen before the timeout then, but what the
// timeout is for. So a long limit costs nothing, and a child that is still
// at work is always waited for, also one that sleeps a moment between two
// steps of its work (a shell waiting for the command it started), which a
// single look could take for idle on a busy machine.
//
// The test process is made a subreaper, so that what a child leaves
// behind stays one of its descendants and is waited for too.
#ifndef VIMO_TESTING_VIRTUAL_WAIT_CLOCK_H_
#define VIMO_TESTING_VIRTUAL_WAIT_CLOCK_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "os/wait_clock.h"

namespace vimo {

class VirtualWaitClock : public WaitClock {
 public:
  VirtualWaitClock();

  int64_t NowMs() override { return now_ms_; }
  int Poll(pollfd* fds, size_t count, int timeout_ms) override;

 private:
  int64_t now_ms_ = 0;
};

// Every descendant of this process with how often it has run so far; empty
// when one of them is running or in a wait that ends by itself. Two equal
// snapshots some time apart: all of them slept all that time.
struct DescendantsSnapshot {
  bool asleep = false;
  bool ending = false;  // one has ended and waits for its parent to collect it
  std::vector<std::pair<long, uint64_t>> runs;  // by process id
  bool operator==(const DescendantsSnapshot&) const = default;
};
DescendantsSnapshot SnapshotDescendants();

}  // namespace vimo

#endif  // VIMO_TESTING_VIRTUAL_WAIT_CLOCK_H_
