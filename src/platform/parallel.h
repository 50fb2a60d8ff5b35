// Every piece of work that runs on more than one thread goes through here: one pool of
// helpers sized by one setting, and the one switch that turns every fast path off. Work
// split here must give the same result whichever thread takes which part; with one thread
// everything runs on the caller, in order.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace rw::parallel {

// Threads that split work uses, the caller's included: RUNEWEAVE_THREADS, else the number of
// cores; always 1 on the plain path.
int threads();
// The command line's --threads; 0 goes back to the default.
void setThreads(int count);

// RUNEWEAVE_PLAIN=1, or a build with RW_PLAIN: scalar code instead of SIMD, zlib instead of
// our deflate, no background painting and one thread. Results are the same either way.
bool plain();

// Calls work(begin, end) for consecutive ranges of `chunk` items that cover [0, count); the
// pool's helpers and the caller take ranges in turn, so the caller never waits for a helper
// that has not started. Returns when every range is done; the first exception thrown is
// rethrown here, and ranges not started by then are skipped.
void forChunks(std::size_t count, std::size_t chunk,
               const std::function<void(std::size_t begin, std::size_t end)>& work);

// Work that runs on a thread of its own beside its maker, for stages that wait on one
// another and so cannot queue behind other work. With one thread it runs at once, inside
// the constructor. wait() (or the destructor) waits for it; wait() rethrows its exception.
class Beside {
 public:
  Beside();
  explicit Beside(std::function<void()> work);
  Beside(Beside&&) noexcept;
  Beside& operator=(Beside&&) noexcept;
  ~Beside();
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  void wait();
  // Whether the work was started and not yet waited for.
  bool active() const { return state_ != nullptr; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::exception_ptr failed_;  // of work run inside the constructor
};

// Runs every task at once, each on its own thread but the first, which the caller runs, and
// returns when all have ended: for stages that hand work to one another. The first exception
// thrown is rethrown after all have ended.
void together(const std::vector<std::function<void()>>& tasks);

// Runs `work` on a thread that nobody waits for (reaping a child process started for the
// desktop, say).
void detached(std::function<void()> work);

}  // namespace rw::parallel
