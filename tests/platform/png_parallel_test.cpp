#include "platform/png_parallel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/random.h"
#include "platform/image_io.h"
#include "support/test_home.h"

namespace rw {
namespace {

// Large pictures go through the banded encoder; they must read back bit for bit.
class PngParallelTest : public test::HomeTest {};

TEST_F(PngParallelTest, LargePicturesRoundTripExactly) {
  RandomGenerator random(5);
  struct Case {
    bool alpha;
    int width;
    int height;
  };
  for (const Case c : {Case{true, 1201, 997}, Case{false, 1500, 700}, Case{false, 1000, 1001}}) {
    Bitmap32 picture(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Smooth areas with noise, like art: long runs and varied bytes both.
        const unsigned noise = static_cast<unsigned>(random(4));
        picture.setPixel(x, y, argb(c.alpha ? random(256) : 255, (x / 7 + noise) & 255,
                                    (y / 5) & 255, (x + y) & 255));
      }
    }
    const std::string path = (home.path() / "big.png").string();
    ASSERT_TRUE(writePng(picture, path, 300, kFastPngCompression, true));
    const Result<Bitmap32> back = readImageFile(path);
    ASSERT_TRUE(back) << back.message();
    EXPECT_TRUE(*back == picture) << c.width << "x" << c.height;
  }
}

TEST_F(PngParallelTest, OpaqueExportDropsAlpha) {
  Bitmap32 picture(1100, 1000, 0x00112233u);  // glyph pixels carry alpha 0
  const std::string path = (home.path() / "opaque.png").string();
  ASSERT_TRUE(writePng(picture, path, 300, kFastPngCompression, false));
  const Result<Bitmap32> back = readImageFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixel(500, 500), 0xFF112233u);
}

}  // namespace
}  // namespace rw
