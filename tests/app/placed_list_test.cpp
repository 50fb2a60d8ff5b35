/*
 * Checks the list that records each drawn piece of text with its position, size and colour.
 * RecordPlaced appends in drawing order until PlacedCapacity is reached; from then on it only
 * counts what it had to drop. clear() resets both the records and that count.
 */
#include "app/placed_list.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

TEST(PlacedListTest, KeepsRecordsInDrawingOrderWithEveryField) {
  PlacedList list;
  list.RecordPlaced(10, 20, 0, U"A", 12, 0x0000FF);
  list.RecordPlaced(-5, 7, 450, U"Wörd", 36, 0x123456);
  list.RecordPlaced(0, 0, -900, U"", 1, 0xFFFFFF);

  ASSERT_EQ(list.PlacedCount(), 3u);
  // TPlaced orders its fields differently from the arguments: the colour comes third, and the
  // third argument, such as 450, comes last.
  EXPECT_EQ(list[0], (TPlaced{10, 20, 0x0000FF, U"A", 12, 0}));
  EXPECT_EQ(list[1], (TPlaced{-5, 7, 0x123456, U"Wörd", 36, 450}));
  EXPECT_EQ(list[2], (TPlaced{0, 0, 0xFFFFFF, U"", 1, -900}));
  EXPECT_EQ(list.droppedCount(), 0u);
}

TEST(PlacedListTest, StoresTheColourAsAWindowsColourWithoutFlagByte) {
  PlacedList list;
  list.RecordPlaced(0, 0, 0, U"x", 10, 0x00332211);  // blue 0x33, green 0x22, red 0x11
  // Only the low three bytes are kept, so 0xFF332211 is stored as 0x00332211.
  list.RecordPlaced(0, 0, 0, U"x", 10, 0xFF332211);  // a stray high byte is not a colour
  EXPECT_EQ(list[0].Color, 0x00332211u);
  EXPECT_EQ(list[1].Color, 0x00332211u);
}

TEST(PlacedListTest, KeepsPositionsBeyondSixteenBitsExactly) {
  PlacedList list;
  // 32767 is the largest signed 16-bit value; 32768 would turn negative if a coordinate were
  // narrowed to 16 bits.
  list.RecordPlaced(32767, 32768, 0, U"a", 10, 0);
  list.RecordPlaced(70000, 123456, 0, U"b", 10, 0);
  list.RecordPlaced(-40000, -32769, 0, U"c", 10, 0);
  EXPECT_EQ(list[0].X, 32767);
  EXPECT_EQ(list[0].Y, 32768);
  EXPECT_EQ(list[1].X, 70000);
  EXPECT_EQ(list[1].Y, 123456);
  EXPECT_EQ(list[2].X, -40000);
  EXPECT_EQ(list[2].Y, -32769);
}

TEST(PlacedListTest, StopsAtCapacityAndCountsWhatItDropped) {
  PlacedList list;
  for (std::size_t i = 0; i < PlacedList::PlacedCapacity; ++i) {
    // The position encodes the index, so the last record that fits can be recognised: X 999 and Y
    // 999 mean index 999999.
    list.RecordPlaced(static_cast<int>(i % 1000), static_cast<int>(i / 1000), 0, U"x", 8, 0);
  }
  ASSERT_EQ(list.PlacedCount(), PlacedList::PlacedCapacity);
  EXPECT_EQ(list.droppedCount(), 0u);

  list.RecordPlaced(1, 2, 0, U"over", 8, 0);
  list.RecordPlaced(3, 4, 0, U"over", 8, 0);
  EXPECT_EQ(list.PlacedCount(), PlacedList::PlacedCapacity);
  EXPECT_EQ(list.droppedCount(), 2u);
  // The last kept record is the last one that fitted, not the overflow.
  EXPECT_EQ(list.entries().back().Text, U"x");
  EXPECT_EQ(list.entries().back().X, 999);
  EXPECT_EQ(list.entries().back().Y, 999);

  list.clear();
  EXPECT_EQ(list.PlacedCount(), 0u);
  EXPECT_EQ(list.droppedCount(), 0u);
  // After clear() a full list accepts records again, starting at index 0.
  list.RecordPlaced(5, 6, 0, U"again", 8, 0);
  EXPECT_EQ(list.PlacedCount(), 1u);
  EXPECT_EQ(list[0].Text, U"again");
}

TEST(PlacedListTest, ClearEmptiesTheList) {
  PlacedList list;
  list.RecordPlaced(1, 1, 0, U"a", 8, 0);
  list.RecordPlaced(2, 2, 0, U"b", 8, 0);
  list.clear();
  EXPECT_EQ(list.PlacedCount(), 0u);
  EXPECT_TRUE(list.entries().empty());
}

}  // namespace
}  // namespace rw
