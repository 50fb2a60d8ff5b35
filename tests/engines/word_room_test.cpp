#include "engines/word_room.h"

#include <gtest/gtest.h>

#include "support/pixels.h"

namespace rw {
namespace {

using test::grey;
using test::kWhite;

// A 60 x 40 tone map, dark (grey 10) in columns 10..39, light elsewhere.
Bitmap32 darkBand() {
  Bitmap32 b(60, 40, kWhite);
  for (int y = 0; y < 40; ++y) {
    for (int x = 10; x < 40; ++x) b.setPixel(x, y, grey(10));
  }
  return b;
}

TEST(WordRoom, RunsOverTheDarkColumnsAndStopsAtLightOrTheEdge) {
  const WordRoom room(darkBand(), 100);
  struct Case {
    int x, y, height, width;
  };
  for (const Case c : {Case{10, 0, 20, 30}, Case{25, 5, 30, 15}, Case{5, 0, 10, 0},
                       Case{39, 0, 40, 1}, Case{10, 30, 11, 0},  // rows past the bottom
                       Case{-1, 0, 5, 0}, Case{60, 0, 5, 0}}) {
    EXPECT_EQ(room.widthAt(c.x, c.y, c.height), c.width) << c.x << "," << c.y << " h " << c.height;
  }
  // Levels from the threshold up count as light.
  EXPECT_EQ(WordRoom(darkBand(), 10).widthAt(10, 0, 20), 0);
  EXPECT_EQ(WordRoom(darkBand(), 11).widthAt(10, 0, 20), 30);
}

TEST(WordRoom, AColumnNeedsHalfItsRowsDark) {
  Bitmap32 tone = darkBand();
  // Column 20 keeps 10 of 20 rows dark, column 30 only 9.
  for (int y = 0; y < 10; ++y) tone.setPixel(20, y, kWhite);
  for (int y = 0; y < 11; ++y) tone.setPixel(30, y, kWhite);
  const WordRoom room(tone, 100);
  EXPECT_EQ(room.widthAt(10, 0, 20), 20);  // columns 10..29
}

TEST(WordRoom, CoveredBoxesEndTheRoomAndPushTheFreeRowDown) {
  WordRoom room(darkBand(), 100);
  room.cover(25, 10, 32, 20);
  struct Case {
    int x, y, height, width;
  };
  for (const Case c : {Case{10, 0, 10, 30},    // above the box
                       Case{10, 5, 10, 15},    // rows 5..14 meet it at column 25
                       Case{10, 19, 5, 15},    // its last row
                       Case{10, 20, 10, 30},   // below it
                       Case{26, 12, 4, 0},     // inside it
                       Case{32, 12, 4, 8}}) {  // right of it
    EXPECT_EQ(room.widthAt(c.x, c.y, c.height), c.width) << c.x << "," << c.y << " h " << c.height;
  }
  // A box reaching over several bands of rows is found from each of them.
  room.cover(12, 30, 14, 100);
  EXPECT_EQ(room.widthAt(10, 33, 5), 2);
  EXPECT_EQ(room.firstFreeRow(28, 10), 20);
  EXPECT_EQ(room.firstFreeRow(28, 9), 9);
  EXPECT_EQ(room.firstFreeRow(13, 31), 40);  // to the bottom: no free row left
  room.cover(27, 20, 29, 25);                // a second box right under the first
  EXPECT_EQ(room.firstFreeRow(28, 12), 25);
}

}  // namespace
}  // namespace rw
