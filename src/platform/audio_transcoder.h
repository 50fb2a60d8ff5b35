// Carries a movie's sound into a container that cannot hold its codec as it is: decoded,
// resampled and encoded again as AAC, which AVI and MP4 both take.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/result.h"

struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace rw {

class AudioTranscoder {
 public:
  ~AudioTranscoder();
  AudioTranscoder(const AudioTranscoder&) = delete;
  AudioTranscoder& operator=(const AudioTranscoder&) = delete;

  // Adds an AAC stream to `out` (before its header is written) for stream `stream` of `in`.
  static Result<std::unique_ptr<AudioTranscoder>> create(AVFormatContext* in, int stream,
                                                         AVFormatContext* out);
  AVStream* stream() const;
  // One packet of the source stream; the encoded sound goes to `out` as it comes.
  Status feed(const AVPacket* packet);
  // What the decoder and encoder still hold.
  Status flush();

 private:
  struct Impl;
  explicit AudioTranscoder(std::unique_ptr<Impl> impl);
  Status drainDecoder();
  Status encodeFifo(bool all);
  Status encode(const void* frame);

  std::unique_ptr<Impl> impl_;
};

}  // namespace rw
