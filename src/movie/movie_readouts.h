// The texts of the movie read-outs (media information, positions, frame numbers, the
// remaining rendering time) and the numbers behind them.
#pragma once

#include <cstdint>
#include <string>

#include "app/language_texts.h"
#include "app/utilities.h"

namespace rw {

// The rendered movie's frame rate for a source rate: rounded half to even, then held to the
// SpinRate range 10..30.
int spinRateFor(double framesPerSecond);

// A position's frame number: position / frame duration, rounded half to even.
int frameNumberAt(std::int64_t position, double frameDuration);
// The position of a frame, rounded half to even.
std::int64_t positionOfFrame(std::int64_t frame, double frameDuration);

struct MediaReadouts {
  std::string frameRate;   // FrameRateLbl
  std::string length;      // MovieLengthLbl
  std::string frameCount;  // FrameCountLbl
  std::string frameSize;   // FrameSizeLbl
};
MediaReadouts movieReadouts(const LanguageTexts& texts, double framesPerSecond,
                            double seconds, std::int64_t frames, int width, int height);
// The read-outs of a still rendering: the SpinRate as frame rate, the length from it.
MediaReadouts stillReadouts(const LanguageTexts& texts, int spinRate, int frames, int width,
                            int height);

std::string positionReadout(const LanguageTexts& texts, std::int64_t position);  // PosLbl
std::string frameReadout(const LanguageTexts& texts, int frame, int total);      // FrameNrLbl

// Seconds still to go of a rendering that has done `done` of `total` frames in `elapsed`
// whole seconds; 0 before the first frame is done.
int remainingRenderSeconds(int elapsed, int done, int total);
// The progress window's status: language text 242 and ": mm:ss" (": h:mm:ss" past an hour).
std::string remainingTimeText(const LanguageTexts& texts, int seconds);

}  // namespace rw
