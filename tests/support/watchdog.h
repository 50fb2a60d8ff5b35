// Ends the test program when a run does not end in time, so that an endless loop fails
// the suite instead of hanging it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace rw::test {

class Watchdog {
 public:
  explicit Watchdog(int seconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace rw::test
