// Small test movies made with the ffmpeg tool, and what ffprobe reads back from a movie.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap32.h"

namespace rw::test {

// Writes `frames` frames of FFmpeg's test pattern at `rate` ("30000/1001", "12.5") and
// `size` ("64x48") to `path`; `extra` is added to the ffmpeg command (a codec, a tone input).
// False when ffmpeg failed.
bool makeTestMovie(const std::string& path, const std::string& rate, int frames,
                   const std::string& size = "64x48", const std::string& extra = "");
// The same from any lavfi filter graph ("color=c=white:size=160x120:rate=25,drawbox=...").
bool makeMovieFromGraph(const std::string& path, const std::string& graph, int frames,
                        const std::string& extra = "");

struct ProbedMovie {
  int frames = 0;        // frames actually decoded
  double frameRate = 0;  // of the video stream
  int width = 0;
  int height = 0;
  std::string codec;     // the video codec's name
  bool hasAudio = false;
};
std::optional<ProbedMovie> probeMovie(const std::string& path);

// The first frame as ffmpeg decodes and converts it to 0xAARRGGBB; nothing when it fails.
std::optional<Bitmap32> firstFrameByFfmpeg(const std::string& path, int width, int height);

// One checksum per decoded video frame, in order (ffmpeg's framemd5).
std::vector<std::string> frameChecksums(const std::string& path);

}  // namespace rw::test
