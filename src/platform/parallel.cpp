/*
 * Spreads work over threads in two ways. forChunks shares the ranges of one job between its caller
 * and a pool that grows on demand, with a ChunkRun handing out the ranges through an atomic
 * counter. Beside, together and detached start threads of their own instead, so stages that wait
 * on one another never wait for a pool worker. Exceptions in the first three are caught on the
 * thread where they arise and kept for whoever waits.
 */
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace rw::parallel {
namespace {

constexpr int kMostThreads = 256;

bool plainFromEnvironment() {
#ifdef RW_PLAIN
  return true;
#else
  const char* value = std::getenv("RUNEWEAVE_PLAIN");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
#endif
}

int defaultThreads() {
  if (plain()) return 1;
  if (const char* value = std::getenv("RUNEWEAVE_THREADS"); value != nullptr && *value != '\0') {
    int n = 0;
    const char* end = value + std::strlen(value);
    // The whole value must parse as a number of at least 1: "8" gives 8, "1000" is cut to 256, and
    // "8x" or "0" falls through to the core count.
    if (auto [at, ec] = std::from_chars(value, end, n); ec == std::errc() && at == end && n >= 1)
      return std::min(n, kMostThreads);
  }
  // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{kMostThreads}));
}

// Zero means no override, so threads() falls back to the default.
std::atomic<int> threadOverride{0};

// Helpers that wait for jobs; started as they are first needed and kept for the program's
// life, so that splitting a small piece of work costs a wake-up, not a thread start.
class Pool {
 public:
  ~Pool() {
    {
      // Set under the mutex so that a worker between its check and its sleep cannot miss the
      // wake-up. Jobs still queued are dropped; running ones are finished before the join returns.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Queues `job` once for each of `helpers` helpers; returns how many it could have (fewer
  // when the system gives no more threads).
  int post(const std::function<void()>& job, int helpers) {
    {
      std::lock_guard lock(mutex_);
      try {
        while (static_cast<int>(workers_.size()) < helpers) workers_.emplace_back([this] { serve(); });
      } catch (const std::system_error&) {
        // Queue jobs only for the workers that exist, possibly none; forChunks still completes, as
        // its caller takes ranges too.
        helpers = static_cast<int>(workers_.size());
      }
      for (int i = 0; i < helpers; ++i) jobs_.push_back(job);
    }
    if (helpers == 1) {
      wake_.notify_one();
    } else {
      wake_.notify_all();
    }
    return helpers;
  }

 private:
  void serve() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs after the lock is released, so other workers can fetch jobs meanwhile.
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

Pool& pool() {
  static Pool shared;
  return shared;
}

// One forChunks call, shared with the helpers; a helper that comes late finds no range left
// and never touches the caller's work.
struct ChunkRun {
  std::size_t count = 0;
  std::size_t chunk = 1;
  std::size_t ranges = 0;
  // Borrowed from the forChunks caller and valid only until done reaches ranges; take() follows it
  // only while holding a range not yet counted.
  const std::function<void(std::size_t, std::size_t)>* work = nullptr;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;
  std::exception_ptr error;

  void take() {
    for (;;) {
      // fetch_add gives each range to exactly one thread. Relaxed order is enough, because the
      // mutex around done is what publishes the results to the caller.
      const std::size_t r = next.fetch_add(1, std::memory_order_relaxed);
      if (r >= ranges) return;
      if (!failed.load(std::memory_order_relaxed)) {
        try {
          (*work)(r * chunk, std::min(count, (r + 1) * chunk));
        } catch (...) {
          std::lock_guard lock(mutex);
          if (!error) error = std::current_exception();
          failed.store(true, std::memory_order_relaxed);
        }
      }
      // Ranges skipped after a failure are counted too; otherwise the caller would wait forever.
      std::lock_guard lock(mutex);
      if (++done == ranges) finished.notify_all();
    }
  }
};

}  // namespace

bool plain() {
  static const bool on = plainFromEnvironment();
  return on;
}

int threads() {
  if (plain()) return 1;
  const int chosen = threadOverride.load(std::memory_order_relaxed);
  if (chosen > 0) return chosen;
  static const int byDefault = defaultThreads();
  return byDefault;
}

void setThreads(int count) {
  threadOverride.store(std::clamp(count, 0, kMostThreads), std::memory_order_relaxed);
}

void forChunks(std::size_t count, std::size_t chunk,
               const std::function<void(std::size_t, std::size_t)>& work) {
  if (count == 0) return;
  chunk = std::max<std::size_t>(chunk, 1);
  // Rounds up: 10 items in chunks of 4 give 3 ranges, the last one [8, 10). With 8 threads that
  // asks for min(2, 7) = 2 helpers, since the caller is the third.
  const std::size_t ranges = (count + chunk - 1) / chunk;
  const int helpers = static_cast<int>(std::min<std::size_t>(ranges - 1, static_cast<std::size_t>(threads() - 1)));
  if (helpers <= 0) {
    for (std::size_t begin = 0; begin < count; begin += chunk) work(begin, std::min(count, begin + chunk));
    return;
  }
  // Shared ownership, because a helper may first run its job after this call has returned.
  auto run = std::make_shared<ChunkRun>();
  run->count = count;
  run->chunk = chunk;
  run->ranges = ranges;
  run->work = &work;
  pool().post([run] { run->take(); }, helpers);
  run->take();
  std::unique_lock lock(run->mutex);
  run->finished.wait(lock, [&] { return run->done == run->ranges; });
  if (run->error) std::rethrow_exception(run->error);
}

struct Beside::State {
  std::thread thread;
  std::exception_ptr error;
};

Beside::Beside() = default;

Beside::Beside(std::function<void()> work) {
  if (threads() <= 1) {
    try {
      work();
    } catch (...) {
      failed_ = std::current_exception();
    }
    return;
  }
  state_ = std::make_unique<State>();
  // The thread keeps a plain pointer to the State, which stays at its heap address when the Beside
  // is moved.
  state_->thread = std::thread([state = state_.get(), work = std::move(work)] {
    try {
      work();
    } catch (...) {
      state->error = std::current_exception();
    }
  });
}

Beside::Beside(Beside&& other) noexcept
    : state_(std::move(other.state_)), failed_(std::move(other.failed_)) {}

Beside& Beside::operator=(Beside&& other) noexcept {
  if (this != &other) {
    // The old thread is joined first, since destroying a joinable std::thread ends the program.
    if (state_) state_->thread.join();
    state_ = std::move(other.state_);
    failed_ = std::move(other.failed_);
  }
  return *this;
}

Beside::~Beside() {
  if (state_) state_->thread.join();
}

void Beside::wait() {
  if (state_) {
    state_->thread.join();
    // Read only after the join, which makes the thread's write visible here.
    if (!failed_) failed_ = state_->error;
    state_.reset();
  }
  // The exchange clears the exception, so a second wait() returns quietly.
  if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

void together(const std::vector<std::function<void()>>& tasks) {
  if (tasks.empty()) return;
  // One slot for each task, all made before any thread starts, so no lock is needed. The loop at
  // the end picks the lowest task index, not the earliest throw.
  std::vector<std::exception_ptr> errors(tasks.size());
  std::vector<std::thread> others;
  others.reserve(tasks.size() - 1);
  const auto guarded = [&tasks, &errors](std::size_t i) {
    try {
      tasks[i]();
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  for (std::size_t i = 1; i < tasks.size(); ++i) others.emplace_back(guarded, i);
  guarded(0);
  for (std::thread& t : others) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

void detached(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace rw::parallel
