// Effects files: per data point a frame number, font size, angle and scatter, read into the
// FX table and interpolated frame by frame.
#pragma once

#include <optional>
#include <string>

#include "app/movie_state.h"
#include "platform/result.h"

namespace rw {

// What a load leaves: the table as far as it was read, and why it stopped (nullopt when the
// whole file was read). Rows past a broken line stay 0 while FXCount counts every line.
struct FxLoad {
  FxTable table;
  std::optional<std::string> error;
};

// Reads an effects file: one data point per line, five whole numbers separated by commas
// (more are ignored). A file that cannot be read gives an error and an empty table.
FxLoad LoadFXfile(const std::string& path);

// The values of frame `frame` (the frame number of the source).
struct FxValues {
  int BaseFontSize = 0;
  int CharAngle = 0;  // tenths of a degree
  int Chaoticness = 0;
};
FxValues ApplyFX(const FxTable& fx, int frame);

}  // namespace rw
