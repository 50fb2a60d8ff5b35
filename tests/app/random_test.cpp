#include "app/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace rw {
namespace {

TEST(RandomTest, NonPositiveRangeGivesZero) {
  RandomGenerator random(42);
  for (const int n : {0, -1, -3, INT_MIN}) EXPECT_EQ(random(n), 0) << n;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random(1), 0);
}

TEST(RandomTest, StaysWithinZeroToNMinusOne) {
  RandomGenerator random(7);
  for (const int n : {2, 3, 7, 10, 255, 1000, 1 << 20, INT_MAX}) {
    int low = INT_MAX;
    int high = INT_MIN;
    for (int i = 0; i < 20000; ++i) {
      const int v = random(n);
      ASSERT_GE(v, 0) << n;
      ASSERT_LT(v, n) << n;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    if (n <= 1000) {  // small ranges are fully reached
      EXPECT_EQ(low, 0) << n;
      EXPECT_EQ(high, n - 1) << n;
    }
  }
}

TEST(RandomTest, TheSameSeedRepeatsTheSequence) {
  RandomGenerator a(12345);
  RandomGenerator b(99);
  b.seed(12345);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    const int v = a(1000);
    first.push_back(v);
    ASSERT_EQ(v, b(1000)) << "draw " << i;
  }
  a.seed(12345);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a(1000), first[i]) << "draw " << i;

  RandomGenerator other(12346);
  int same = 0;
  for (int i = 0; i < 1000; ++i) same += other(1000) == first[i] ? 1 : 0;
  EXPECT_LT(same, 20);  // about one in a thousand by chance
}

// A draw taken only where a mask says, and a jump past a count of draws, keep the generator
// on the sequence of plain draws.
TEST(RandomTest, ConditionalDrawsAndSkipsFollowThePlainSequence) {
  RandomGenerator plain(31);
  std::vector<int> sequence;
  for (int i = 0; i < 400; ++i) sequence.push_back(plain(1000));

  RandomGenerator masked(31);
  std::size_t next = 0;
  for (int i = 0; i < 300; ++i) {
    const bool take = (i * 7919) % 3 != 0;
    const int v = masked.drawIf(take, 1000);
    if (take) {
      ASSERT_EQ(v, sequence[next++]) << "step " << i;
    }
  }
  EXPECT_EQ(masked(1000), sequence[next]);

  RandomGenerator jumped(31);
  jumped.skip(150);
  EXPECT_EQ(jumped(1000), sequence[150]);
  jumped.skip(0);
  EXPECT_EQ(jumped(1000), sequence[151]);
}

// Pearson's chi-square over `buckets` equally likely values.
double chiSquare(RandomGenerator& random, int buckets, int draws) {
  std::vector<long> counts(static_cast<std::size_t>(buckets), 0);
  for (int i = 0; i < draws; ++i) ++counts[static_cast<std::size_t>(random(buckets))];
  const double expected = static_cast<double>(draws) / buckets;
  double chi = 0;
  for (const long c : counts) chi += (c - expected) * (c - expected) / expected;
  return chi;
}

TEST(RandomTest, IsRoughlyUniform) {
  // Bounds far beyond the 99.99th percentile (about 33.7 for 9 and 1180 for 999 degrees of
  // freedom): a sound generator never fails them, a biased one fails them by far.
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    RandomGenerator random(seed);
    EXPECT_LT(chiSquare(random, 10, 200000), 40.0) << seed;
    EXPECT_LT(chiSquare(random, 7, 200000), 35.0) << seed;
    EXPECT_LT(chiSquare(random, 1000, 1000000), 1300.0) << seed;
  }
}

// Runs reseed from the clock only when nobody gave the generator a number to repeat.
TEST(RandomTest, KnowsWhetherItsSeedIsFixed) {
  RandomGenerator random;
  EXPECT_FALSE(random.seededFixed());
  random.seed(5);
  EXPECT_TRUE(random.seededFixed());
  random.seedFromClock();
  EXPECT_FALSE(random.seededFixed());
  EXPECT_TRUE(RandomGenerator(9).seededFixed());
}

}  // namespace
}  // namespace rw
