/*
 * Turns frame rates, positions and counts into label texts and into numbers for further use.
 * Captions come from fixed indexes of LanguageTexts, with the value appended after a colon.
 * frameNumberAt and positionOfFrame undo each other up to rounding, provided both get the same
 * frame duration, in the unit of the positions.
 */
#include "movie/movie_readouts.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "app/utilities.h"
#include "platform/numbers.h"

namespace rw {

int spinRateFor(double framesPerSecond) {
  // The inner clamp keeps the cast within int. A rate of 23.976 gives 24, 5 gives 10 and 60 gives
  // 30.
  return std::clamp(static_cast<int>(std::nearbyint(std::clamp(framesPerSecond, 0.0, 1e6))), 10, 30);
}

int frameNumberAt(std::int64_t position, double frameDuration) {
  if (frameDuration <= 0) return 0;
  return static_cast<int>(std::nearbyint(static_cast<double>(position) / frameDuration));
}

std::int64_t positionOfFrame(std::int64_t frame, double frameDuration) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(frame) * frameDuration));
}

MediaReadouts movieReadouts(const LanguageTexts& texts, double framesPerSecond,
                            double seconds, std::int64_t frames, int width, int height) {
  // The values fill MediaReadouts by position, so their order must follow its fields.
  return {texts[57] + formatted(": %4.2f fps", framesPerSecond),
          texts[105] + formatted(": %5.2f sec", seconds),
          texts[54] + formatted(": %" PRId64, frames),
          texts[58] + formatted(": %dx%d pixels", width, height)};
}

MediaReadouts stillReadouts(const LanguageTexts& texts, int spinRate, int frames, int width,
                            int height) {
  return {texts[57] + formatted(": %d fps", spinRate),
          texts[105] + formatted(": %3.1f sec", spinRate > 0 ? double(frames) / spinRate : 0.0),
          texts[54] + formatted(": %d", frames),
          texts[58] + formatted(": %dx%d pixels", width, height)};
}

std::string positionReadout(const LanguageTexts& texts, std::int64_t position) {
  return texts[108] + ": " + FormatMediaTime(position);
}

std::string frameReadout(const LanguageTexts& texts, int frame, int total) {
  return texts[55] + formatted(": %d/%d", frame, total);
}

int remainingRenderSeconds(int elapsed, int done, int total) {
  if (done <= 0) return 0;
  // With 5 of 20 frames done in 10 seconds, the estimate is 40 in all, so 30 remain.
  const double estimated = static_cast<double>(elapsed) * total / done;
  return std::max(0, Round(estimated) - elapsed);
}

std::string remainingTimeText(const LanguageTexts& texts, int seconds) {
  if (seconds >= 3600) {
    // 3725 seconds show as 1:02:05.
    return texts[242] + formatted(": %d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  return texts[242] + formatted(": %02d:%02d", seconds / 60, seconds % 60);
}

}  // namespace rw
