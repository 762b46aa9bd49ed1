// Threads that share the heavy passes of one command over a large file.
//
// The program itself runs on one thread: a command runs to its end before
// the next key is read. A command that passes over millions of records may
// hand those passes to Workers, which split each pass into parts, run them
// at once on the processors the program may use, and return when all are
// done. The parts only compute on memory the command gave them (and read a
// file through RecordFile::ReadInParallel): they never touch the screen, the
// program state or the file locks, which stay with the calling thread.
#ifndef VIMO_OS_WORKERS_H_
#define VIMO_OS_WORKERS_H_

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace vimo {

// The number of processors the program may run on: those of its affinity
// mask, which taskset and cgroup cpusets narrow. At least 1.
size_t UsableProcessors();

// The calling thread and up to `threads - 1` more, started when made and
// ended when destroyed; idle between passes, waiting without using the
// processor. The threads start with every signal blocked, so the program's
// signal handlers only ever run on the calling thread, and with stacks of
// kStackBytes.
class Workers {
 public:
  static constexpr size_t kStackBytes = 256 * 1024;

  explicit Workers(size_t threads);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // The threads that take parts, the calling one included: fewer than asked
  // when the system would not start more, and at least 1.
  size_t size() const { return threads_.size() + 1; }

  // Runs `part(p)` for each p in [0, parts), each part once, spread over the
  // threads (the calling one among them), and returns when every part has
  // returned. A part must not wait for another. The first exception a part
  // throws is thrown here once all parts have ended.
  void Run(size_t parts, const std::function<void(size_t)>& part);

 private:
  static void* ThreadMain(void* self);
  void Serve();
  void TakeParts();

  std::vector<pthread_t> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // The pass being run, what is left of it, and the threads still in it.
  const std::function<void(size_t)>* part_ = nullptr;
  size_t parts_ = 0;
  std::atomic<size_t> next_part_{0};
  size_t busy_threads_ = 0;
  uint64_t pass_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

}  // namespace vimo

#endif  // VIMO_OS_WORKERS_H_
