// The room a word has to the right of a point in word art: columns that are dark in the
// tone map over the word's whole height and that no earlier word covers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap32.h"

namespace rw {

class WordRoom {
 public:
  // Grey levels of `toneMap` (its lowest byte) below `level` count as dark.
  WordRoom(const Bitmap32& toneMap, int level);

  // The width of the run of columns from x over rows [y, y + height) in which at least half
  // the rows are dark and no covered box lies; 0 when the rows leave the picture.
  int widthAt(int x, int y, int height) const;

  // The first row from y down at column x that no covered box holds.
  int firstFreeRow(int x, int y) const;

  // Marks [x0, x1) x [y0, y1) as covered by a word.
  void cover(int x0, int y0, int x1, int y1);

 private:
  struct Box {
    int x0, y0, x1, y1;
  };
  // The first column at or after x where a covered box meets rows [y0, y1), else `limit`.
  int firstCoveredColumn(int x, int y0, int y1, int limit) const;
  bool darkEnough(int x, int y0, int y1) const;

  int width_;
  int height_;
  // Column by column, 1 where the tone map is dark: a column's rows lie side by side.
  std::vector<std::uint8_t> darkByColumn_;
  // Covered boxes, listed under every band of kBandRows rows they reach.
  std::vector<std::vector<Box>> bands_;
};

}  // namespace rw
