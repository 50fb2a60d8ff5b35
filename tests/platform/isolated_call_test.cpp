/*
 * Runs small callbacks through runIsolated and checks what reaches the caller: text left in shared
 * memory, a returned error, an abort and an overrun time limit.
 */
#include "platform/isolated_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace rw {
namespace {

TEST(IsolatedCall, TheChildsOutcomeComesBackAndItsCrashIsOnlyAnError) {
  SharedMemory shared(64);
  ASSERT_TRUE(shared.valid());
  auto* text = static_cast<char*>(shared.data());
  EXPECT_TRUE(runIsolated(
      [&] {
        // Takes 15 of the 64 shared bytes, terminator included.
        std::strcpy(text, "from the child");
        return Status::ok();
      },
      10, "writing"));
  EXPECT_STREQ(text, "from the child");

  const Status refused = runIsolated([] { return Status::error("no such thing"); }, 10, "asking");
  ASSERT_FALSE(refused);
  // The callback's own message arrives unchanged, without the label "asking".
  EXPECT_EQ(refused.message(), "no such thing");

  const Status aborted = runIsolated(
      [] {
        std::abort();
        return Status::ok();
      },
      10, "the converter");
  ASSERT_FALSE(aborted);
  // An aborted callback returns no Status, so the message is built from the label.
  EXPECT_EQ(aborted.message(), "the converter failed");

  const Status slow = runIsolated(
      [] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return Status::ok();
      },
      1, "the converter");
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.message(), "the converter took too long and was stopped");
}

}  // namespace
}  // namespace rw
