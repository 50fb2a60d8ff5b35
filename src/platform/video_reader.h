// Reading movies through FFmpeg: media information, every frame in order as a raster, and
// exact seeking. Positions are media time, in units of 100 nanoseconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

inline constexpr std::int64_t kMediaTimePerSecond = 10'000'000;

struct MediaInfo {
  double frameRate = 0.0;        // frames per second
  double durationSeconds = 0.0;  // of the video stream (of the file when it has none)
  std::int64_t frameCount = 0;
  int width = 0;
  int height = 0;
  bool hasAudio = false;
};

class VideoReader {
 public:
  ~VideoReader();
  VideoReader(const VideoReader&) = delete;
  VideoReader& operator=(const VideoReader&) = delete;

  // Opens any movie FFmpeg reads; a file that is no movie, or holds no video, is an error.
  static Result<std::unique_ptr<VideoReader>> open(const std::string& path);

  const MediaInfo& info() const { return info_; }
  // The whole length in media time.
  std::int64_t duration() const;
  // Media time of one frame: the duration divided by the frame count.
  double frameDuration() const;

  // The next readFrame delivers the frame shown at `position` (the first frame for
  // positions before it), decoded from a key frame before it; positions past the end leave
  // nothing to read.
  Status seek(std::int64_t position);
  // Decodes the next frame into `frame` (0xAARRGGBB, opaque). False at the end of the stream.
  Result<bool> readFrame(Bitmap32& frame);
  // Media time of the frame readFrame delivered last (0 before the first), counted from the
  // start of the video stream.
  std::int64_t position() const { return position_; }

 private:
  struct Impl;
  explicit VideoReader(std::unique_ptr<Impl> impl);
  // The next frame in the decoder's frame, and its position; false at the end.
  Result<bool> decodeNext();
  // Sets the demuxer on the seek's target less its lead, or on the start.
  Status startBeforeTarget();
  Status convert(Bitmap32& frame);

  std::unique_ptr<Impl> impl_;
  MediaInfo info_;
  std::int64_t position_ = 0;
};

}  // namespace rw
