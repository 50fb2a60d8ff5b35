#include "platform/png_parallel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>

#include "app/random.h"
#include "engines/engine.h"
#include "platform/image_io.h"
#include "sources/picture_source.h"
#include "sources/text_source.h"
#include "support/test_home.h"

namespace rw {
namespace {

// Large pictures go through the banded encoder; they must read back bit for bit.
class PngParallelTest : public test::HomeTest {};

TEST_F(PngParallelTest, LargePicturesRoundTripExactly) {
  RandomGenerator random(5);
  struct Case {
    bool alpha;  // else opaque, written as RGB: a width that is no multiple of 4 too
    int width;
    int height;
  };
  for (const Case c : {Case{true, 1201, 997}, Case{false, 1500, 700}, Case{false, 1003, 1001}}) {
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

// On real art the banded encoder's file is no larger than the one libpng and zlib write with
// the same filter and run-length strategy (the small-picture path of writePng).
TEST_F(PngParallelTest, MosaicFileIsNoLargerThanZlibsAtTheFastLevel) {
  Workspace ws;
  ws.resolveFolders();
  ws.random.seed(7);
  ASSERT_TRUE(OpenPicture(ws, test::shippedDataFile("samples/Runeweave_E.jpg")).isOk());
  ws.TextFile = test::shippedDataFile("samples/Lexiweave_E.txt");
  ASSERT_TRUE(ReadText(ws, ws.TextFile).isOk());
  TextRenderer text;
  RunContext silent;
  ASSERT_TRUE(findEngine(Engine::TextMosaic)->start(ws, silent, text, EngineOutputs{}).isOk());
  const Bitmap32& mosaic = ws.result(Engine::TextMosaic).picture;
  ASSERT_LT(static_cast<long long>(mosaic.width()) * mosaic.height(), 1'000'000);

  const std::string zlibPath = (home.path() / "zlib.png").string();
  ASSERT_TRUE(writePng(mosaic, zlibPath, 300, kFastPngCompression, false));
  const std::string bandedPath = (home.path() / "banded.png").string();
  std::FILE* out = std::fopen(bandedPath.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(writePngParallel(mosaic, out, 300, false));
  std::fclose(out);
  EXPECT_LE(std::filesystem::file_size(bandedPath), std::filesystem::file_size(zlibPath));
  const Result<Bitmap32> back = readImageFile(bandedPath);
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(back->pixel(10, 10) | 0xFF000000u, mosaic.pixel(10, 10) | 0xFF000000u);
}

}  // namespace
}  // namespace rw
