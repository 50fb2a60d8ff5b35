// Where the frames of a rendering come from, in order and numbered: a source movie between
// two frame numbers, or a still picture repeated.
#pragma once

#include <memory>

#include "platform/bitmap32.h"
#include "platform/result.h"
#include "platform/video_reader.h"

namespace rw {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame and its number; false once the range or the movie is over.
  virtual Result<bool> next(int& number, Bitmap32& picture) = 0;
};

// Frames `first` to `last` of a movie (fewer when it ends first), each decoded once.
class MovieFrames : public FrameSource {
 public:
  MovieFrames(std::unique_ptr<VideoReader> reader, int first, int last);
  Result<bool> next(int& number, Bitmap32& picture) override;

 private:
  std::unique_ptr<VideoReader> reader_;
  int first_, last_;
  bool started_ = false;
};

// The picture as frames `first` to `last`, numbered from 1.
class StillFrames : public FrameSource {
 public:
  StillFrames(Bitmap32 picture, int first, int last);
  Result<bool> next(int& number, Bitmap32& picture) override;

 private:
  Bitmap32 picture_;
  int next_, last_;
};

}  // namespace rw
