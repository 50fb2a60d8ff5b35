// Threads that start at once beside the thread that makes them.
#pragma once

#include <memory>
#include <thread>
#include <utility>

namespace rw {

// Tells the processor that this thread is looking again and again for another's result.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

namespace helper_detail {
struct Placement;
// Null when this thread may run on one core only.
std::shared_ptr<Placement> preparePlacement();
// Moves the new thread off its maker's core and lets it go.
void placeAway(Placement& placement, std::thread& thread);
// In the new thread: waits for the maker's move, then allows every core again.
void settle(Placement& placement);
}  // namespace helper_detail

// A thread for work meant to run beside its maker, joined when it goes out of scope. Linux
// often queues a new thread on its maker's core, where it waits until the maker blocks or is
// preempted (1 to 2 ms on our two-core machines, as long as a small picture's whole decode),
// so a helper is first placed on another core; once running, it may move to any core.
// Throws std::system_error when no thread can be had, as std::thread does.
class HelperThread {
 public:
  HelperThread() = default;
  template <typename Work>
  explicit HelperThread(Work&& work) {
    std::shared_ptr<helper_detail::Placement> placement = helper_detail::preparePlacement();
    thread_ = std::thread([placement, work = std::forward<Work>(work)]() mutable {
      if (placement) helper_detail::settle(*placement);
      work();
    });
    if (placement) helper_detail::placeAway(*placement, thread_);
  }
  HelperThread(HelperThread&&) noexcept = default;
  HelperThread& operator=(HelperThread&& other) noexcept {
    join();
    thread_ = std::move(other.thread_);
    return *this;
  }
  ~HelperThread() { join(); }

  bool joinable() const { return thread_.joinable(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace rw
