// Writing movies through FFmpeg: the encoders of this FFmpeg that an AVI file can hold, and
// a writer that appends rasters as frames of an AVI or MP4 file, carrying over the audio of a
// source movie when asked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

struct VideoCodec {
  std::string handler;  // four-character code as AVI players know it ("MJPG")
  std::string name;     // the encoder's description
  std::string encoder;  // FFmpeg's encoder name
};

// MJPEG first, then MPEG-4 Part 2, FFV1, HuffYUV, uncompressed and H.264, each only when this
// FFmpeg has its encoder.
const std::vector<VideoCodec>& availableVideoCodecs();

enum class MovieContainer { Avi, Mp4 };

struct AudioCarry {
  std::string sourcePath;
  std::int64_t from = 0;  // media time (100 ns) of the source's first rendered frame
  std::int64_t to = 0;    // media time just after its last one
};

struct VideoWriterSettings {
  std::string path;
  MovieContainer container = MovieContainer::Avi;
  std::string encoder;  // FFmpeg's encoder name; MP4 files always take H.264
  int width = 0;        // even, but for FFV1, which takes any size
  int height = 0;       // even, but for FFV1
  int frameRate = 24;
  // FFmpeg's name of the pixel format to encode (FFV1: yuv420p, yuv422p, yuv444p, gray,
  // yuv420p10le ...); empty: the codec's usual one. Test clips of every kind are made this way.
  std::string pixelFormat;
  std::optional<AudioCarry> audio;
};

class VideoWriter {
 public:
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  static Result<std::unique_ptr<VideoWriter>> create(const VideoWriterSettings& settings);
  // Appends the next frame; it must have the writer's size.
  Status append(const Bitmap32& frame);
  // Writes what the encoder still holds, the rest of the audio and the index. A writer
  // destroyed without close leaves an unfinished file.
  Status close();
  // Why the audio was not carried over ("" when it was, or none was asked for).
  const std::string& audioNote() const { return audioNote_; }

 private:
  struct Impl;
  explicit VideoWriter(std::unique_ptr<Impl> impl);
  Status encode(const void* frame);
  Status copyAudioUntil(std::int64_t mediaTime);

  std::unique_ptr<Impl> impl_;
  std::string audioNote_;
};

}  // namespace rw
