#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace rw {
namespace {

class ParallelTest : public ::testing::Test {
 protected:
  void TearDown() override { parallel::setThreads(0); }
};

// Every item is visited exactly once, by ranges of the asked size, whatever the thread count.
TEST_F(ParallelTest, ChunksCoverEveryItemOnce) {
  struct Case {
    std::size_t count, chunk;
    int threads;
  };
  for (const Case c : {Case{0, 4, 2}, Case{1, 4, 2}, Case{10, 3, 1}, Case{10, 3, 4}, Case{1000, 7, 3},
                       Case{5, 100, 8}, Case{64, 0, 2}}) {
    parallel::setThreads(c.threads);
    std::vector<std::atomic<int>> visits(c.count);
    std::atomic<bool> badRange{false};
    parallel::forChunks(c.count, c.chunk, [&](std::size_t begin, std::size_t end) {
      const std::size_t chunk = std::max<std::size_t>(c.chunk, 1);
      if (begin % chunk != 0 || end <= begin || end - begin > chunk || end > c.count) badRange = true;
      for (std::size_t i = begin; i < end; ++i) ++visits[i];
    });
    EXPECT_FALSE(badRange) << c.count << "/" << c.chunk;
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(visits[i], 1) << c.count << "/" << c.chunk << " item " << i;
  }
}

// A range that throws ends the call with its exception once the ranges in hand are done;
// work split inside split work, as a resampling inside a frame renderer, does not wait on
// itself.
TEST_F(ParallelTest, FailuresReachTheCallerAndNestedSplitsFinish) {
  parallel::setThreads(3);
  std::atomic<int> ran{0};
  EXPECT_THROW(parallel::forChunks(100, 1,
                                   [&](std::size_t begin, std::size_t) {
                                     ++ran;
                                     if (begin == 10) throw std::runtime_error("range 10");
                                   }),
               std::runtime_error);
  EXPECT_GE(ran, 1);
  std::atomic<int> inner{0};
  parallel::forChunks(8, 1, [&](std::size_t, std::size_t) {
    parallel::forChunks(50, 5, [&](std::size_t begin, std::size_t end) { inner += static_cast<int>(end - begin); });
  });
  EXPECT_EQ(inner, 8 * 50);
}

// With one thread, work beside the caller runs at once on the caller's thread; with more it
// runs on another, and its failure reaches wait().
TEST_F(ParallelTest, BesideRunsOnItsOwnThreadUnlessThereIsOnlyOne) {
  parallel::setThreads(1);
  std::thread::id where;
  parallel::Beside inline_([&] { where = std::this_thread::get_id(); });
  EXPECT_EQ(where, std::this_thread::get_id());
  EXPECT_FALSE(inline_.active());

  parallel::setThreads(2);
  parallel::Beside beside([&] { where = std::this_thread::get_id(); });
  beside.wait();
  EXPECT_NE(where, std::this_thread::get_id());
  parallel::Beside failing([] { throw std::runtime_error("no"); });
  EXPECT_THROW(failing.wait(), std::runtime_error);
  parallel::setThreads(1);
  parallel::Beside failingInline([] { throw std::runtime_error("no"); });
  EXPECT_THROW(failingInline.wait(), std::runtime_error);
}

// Stages that hand work to each other all run at once, even with one thread for split work:
// run one after another, the first would wait for the second for ever.
TEST_F(ParallelTest, TogetherRunsStagesThatWaitOnEachOther) {
  parallel::setThreads(1);
  std::mutex mutex;
  std::condition_variable changed;
  int baton = 0;
  const auto pass = [&](int mine) {
    for (int round = 0; round < 100; ++round) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return baton % 3 == mine; });
      ++baton;
      changed.notify_all();
    }
  };
  parallel::together({[&] { pass(0); }, [&] { pass(1); }, [&] { pass(2); }});
  EXPECT_EQ(baton, 300);
  EXPECT_THROW(parallel::together({[] {}, [] { throw std::runtime_error("stage"); }}), std::runtime_error);
}

}  // namespace
}  // namespace rw
