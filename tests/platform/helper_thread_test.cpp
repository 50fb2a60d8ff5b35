#include "platform/helper_thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>

namespace rw {
namespace {

cpu_set_t affinityOfThisThread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  return set;
}

// A helper is moved off its maker's core to start; once running it must be as free as its
// maker, or every later helper work would stay on the cores left at its start.
TEST(HelperThreadTest, WorkRunsWithItsMakersCores) {
  const cpu_set_t maker = affinityOfThisThread();
  cpu_set_t seen;
  CPU_ZERO(&seen);
  { HelperThread helper([&seen] { seen = affinityOfThisThread(); }); }
  EXPECT_TRUE(CPU_EQUAL(&seen, &maker));
}

TEST(HelperThreadTest, AMakerOnOneCoreStillGetsItsHelper) {
  cpu_set_t one;
  CPU_ZERO(&one);
  cpu_set_t seen;
  CPU_ZERO(&seen);
  // The restriction is the maker thread's own, so the test's other threads keep their cores.
  std::thread maker([&] {
    const cpu_set_t all = affinityOfThisThread();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    HelperThread helper([&seen] { seen = affinityOfThisThread(); });
  });
  maker.join();
  EXPECT_TRUE(CPU_EQUAL(&seen, &one));
}

TEST(HelperThreadTest, IsJoinedWhenReplacedAndWhenItGoes) {
  std::atomic<int> finished{0};
  std::atomic<bool> released{false};
  {
    HelperThread helper([&finished] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished.fetch_add(1);
    });
    helper = HelperThread([&] {
      while (!released.load()) std::this_thread::yield();
      finished.fetch_add(1);
    });
    EXPECT_EQ(finished.load(), 1);  // the first was waited for before it was replaced
    released.store(true);
  }
  EXPECT_EQ(finished.load(), 2);
}

}  // namespace
}  // namespace rw
