/*
 * Checks the plain calculations behind the read-outs of a movie: times and positions, the rate
 * offered for the output, frame numbers and the time left. Positions and frame durations are in
 * units of 100 nanoseconds. The expected texts are built from the entries of LanguageTexts, so
 * they hold whatever the wording of a label is.
 */
#include "movie/movie_readouts.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

TEST(MovieReadouts, PositionReadout) {
  const LanguageTexts texts;
  // One second is 10,000,000 units, so the extra 500,000 are 0.05 seconds, the ",05" at the end.
  EXPECT_EQ(positionReadout(texts, (2 * 3600 + 3 * 60 + 4) * 10'000'000LL + 500'000),
            texts[108] + ": 02:03:04,05");
}

TEST(MovieReadouts, SpinRateFollowsTheMovieWithinItsRange) {
  const struct {
    double fps;
    int spin;
  } cases[] = {{29.97, 30}, {12.5, 12}, {60.0, 30}, {8.0, 10}, {23.976, 24}, {25.0, 25}, {0.0, 10}};
  // The rate is rounded, half to even, and then kept between 10 and 30: 12.5 gives 12, 60 gives
  // 30, and an unknown rate of 0 gives 10.
  for (const auto& c : cases) EXPECT_EQ(spinRateFor(c.fps), c.spin) << c.fps;
}

TEST(MovieReadouts, MediaInformationTexts) {
  const LanguageTexts texts;
  const MediaReadouts r = movieReadouts(texts, 30000.0 / 1001, 3.336, 100, 64, 48);
  EXPECT_EQ(r.frameRate, texts[57] + ": 29.97 fps");
  EXPECT_EQ(r.length, texts[105] + ":  3.34 sec");
  EXPECT_EQ(r.frameCount, texts[54] + ": 100");
  EXPECT_EQ(r.frameSize, texts[58] + ": 64x48 pixels");
  // A still has no length of its own, so it follows from the frames and the rate: 48 / 24 = 2.0.
  const MediaReadouts still = stillReadouts(texts, 24, 48, 640, 476);
  EXPECT_EQ(still.frameRate, texts[57] + ": 24 fps");
  EXPECT_EQ(still.length, texts[105] + ": 2.0 sec");
}

TEST(MovieReadouts, FrameNumbersRoundHalfToEven) {
  EXPECT_EQ(frameNumberAt(0, 333'667.0), 0);
  EXPECT_EQ(frameNumberAt(1'000'000, 400'000.0), 2);  // 2.5
  EXPECT_EQ(frameNumberAt(1'400'000, 400'000.0), 4);  // 3.5
  // The frame duration has a fraction, and rounding comes after multiplying: 10 * 333,666.7 =
  // 3,336,667, where a duration rounded first would give 3,336,670.
  EXPECT_EQ(positionOfFrame(10, 333'666.7), 3'336'667);
}

TEST(MovieReadouts, RemainingTime) {
  // With nothing done there is no speed to go by, and the answer is 0 instead of a division by
  // zero.
  EXPECT_EQ(remainingRenderSeconds(10, 0, 100), 0);
  // 25 of 100 frames took 10 seconds, so the other 75 take 30.
  EXPECT_EQ(remainingRenderSeconds(10, 25, 100), 30);
  EXPECT_EQ(remainingRenderSeconds(10, 100, 100), 0);
  const LanguageTexts texts;
  EXPECT_EQ(remainingTimeText(texts, 75), texts[242] + ": 01:15");
  // Past an hour the hours are shown rather than dropped.
  EXPECT_EQ(remainingTimeText(texts, 3600 + 65), texts[242] + ": 1:01:05");
}

}  // namespace
}  // namespace rw
