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

// The helper making pages present works from the bottom up and the writer, as the mosaic's
// painter, from the top down, so the helper comes to pages already written: nothing written
// may be lost. Resizing afterwards works as usual.
TEST(Bitmap32Test, PagesMadePresentBesideAWriterKeepEveryWrite) {
  Bitmap32 b(3, 3, 0xFF000000u);
  const auto shade = [](int y) { return argb(255, y & 255, (y >> 8) & 255, 7); };
  {
    PagesInBackground pages = b.setSizePagesLater(2100, 2000);
    ASSERT_EQ(b.width(), 2100);
    ASSERT_EQ(b.height(), 2000);
    for (int y = 0; y < b.height(); ++y) std::fill(b.row(y), b.row(y) + b.width(), shade(y));
  }
  for (int y = 0; y < b.height(); ++y) {
    ASSERT_TRUE(std::all_of(b.row(y), b.row(y) + b.width(), [&](Color32 c) { return c == shade(y); }))
        << "row " << y;
  }
  b.setSize(50, 40, 0xFF123456u);
  EXPECT_TRUE(filledWith(b, 0xFF123456u));
  { PagesInBackground none = b.setSizePagesLater(0, 0); }
  EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace rw
