#include "platform/bitmap32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace rw {
namespace {

bool filledWith(const Bitmap32& b, Color32 fill) {
  return std::all_of(b.data(), b.data() + b.pixelCount(), [fill](Color32 c) { return c == fill; });
}

// Large enough that the fill itself is split between two threads.
TEST(Bitmap32Test, SetSizeWhileFillsEveryPixelBesideTheOtherWork) {
  Bitmap32 b(3, 3, 0xFF000000u);
  int ran = 0;
  b.setSizeWhile(2100, 2000, 0xFFFFFFFFu, [&] { ++ran; });
  EXPECT_EQ(ran, 1);
  ASSERT_EQ(b.width(), 2100);
  ASSERT_EQ(b.height(), 2000);
  EXPECT_TRUE(filledWith(b, 0xFFFFFFFFu));

  // Work that fails still leaves a finished raster behind its exception.
  EXPECT_THROW(b.setSizeWhile(50, 40, 0xFF123456u, [] { throw std::runtime_error("no font"); }),
               std::runtime_error);
  ASSERT_EQ(b.pixelCount(), 2000u);
  EXPECT_TRUE(filledWith(b, 0xFF123456u));

  // A raster no memory can hold is sized on the helper thread; the shortage still reaches the
  // caller, after the other work.
  EXPECT_THROW(b.setSizeWhile(1 << 30, 1 << 30, 0xFF000000u, [&] { ++ran; }), std::bad_alloc);
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace rw
