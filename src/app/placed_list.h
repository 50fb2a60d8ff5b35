// PlacedList: every text an engine drew, in drawing order, so the vector exports can draw
// the same art again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap32.h"

namespace rw {

struct TPlaced {
  // Positions are kept in 32 bits: results wider or taller than 32767 pixels are real (a
  // large picture at a high size multiplier), and 16-bit positions would wrap around.
  std::int32_t X = 0;  // top-left x, or the centre when Angle != 0
  std::int32_t Y = 0;
  WinColor Color = 0;
  std::u32string Text;
  std::int16_t Size = 0;   // points
  std::int16_t Angle = 0;  // tenths of a degree, clockwise

  bool operator==(const TPlaced&) const = default;
};

// Large lists live in large pages: a mosaic places tens of thousands of records, and
// fresh small pages cost more to fault in than the records cost to write.
using PlacedEntries = std::vector<TPlaced, RasterAllocator<TPlaced>>;

class PlacedList {
 public:
  static constexpr std::size_t PlacedCapacity = 1'000'000;

  // Appends one record. At capacity the record is not kept and counted as dropped, so a huge
  // run keeps bounded memory and the exports can say that the list is incomplete.
  void RecordPlaced(int x, int y, int angle, std::u32string text, int size, WinColor color);
  void clear();
  // Keeps the first `count` records.
  void truncate(std::size_t count);

  std::size_t PlacedCount() const { return entries_.size(); }
  std::size_t droppedCount() const { return dropped_; }
  const PlacedEntries& entries() const { return entries_; }
  const TPlaced& operator[](std::size_t i) const { return entries_[i]; }

 private:
  PlacedEntries entries_;
  std::size_t dropped_ = 0;
};

}  // namespace rw
