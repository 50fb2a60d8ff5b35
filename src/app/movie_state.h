// The movie mosaic's program-wide state: the source movie and its media information, the
// rendered movie, the effects table and where the rendering writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rw {

// One row per data point of an effects file: columns 1..5 hold number, frame, size, angle and
// scatter (column 0 unused). Row 0 and the row after the last stay 0.
using FxRow = std::array<int, 6>;

struct FxTable {
  int FXCount = 0;  // lines of the file, whether read or not
  std::vector<FxRow> rows = std::vector<FxRow>(2, FxRow{});
};

struct MovieState {
  std::string SourceFile;  // the open source movie; empty: the still picture is rendered
  std::string StillFile;   // the still picture when not the current picture file
  int MovieFrameCount = 0;
  double MovieFrameDuration = 0.0;  // media time of one source frame; 0 without a movie
  int MovieWidth = 0;
  int MovieHeight = 0;
  double MovieFrameRate = 0.0;
  double MovieDurationSeconds = 0.0;

  int OutputFrameCount = 0;
  double OutputFrameDuration = 0.0;
  std::string RenderedFile;  // the rendered movie the output player shows

  std::vector<std::string> CodecHandlers;
  std::vector<std::string> CodecNames;

  std::string ReelTempFile;   // where the rendering writes; empty: PicturesFolder/temp~.avi
  bool Mp4Output = false;     // H.264 in MP4 instead of an AVI
  std::optional<std::uint64_t> Seed;  // frame seeds derive from it; drawn afresh when unset

  std::string FXFile;
  FxTable FX;
};

}  // namespace rw
