/*
 * Collects drawn texts in order up to a fixed capacity, counting those that arrive after it
 * instead of storing them.
 */
#include "app/placed_list.h"

namespace rw {

void PlacedList::RecordPlaced(int x, int y, int angle, std::u32string text, int size,
                              WinColor color) {
  if (entries_.size() >= PlacedCapacity) {
    ++dropped_;
    return;
  }
  TPlaced p;
  p.X = x;
  p.Y = y;
  // Keeps the low 24 bits, so records differing only in the top byte compare equal.
  p.Color = color & 0x00FFFFFFu;
  p.Text = std::move(text);
  p.Size = static_cast<std::int16_t>(size);
  p.Angle = static_cast<std::int16_t>(angle);
  entries_.push_back(std::move(p));
}

void PlacedList::clear() {
  entries_.clear();
  dropped_ = 0;
}

void PlacedList::truncate(std::size_t count) {
  if (count < entries_.size()) entries_.resize(count);
}

}  // namespace rw
