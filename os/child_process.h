// A command run in a process group of its own, for the printer: its
// standard input on a pipe we write, its standard error (and, when asked,
// its output) read by us as it comes, so that it never blocks on them.
//
// Ending the group ends whatever the command started and left behind. The
// group is signalled only while its leader is not yet reaped, so its id
// cannot have passed to another process.
#ifndef VIMO_OS_CHILD_PROCESS_H_
#define VIMO_OS_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "os/wait_clock.h"

namespace vimo {

class ChildProcess {
 public:
  struct Command {
    std::vector<std::string> argv;  // argv[0] is looked up in PATH
    // "NAME=value" entries set in the command's environment, which is
    // otherwise ours.
    std::vector<std::string> environment;
    bool input = true;    // standard input on a pipe, else /dev/null
    bool output = false;  // standard output kept, else /dev/null
  };

  explicit ChildProcess(WaitClock& clock) : clock_(clock) {}
  // A group still running is ended at once (TERM, then KILL) and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the command; false, with errno set, when it cannot be started.
  bool Start(const Command& command);

  // The writing end of its standard input, non-blocking; -1 once closed.
  int input_fd() const { return input_fd_; }
  // Closes its standard input; false when close reports a failure.
  bool CloseInput();

  enum class Event { kTimeout, kEnded, kWritable };
  // Waits at most `timeout_ms` for the leader to end (kEnded, once) or,
  // when `writable`, for its standard input to take bytes or fail.
  Event Wait(int timeout_ms, bool writable = false);

  // Whether the leader has ended (it is not reaped until EndGroup), and how.
  bool ended();
  bool succeeded() const { return ended_ && exit_code_ == 0 && signal_ == 0; }
  int exit_code() const { return exit_code_; }
  int signal() const { return signal_; }

  // TERM to the whole group; then, as soon as the leader has ended and no
  // other process is left in the group, or at the latest after `grace_ms`
  // with KILL to whatever is left, the leader is reaped.
  void EndGroup(int grace_ms);
  bool reaped() const { return reaped_; }

  // What it wrote on standard output (the first 64 KiB).
  const std::string& output() const { return output_; }
  // The last line it wrote on standard error that holds anything but
  // blanks, as read so far; Drain reads what is there without waiting.
  std::string LastErrorLine() const;
  void Drain();

 private:
  void CheckEnded();
  // Reads what is there; keeps the first 64 KiB, or with `keep_tail` the
  // last. Closes `fd` at its end.
  void ReadFrom(int& fd, std::string& into, bool keep_tail);
  bool OthersInGroup() const;
  void CloseAll();

  WaitClock& clock_;
  pid_t pid_ = -1;
  int pid_fd_ = -1;  // readable once the leader has ended; -1 if unavailable
  int input_fd_ = -1;
  int error_fd_ = -1;
  int output_fd_ = -1;
  bool ended_ = false;
  bool reaped_ = false;
  int exit_code_ = 0;
  int signal_ = 0;
  std::string errors_;  // the tail of its standard error
  std::string output_;
};

}  // namespace vimo

#endif  // VIMO_OS_CHILD_PROCESS_H_
