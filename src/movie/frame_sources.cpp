/*
 * Supplies numbered frames, one per next() call, decoded from a movie or copied from a still, up
 * to and including the last number.
 */
#include "movie/frame_sources.h"

#include <algorithm>

#include "movie/movie_readouts.h"

namespace rw {

MovieFrames::MovieFrames(std::unique_ptr<VideoReader> reader, int first, int last)
    : reader_(std::move(reader)), first_(std::max(first, 0)), last_(last) {}

Result<bool> MovieFrames::next(int& number, Bitmap32& picture) {
  // Only the first call seeks; later reads run on from there.
  if (!started_) {
    started_ = true;
    if (first_ > 0) {
      if (Status s = reader_->seek(positionOfFrame(first_, reader_->frameDuration())); !s) return s;
    }
  }
  Result<bool> read = reader_->readFrame(picture);
  if (!read || !*read) return read;
  // The number comes from the reader's position, not from a counter.
  number = frameNumberAt(reader_->position(), reader_->frameDuration());
  return number <= last_;
}

StillFrames::StillFrames(Bitmap32 picture, int first, int last)
    : picture_(std::move(picture)), next_(std::max(first, 1)), last_(last) {}

Result<bool> StillFrames::next(int& number, Bitmap32& picture) {
  if (next_ > last_) return false;
  number = next_++;
  picture = picture_;
  return true;
}

}  // namespace rw
