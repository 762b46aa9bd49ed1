/*
 * Runs a pass by letting the started threads and the caller draw part numbers from one shared
 * counter until none is left. Run publishes the pass under mutex_, raises pass_ and wakes the
 * threads waiting in Serve, then takes parts itself and waits for busy_threads_ to reach 0. As
 * each thread has left the pass by then, the next one can set the shared fields anew, and the
 * caller's function need only live through the call. Calls of Run on one object must not overlap.
 */
#include "os/workers.h"

#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace vimo {

size_t UsableProcessors() {
  // The mask may be larger than a cpu_set_t on machines of many processors.
  for (size_t cpus = CPU_SETSIZE; cpus <= (size_t{1} << 20); cpus *= 2) {
    const size_t bytes = CPU_ALLOC_SIZE(cpus);
    const auto free_set = [](cpu_set_t* set) { CPU_FREE(set); };
    const std::unique_ptr<cpu_set_t, decltype(free_set)> set(CPU_ALLOC(cpus), free_set);
    if (!set) return 1;
    if (sched_getaffinity(0, bytes, set.get()) == 0) {
      const int count = CPU_COUNT_S(bytes, set.get());
      return count > 0 ? static_cast<size_t>(count) : 1;
    }
    // EINVAL means that the kernel's mask does not fit this set, so the next round tries one twice
    // as large.
    if (errno != EINVAL) return 1;
  }
  return 1;
}

Workers::Workers(size_t threads) {
  if (threads <= 1) return;
  // The threads inherit the signal mask of the thread that starts them: all
  // blocked while they start, the caller's own mask back afterwards.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes) pthread_attr_setstacksize(&attributes, kStackBytes);
  threads_.reserve(threads - 1);
  for (size_t i = 1; i < threads; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, have_attributes ? &attributes : nullptr, ThreadMain, this) != 0)
      break;  // the parts are shared by those that started
    threads_.push_back(thread);
  }
  if (have_attributes) pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Workers::~Workers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (const pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void* Workers::ThreadMain(void* self) {
  static_cast<Workers*>(self)->Serve();
  return nullptr;
}

void Workers::Serve() {
  uint64_t served = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Comparing with the last pass served catches a pass published before this thread came to
    // wait, and keeps it from joining the same pass twice.
    wake_.wait(lock, [&] { return stopping_ || pass_ != served; });
    if (stopping_) return;
    served = pass_;
    lock.unlock();
    TakeParts();
    lock.lock();
    if (--busy_threads_ == 0) done_.notify_one();
  }
}

void Workers::TakeParts() {
  for (;;) {
    // With 3 parts and 4 threads, 0 to 2 are run and 3 to 6 each send a thread away. Relaxed order
    // is enough, as mutex_ has already made the pass visible.
    const size_t p = next_part_.fetch_add(1, std::memory_order_relaxed);
    if (p >= parts_) return;
    try {
      (*part_)(p);
    } catch (...) {
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
}

void Workers::Run(size_t parts, const std::function<void(size_t)>& part) {
  if (parts == 0) return;
  if (threads_.empty() || parts == 1) {
    std::exception_ptr failure;
    for (size_t p = 0; p < parts; ++p) {
      try {
        part(p);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    part_ = &part;
    parts_ = parts;
    next_part_.store(0, std::memory_order_relaxed);
    failure_ = nullptr;
    // Counts threads, not parts: one that wakes too late to get a part must still report back.
    busy_threads_ = threads_.size();
    ++pass_;
  }
  wake_.notify_all();
  TakeParts();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return busy_threads_ == 0; });
  part_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace vimo
