/*
 * Exercises the picture readers and writers through real files, checking what comes back pixel by
 * pixel and the headers byte by byte. The tests share a fixture that gives each one a scratch
 * folder of its own, where files are written by the writers, by a hand-made BMP builder, or by
 * patching and cutting real files. Rasters come from seeded or computed generators, so the
 * expected pixels are known without a stored copy. Refusals are checked by the wording of the
 * error message, and the writer tests also list the folder afterwards to show that no temporary
 * file stayed behind.
 */
#include "platform/image_io.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/pixels.h"
#include "support/file_size_limit.h"
#include "support/test_home.h"

// The fixtures in tests/data/images/ are tiny pictures made once with ImageMagick 6:
//   colors.ppm = 4 x 2 pixels: red, lime, blue, white / black, #808080, yellow, cyan
//   palette.png         convert colors.ppm -strip PNG8:palette.png
//   palette4.png        convert colors.ppm -strip -define png:bit-depth=4 PNG8:palette4.png
//   palette_trns.png    convert colors.ppm -alpha set -fill none -draw 'color 3,1 point'
//                               -strip PNG8:palette_trns.png
//   rgb16.png           convert colors.ppm -depth 16 -strip PNG48:rgb16.png
//   rgba16.png          convert colors.ppm -alpha set -channel A -evaluate set 50% +channel
//                               -depth 16 -strip PNG64:rgba16.png
//   interlaced.png      convert colors.ppm -interlace PNG -strip PNG24:interlaced.png
//   greys.pgm = 4 x 2 greys 00 40 80 FF / 10 C0 20 F0
//   grey8.png, grey16.png  convert greys.pgm [-depth 16] -strip -define png:color-type=0
//                               -define png:bit-depth=8|16 ...
//   grey1.png           a 4 x 2 black/white checkerboard with png:bit-depth=1
//   grey_alpha.png      greys.pgm with alpha 25%, png:color-type=4
//   grey.jpg            16 x 16, left half #202020, right half #E0E0E0, -colorspace Gray
//   cmyk.jpg            16 x 16 quadrants red, lime / blue, white, -colorspace CMYK
//   progressive.jpg     convert -size 16x16 gradient:'#ff0000-#0000ff' -strip -quality 90
//                               -interlace JPEG progressive.jpg  (top red, bottom blue)

namespace rw {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Lists bare names, one level deep. Returning a set lets a test compare the whole folder content
// in one step whatever order the directory yields, so a leftover temporary file shows up as an
// extra name.
std::set<std::string> folderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Reads four bytes with the most significant first, as PNG stores its numbers. The caller must
// make sure that at + 3 is inside the buffer, since nothing is checked here.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
         (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Takes one 32-bit draw of the generator as a whole ARGB pixel, so the same size and seed give the
// same raster on every run. Both sides must be at least 1 when opaque is false, because the first
// and last pixels are then rewritten.
Bitmap32 randomRaster(int w, int h, unsigned seed, bool opaque) {
  std::mt19937 rng(seed);
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color32 c = rng();
      if (opaque) c |= 0xff000000u;
      b.setPixel(x, y, c);
    }
  if (!opaque) {  // make sure the extremes are there
    // Only the alpha byte is cleared. The random colour stays underneath, so a format that loses
    // the colour of transparent pixels fails the comparison.
    b.setPixel(0, 0, b.pixel(0, 0) & 0x00ffffffu);
    b.setPixel(w - 1, h - 1, b.pixel(w - 1, h - 1) | 0xff000000u);
  }
  return b;
}

// Builds an opaque gradient with little detail, which JPEG can store with small errors. Both sides
// must be at least 2, because the sums divide by w - 1 and h - 1. At 8 pixels wide, x = 1 gives
// red 255 / 7 = 36 and x = 7 gives 255.
Bitmap32 smoothRaster(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y,
                 argb(255, x * 255 / (w - 1), y * 255 / (h - 1), (x + y) * 255 / (w + h - 2)));
  return b;
}

// The shared sample pictures sit beside the repository (or at /work/shared on a developer's
// machine); RW_SHARED_TESTDATA overrides both.
fs::path sharedPicture(const std::string& name) {
  // The folders are tried in the order they are added, so the environment variable wins when it
  // holds the picture. If no folder has it the result is an empty path, which the caller must test
  // for.
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("RW_SHARED_TESTDATA")) candidates.emplace_back(env);
  candidates.push_back(fs::path(RW_TESTDATA_DIR) / ".." / ".." / ".." / "shared" / "testdata");
  candidates.emplace_back("/work/shared/testdata");
  for (const fs::path& c : candidates)
    if (fs::exists(c / name)) return c / name;
  return {};
}

// Gives each test an empty folder before it starts and removes it afterwards. Tests can therefore
// reuse simple file names and make statements about the entire folder content.
class ImageIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter separates tests within one process and the process id separates test processes
    // running side by side, so two tests do not meet in one folder.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("rw_image_io_") + std::to_string(::getpid()) + "_" +
                       std::to_string(counter++) + "_" + info->name();
    // A slash in a test name would otherwise split the folder name into two path levels.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::path(::testing::TempDir()) / name;
    // Process ids come round again, so a folder of the same name may be left from an earlier run.
    // Its files would upset the tests that list the folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code, a failed clean-up does not throw out of the teardown and turn a passed
    // test into a failed one.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// ---------------------------------------------------------------------------------------
// Round trips

TEST_F(ImageIoTest, PngRoundTripKeepsEveryPixelAtEveryCompressionLevel) {
  const Bitmap32 withAlpha = randomRaster(37, 23, 1, false);
  const Bitmap32 opaque = randomRaster(41, 19, 2, true);
  // Both files are overwritten in each round, so the header checks after the loop look at the
  // files from level 9.
  for (int level : {0, 1, 2, 6, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(writePng(withAlpha, path("a.png"), 300, level));
    auto a = readImageFile(path("a.png"));
    ASSERT_TRUE(a) << a.message();
    EXPECT_EQ(*a, withAlpha);

    ASSERT_TRUE(writePng(opaque, path("o.png"), 300, level));
    auto o = readImageFile(path("o.png"));
    ASSERT_TRUE(o) << o.message();
    EXPECT_EQ(*o, opaque);
  }
  // An opaque raster is stored without an alpha channel (colour type 2), one with any
  // transparency as RGBA (colour type 6).
  EXPECT_EQ(test::readFileBytes(path("o.png"))[25], 2);
  // Byte 25 is the colour type: 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 of
  // width, 4 of height and 1 of bit depth come before it.
  EXPECT_EQ(test::readFileBytes(path("a.png"))[25], 6);

  // Picture exports drop alpha: the colours stay, every pixel reads back opaque.
  ASSERT_TRUE(writePng(withAlpha, path("x.png"), 300, kFastPngCompression, false));
  auto x = readImageFile(path("x.png"));
  ASSERT_TRUE(x) << x.message();
  EXPECT_EQ(test::readFileBytes(path("x.png"))[25], 2);
  for (std::size_t i = 0; i < withAlpha.pixelCount(); ++i)
    ASSERT_EQ(x->data()[i], withAlpha.data()[i] | 0xff000000u) << "pixel " << i;
}

TEST_F(ImageIoTest, Bmp32RoundTripKeepsAlphaExactly) {
  Bitmap32 mixed = randomRaster(13, 7, 3, false);
  mixed.setPixel(5, 3, 0x00123456);  // colour under a fully transparent pixel survives
  // Every alpha here is 0 and must come back as 0, while ReadsBmpVariants expects a plain 32-bit
  // file with zero alpha bytes to read as opaque. The reader must be able to tell the two files
  // apart, so a change to either side has to keep both tests passing.
  const Bitmap32 allTransparent(6, 4, 0x00abcdef);
  const Bitmap32 opaque = randomRaster(5, 9, 4, true);
  for (const Bitmap32* b :
       std::initializer_list<const Bitmap32*>{&mixed, &allTransparent, &opaque}) {
    ASSERT_TRUE(writeBmp32(*b, path("r.bmp")));
    auto back = readImageFile(path("r.bmp"));
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(*back, *b);
  }
  // The file left over from the loop is the opaque 5 x 9 raster. Its size is 14 bytes of file
  // header, 40 of info header and 180 of pixels, 234 in all; rows of 4-byte pixels need no
  // padding.
  const Bytes bytes = test::readFileBytes(path("r.bmp"));
  ASSERT_EQ(bytes.size(), 54u + 5 * 9 * 4);
  EXPECT_EQ(bytes[14], 40);  // BITMAPINFOHEADER
  EXPECT_EQ(bytes[28], 32);  // bits per pixel
}

// A row of 7 pixels takes 21 bytes and is padded to 24. If writer and reader disagreed on that,
// each row after the first would be shifted and the colours would differ.
TEST_F(ImageIoTest, Bmp24RoundTripKeepsColoursAndDropsAlpha) {
  const Bitmap32 b = randomRaster(7, 5, 5, false);  // odd width: rows need padding
  ASSERT_TRUE(writeBmp24(b, path("r.bmp")));
  auto back = readImageFile(path("r.bmp"));
  ASSERT_TRUE(back) << back.message();
  ASSERT_EQ(back->width(), 7);
  ASSERT_EQ(back->height(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(back->pixel(x, y), b.pixel(x, y) | 0xff000000u);
}

TEST_F(ImageIoTest, JpegRoundTripStaysCloseAndOpaque) {
  Bitmap32 b = smoothRaster(64, 48);
  // Alpha is 255 everywhere at first, so the mask leaves 0x40 in each pixel. A writer that blended
  // the colours with alpha would darken or lighten the picture far beyond the tolerance below.
  for (std::size_t i = 0; i < b.pixelCount(); ++i) b.data()[i] &= 0x40ffffffu;  // alpha is dropped
  ASSERT_TRUE(writeJpeg(b, path("r.jpg")));
  auto back = readImageFile(path("r.jpg"));
  ASSERT_TRUE(back) << back.message();
  ASSERT_EQ(back->width(), 64);
  ASSERT_EQ(back->height(), 48);
  // The picture read back is expected to be opaque, so the reference gets alpha 255 again before
  // the comparison.
  for (std::size_t i = 0; i < b.pixelCount(); ++i) b.data()[i] |= 0xff000000u;
  // JPEG is lossy, so the check allows a small difference per channel instead of asking for
  // equality.
  EXPECT_LE(test::maxChannelDifference(*back, b), 6);
}

TEST_F(ImageIoTest, WritersRecordTheResolution) {
  const Bitmap32 b = smoothRaster(8, 8);
  for (int dpi : {300, 72}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    ASSERT_TRUE(writePng(b, path("d.png"), dpi));
    const Bytes png = test::readFileBytes(path("d.png"));
    bool found = false;
    // Walks the PNG chunks, starting after the 8-byte signature. Each chunk is a 4-byte length, a
    // 4-byte type, the data and a 4-byte CRC, so the next one starts 12 + length further on. The
    // loop condition keeps the length and type reads inside the file.
    for (std::size_t at = 8; at + 12 <= png.size();) {
      const std::uint32_t length = be32(png, at);
      if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "pHYs") {
        ASSERT_EQ(length, 9u);
        // PNG stores pixels per metre as whole numbers. 300 dpi is about 11811 per metre, and
        // 11811 * 0.0254 = 299.9994 rounds back to 300; 72 dpi becomes 2835, which gives 72.009
        // and rounds back to 72.
        const std::uint32_t x = be32(png, at + 8), y = be32(png, at + 12);
        EXPECT_EQ(png[at + 16], 1);  // unit: metre
        EXPECT_EQ(std::lround(x * 0.0254), dpi);
        EXPECT_EQ(y, x);
        found = true;
      }
      at += 12 + length;
    }
    EXPECT_TRUE(found);

    ASSERT_TRUE(writeJpeg(b, path("d.jpg"), 95, dpi));
    const Bytes jpg = test::readFileBytes(path("d.jpg"));
    ASSERT_GT(jpg.size(), 20u);
    EXPECT_EQ(jpg[2], 0xff);
    EXPECT_EQ(jpg[3], 0xe0);  // APP0 right after SOI
    // The explicit length 5 keeps the closing zero byte in the expected string; without it the
    // string would end after four letters. The text begins at byte 6, after the start marker, the
    // APP0 marker and the segment length, two bytes each.
    EXPECT_EQ(std::string(jpg.begin() + 6, jpg.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(jpg[13], 1);  // density in dots per inch
    EXPECT_EQ((jpg[14] << 8) | jpg[15], dpi);
    EXPECT_EQ((jpg[16] << 8) | jpg[17], dpi);

    ASSERT_TRUE(writeBmp32(b, path("d.bmp"), dpi));
    const Bytes bmp = test::readFileBytes(path("d.bmp"));
    // BMP numbers have the least significant byte first, the reverse of PNG and JPEG. Byte 38 is
    // the horizontal resolution in pixels per metre, 24 bytes into the info header.
    const std::uint32_t ppm = bmp[38] | (bmp[39] << 8) | (bmp[40] << 16) | (bmp[41] << 24);
    EXPECT_EQ(std::lround(ppm * 0.0254), dpi);
  }
}

// ---------------------------------------------------------------------------------------
// Real pictures and fixtures

TEST_F(ImageIoTest, ReadsTheSamplePhotographs) {
  const fs::path png = sharedPicture("coffee.png"), jpg = sharedPicture("coffee.jpg");
  // The photographs are not part of the fixtures, so a machine without them skips the test and
  // does not fail it.
  if (png.empty() || jpg.empty()) GTEST_SKIP() << "shared test pictures not found";
  auto a = readImageFile(png.string());
  auto b = readImageFile(jpg.string());
  ASSERT_TRUE(a) << a.message();
  ASSERT_TRUE(b) << b.message();
  for (const Bitmap32* p : {&*a, &*b}) {
    ASSERT_EQ(p->width(), 600);
    ASSERT_EQ(p->height(), 400);
    for (std::size_t i = 0; i < p->pixelCount(); ++i) ASSERT_EQ(alphaOf(p->data()[i]), 255);
  }
  // The same photograph through both decoders: a swapped channel or a flipped picture
  // would be far off.
  double total = 0;
  // One index serves both rasters because their sizes were just asserted to be equal. The sum runs
  // over three channels, so dividing by three times the pixel count gives the mean difference per
  // channel.
  for (std::size_t i = 0; i < a->pixelCount(); ++i) {
    const Color32 pa = a->data()[i], pb = b->data()[i];
    total += std::abs(redOf(pa) - redOf(pb)) + std::abs(greenOf(pa) - greenOf(pb)) +
             std::abs(blueOf(pa) - blueOf(pb));
  }
  EXPECT_LT(total / (3.0 * a->pixelCount()), 4.0);
  // Its content: a red-brown cup, so red outweighs blue on average.
  double red = 0, blue = 0;
  for (std::size_t i = 0; i < a->pixelCount(); ++i) {
    red += redOf(a->data()[i]);
    blue += blueOf(a->data()[i]);
  }
  // This catches what the comparison cannot: if both decoders swapped red and blue, the two
  // pictures would still agree with each other.
  EXPECT_GT(red, blue * 1.1);
}

// Pairs a fixture file with the eight pixels it must decode to.
struct FixtureCase {
  const char* file;
  std::vector<Color32> pixels;  // 4 x 2, row by row
};

TEST_F(ImageIoTest, ReadsEveryPngColourType) {
  const std::vector<Color32> colours = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff,
                                        0xff000000, 0xff808080, 0xffffff00, 0xff00ffff};
  std::vector<Color32> transparentLast = colours;
  // Index 7 is column 3 of row 1, the point cleared when the fixture was made. Its colour is
  // expected to be 0 as well as its alpha.
  transparentLast[7] = 0x00000000;
  std::vector<Color32> halfAlpha;
  // Half of 255 is 127.5, which rounds to 128, so 50% alpha is expected as 0x80. The colours must
  // stay at full strength and not be multiplied by alpha.
  for (Color32 c : colours) halfAlpha.push_back((c & 0x00ffffffu) | 0x80000000u);
  const std::vector<Color32> greys = {0xff000000, 0xff404040, 0xff808080, 0xffffffff,
                                      0xff101010, 0xffc0c0c0, 0xff202020, 0xfff0f0f0};
  std::vector<Color32> greysQuarterAlpha;
  // A quarter of 255 is 63.75, which rounds to 64, so 25% alpha is expected as 0x40.
  for (Color32 c : greys) greysQuarterAlpha.push_back((c & 0x00ffffffu) | 0x40000000u);
  const std::vector<Color32> checker = {0xff000000, 0xffffffff, 0xffffffff, 0xff000000,
                                        0xffffffff, 0xff000000, 0xff000000, 0xffffffff};
  const FixtureCase cases[] = {
      {"palette.png", colours},
      {"palette4.png", colours},
      {"palette_trns.png", transparentLast},
      {"rgb16.png", colours},
      {"rgba16.png", halfAlpha},
      {"interlaced.png", colours},
      {"grey8.png", greys},
      {"grey16.png", greys},
      {"grey1.png", checker},
      {"grey_alpha.png", greysQuarterAlpha},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    auto r = readImageFile(test::testImage(c.file).string());
    ASSERT_TRUE(r) << r.message();
    ASSERT_EQ(r->width(), 4);
    ASSERT_EQ(r->height(), 2);
    // The index turns into a column and a row of the 4-pixel-wide picture: 6 is column 2 of row 1.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r->pixel(i % 4, i / 4), c.pixels[i]) << "pixel " << i;
  }
}

TEST_F(ImageIoTest, ReadsGreyAndCmykJpeg) {
  auto grey = readImageFile(test::testImage("grey.jpg").string());
  ASSERT_TRUE(grey) << grey.message();
  ASSERT_EQ(grey->width(), 16);
  ASSERT_EQ(grey->height(), 16);
  // One raster serves as the reference for both pictures. That works because each pair of loops
  // sets all 256 pixels again.
  Bitmap32 expected(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) expected.setPixel(x, y, x < 8 ? 0xff202020 : 0xffe0e0e0);
  // The step from dark to light lies at x = 8, on the border between two 8 x 8 JPEG blocks. Each
  // block is therefore flat and the tolerance can be small.
  EXPECT_LE(test::maxChannelDifference(*grey, expected), 3);

  auto cmyk = readImageFile(test::testImage("cmyk.jpg").string());
  ASSERT_TRUE(cmyk) << cmyk.message();
  ASSERT_EQ(cmyk->width(), 16);
  ASSERT_EQ(cmyk->height(), 16);
  // Dividing by 8 picks the quadrant: the pixel at x = 9, y = 3 gives row 0, column 1, which is
  // lime.
  const Color32 quadrant[2][2] = {{0xffff0000, 0xff00ff00}, {0xff0000ff, 0xffffffff}};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) expected.setPixel(x, y, quadrant[y / 8][x / 8]);
  EXPECT_LE(test::maxChannelDifference(*cmyk, expected), 8);
}

// ---------------------------------------------------------------------------------------
// BMP variants, built byte by byte

struct BmpSpec {
  std::string name = {};
  int headerSize = 40;
  int width = 3;
  int height = 2;  // negative: top-down
  int bpp = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette = {};  // 0x00RRGGBB
  std::vector<std::uint32_t> masks = {};    // after a 40-byte header, or inside a V4/V5 one
  // The bytes go into the file unchanged, so they must already contain row padding, the row order
  // that fits the sign of the height, and any run-length codes.
  Bytes pixels = {};                        // as stored in the file
  std::vector<Color32> expected = {};       // top-down, row by row
};

// Lays out file header, info header, masks if they follow the header, palette and pixels, and
// computes the pixel offset from those parts. With three masks after a 40-byte header it is 14 +
// 40 + 12 = 66; with six palette colours it is 14 + 40 + 24 = 78. Sizes are not checked, so that
// the tests can also describe files whose header promises more than they hold.
Bytes buildBmp(const BmpSpec& s) {
  const bool core = s.headerSize == 12;
  // Headers of 52 bytes and more have room for the masks. In both layouts the masks start at byte
  // 54; the difference is whether they add to the pixel offset or are already counted in the
  // header size.
  const bool masksInHeader = s.headerSize >= 52;
  const std::size_t masksAfter = (!masksInHeader && !s.masks.empty()) ? 4 * s.masks.size() : 0;
  // The 12-byte header goes with palette entries of three bytes, the longer ones with entries of
  // four.
  const std::size_t paletteBytes = s.palette.size() * (core ? 3 : 4);
  const std::size_t offset = 14 + s.headerSize + masksAfter + paletteBytes;
  // All header bytes start as zero, so fields not set below, such as the resolution, read as 0.
  Bytes b(offset, 0);
  b[0] = 'B';
  b[1] = 'M';
  test::put32(b, 2, static_cast<std::uint32_t>(offset + s.pixels.size()));
  test::put32(b, 10, static_cast<std::uint32_t>(offset));
  test::put32(b, 14, s.headerSize);
  // This header has 16-bit width and height at bytes 18 and 20, so everything after them sits at
  // other offsets than in the longer headers.
  if (core) {
    test::put16(b, 18, s.width);
    test::put16(b, 20, s.height);
    test::put16(b, 22, 1);
    test::put16(b, 24, s.bpp);
  } else {
    test::put32(b, 18, static_cast<std::uint32_t>(s.width));
    // A negative height is stored in two's complement: -2 becomes 0xfffffffe, which marks the rows
    // as running from top to bottom.
    test::put32(b, 22, static_cast<std::uint32_t>(s.height));
    test::put16(b, 26, 1);
    test::put16(b, 28, s.bpp);
    test::put32(b, 30, s.compression);
    test::put32(b, 34, static_cast<std::uint32_t>(s.pixels.size()));
    test::put32(b, 46, static_cast<std::uint32_t>(s.palette.size()));
    for (std::size_t i = 0; i < s.masks.size(); ++i)
      test::put32(b, (masksInHeader ? 54 : 14 + 40) + 4 * i, s.masks[i]);
  }
  std::size_t at = 14 + s.headerSize + masksAfter;
  // Entries are stored blue first, so 0xff0000 (red) becomes the bytes 00 00 ff. The longer
  // headers add a fourth byte, left at 0.
  for (std::uint32_t c : s.palette) {
    b[at++] = static_cast<std::uint8_t>(c);
    b[at++] = static_cast<std::uint8_t>(c >> 8);
    b[at++] = static_cast<std::uint8_t>(c >> 16);
    if (!core) b[at++] = 0;
  }
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

TEST_F(ImageIoTest, ReadsBmpVariants) {
  // Most cases show the same 3 x 2 picture: red, lime, blue / white, black, grey.
  const std::vector<Color32> picture = {0xffff0000, 0xff00ff00, 0xff0000ff,
                                        0xffffffff, 0xff000000, 0xff808080};
  const std::vector<std::uint32_t> palette = {0xff0000, 0x00ff00, 0x0000ff,
                                              0xffffff, 0x000000, 0x808080};
  // Three pixels take 9 bytes and are padded to 12. Bytes run blue, green, red, and the first 12
  // hold the lower row of the picture: white, black, grey.
  const Bytes rgb24BottomUp = {0xff, 0xff, 0xff, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0,
                               0,    0,    0xff, 0, 0xff, 0, 0xff, 0,    0,    0, 0, 0};
  const Bytes rgb24TopDown = {0,    0,    0xff, 0, 0xff, 0, 0xff, 0,    0,    0, 0, 0,
                              0xff, 0xff, 0xff, 0, 0,    0, 0x80, 0x80, 0x80, 0, 0, 0};
  std::vector<BmpSpec> cases;
  cases.push_back({.name = "24-bit bottom-up", .pixels = rgb24BottomUp, .expected = picture});
  cases.push_back(
      {.name = "24-bit top-down", .height = -2, .pixels = rgb24TopDown, .expected = picture});
  cases.push_back({.name = "24-bit core header",
                   .headerSize = 12,
                   .pixels = rgb24BottomUp,
                   .expected = picture});
  // Each byte is a palette index and the fourth byte of a row is padding. The lower row 3, 4, 5
  // comes first.
  cases.push_back({.name = "8-bit palette",
                   .bpp = 8,
                   .palette = palette,
                   .pixels = {3, 4, 5, 0, 0, 1, 2, 0},
                   .expected = picture});
  // The high half of a byte is the left pixel: 0x34 0x50 gives the indexes 3, 4, 5, and the unused
  // last half is ignored. Two more bytes fill the row to four.
  cases.push_back({.name = "4-bit palette",
                   .bpp = 4,
                   .palette = palette,
                   .pixels = {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0},
                   .expected = picture});
  // The top bit is the leftmost pixel. 0x40 is 010 in its first three bits, so the lower row is
  // black, white, black; 0xa0 is 101, so the upper row is white, black, white.
  cases.push_back(
      {.name = "1-bit palette",
       .bpp = 1,
       .palette = {0x000000, 0xffffff},
       .pixels = {0x40, 0, 0, 0, 0xa0, 0, 0, 0},
       .expected = {0xffffffff, 0xff000000, 0xffffffff, 0xff000000, 0xffffffff, 0xff000000}});
  // Covers both kinds of RLE code. 0, 3 announces three literal indexes 3, 4, 5, followed by a
  // fill byte because literals take an even number of bytes. 0, 0 ends the row, then three runs of
  // length 1 give the indexes 0, 1, 2, and 0, 1 ends the picture.
  cases.push_back({.name = "8-bit RLE",
                   .bpp = 8,
                   .compression = 1,
                   .palette = palette,
                   .pixels = {0, 3, 3, 4, 5, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1},
                   .expected = picture});
  // Here the literal indexes 3, 4, 5 fit two bytes, already an even number, so no fill byte
  // follows. The run 2, 0x01 alternates between the two halves of its byte and yields the indexes
  // 0 and 1; the run 1, 0x20 uses only the high half, 2.
  cases.push_back({.name = "4-bit RLE",
                   .bpp = 4,
                   .compression = 2,
                   .palette = palette,
                   .pixels = {0, 3, 0x34, 0x50, 0, 0, 2, 0x01, 1, 0x20, 0, 1},
                   .expected = picture});
  // 5-5-5: 16 of 31 is 132 in eight bits.
  cases.push_back(
      {.name = "16-bit 555",
       .bpp = 16,
       .pixels = {0xff, 0x7f, 0, 0, 0x10, 0x42, 0, 0, 0, 0x7c, 0xe0, 0x03, 0x1f, 0, 0, 0},
       .expected = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0xff000000, 0xff848484}});
  // The masks give green six bits and the others five, and each must stretch to the full 0 to 255.
  // Pixels are stored low byte first, so e0 07 is 0x07e0, pure green. Two bytes pad each row of 6
  // to 8.
  cases.push_back(
      {.name = "16-bit 565 bit fields",
       .bpp = 16,
       .compression = 3,
       .masks = {0xf800, 0x07e0, 0x001f},
       .pixels = {0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0xe0, 0x07, 0x1f, 0, 0, 0},
       .expected = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 0xff000000, 0xff000000}});
  // A 32-bit BMP whose alpha bytes are all 0 comes from a writer that ignored alpha.
  cases.push_back({.name = "32-bit, alpha all zero",
                   .width = 2,
                   .height = 1,
                   .bpp = 32,
                   .pixels = {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0},
                   .expected = {0xff112233, 0xff445566}});
  // One alpha byte other than 0 is enough for the alpha channel to count, so the first pixel stays
  // fully transparent here, unlike in the case before.
  cases.push_back({.name = "32-bit with alpha",
                   .width = 2,
                   .height = 1,
                   .bpp = 32,
                   .pixels = {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0x80},
                   .expected = {0x00112233, 0x80445566}});
  // The four masks lie inside the 124-byte header, so the pixels start at 14 + 124 = 138. The
  // fourth mask declares alpha, and the first pixel must come back with exactly 0x10.
  cases.push_back({.name = "32-bit V5 with alpha mask",
                   .headerSize = 124,
                   .width = 2,
                   .height = -1,
                   .bpp = 32,
                   .compression = 3,
                   .masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000},
                   .pixels = {0x33, 0x22, 0x11, 0x10, 0x66, 0x55, 0x44, 0xff},
                   .expected = {0x10112233, 0xff445566}});
  for (const BmpSpec& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(path("v.bmp"), buildBmp(c));
    auto r = readImageFile(path("v.bmp"));
    ASSERT_TRUE(r) << r.message();
    // The height in the case may be negative to mark the row order, but the picture read back has
    // a positive one, and its expected pixels are listed from the top in either case.
    const int w = c.width, h = std::abs(c.height);
    ASSERT_EQ(r->width(), w);
    ASSERT_EQ(r->height(), h);
    for (int i = 0; i < w * h; ++i)
      EXPECT_EQ(r->pixel(i % w, i / w), c.expected[i]) << "pixel " << i;
  }
}

// ---------------------------------------------------------------------------------------
// Damaged, hostile and oversized files

void expectReadFails(const std::string& file, const std::string& fragment) {
  // The message must quote the full path and contain the given fragment, which shows that the file
  // was refused for the intended reason. A failed ASSERT returns from this helper only, so the
  // calling test goes on with its next file.
  auto r = readImageFile(file);
  ASSERT_FALSE(r) << file << " was accepted";
  EXPECT_NE(r.message().find("'" + file + "'"), std::string::npos) << r.message();
  EXPECT_NE(r.message().find(fragment), std::string::npos) << r.message();
}

TEST_F(ImageIoTest, TruncatedFilesAreReportedAsDamaged) {
  const Bitmap32 b = randomRaster(64, 40, 6, false);
  ASSERT_TRUE(writePng(b, path("t.png")));
  ASSERT_TRUE(writeJpeg(b, path("t.jpg")));
  ASSERT_TRUE(writeBmp32(b, path("t.bmp")));
  ASSERT_TRUE(writeBmp24(b, path("t24.bmp")));
  for (const char* name : {"t.png", "t.jpg", "t.bmp", "t24.bmp"}) {
    const Bytes whole = test::readFileBytes(path(name));
    // Cuts at half and at nine tenths remove part of the picture data while the headers remain
    // intact. The decoder starts normally and has to notice the missing rest, not return a partly
    // filled picture.
    for (double part : {0.5, 0.9}) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(part));
      const Bytes cut(whole.begin(),
                      whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * part));
      test::writeFile(path("cut"), cut);
      expectReadFails(path("cut"), "damaged");
    }
    // These cuts end within the signature or the headers. A single byte is too little to recognise
    // any of the three formats, and 30 bytes stop before the end of the PNG header chunk (33) and
    // of the BMP headers (54).
    for (std::size_t keep : {std::size_t(1), std::size_t(2), std::size_t(9), std::size_t(30)}) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(keep) + " bytes");
      test::writeFile(path("cut"), Bytes(whole.begin(), whole.begin() + keep));
      expectReadFails(path("cut"), "damaged");
    }
  }
}

TEST_F(ImageIoTest, GarbageAndNonFilesAreRefused) {
  std::mt19937 rng(7);
  Bytes noise(4096);
  for (auto& v : noise) v = static_cast<std::uint8_t>(rng());
  const Bytes pngMagic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const Bytes jpegMagic = {0xff, 0xd8, 0xff};
  const Bytes bmpMagic = {'B', 'M'};
  for (const Bytes* magic : {&pngMagic, &jpegMagic, &bmpMagic}) {
    // A correct signature sends the noise on to the decoder of that format, so it is the decoder
    // that must refuse it. The plain noise further down covers the step before that, where the
    // format is recognised.
    Bytes file = *magic;
    file.insert(file.end(), noise.begin(), noise.end());
    test::writeFile(path("noise"), file);
    expectReadFails(path("noise"), "damaged");
  }
  test::writeFile(path("noise"), noise);
  expectReadFails(path("noise"), "damaged or not a supported format");
  test::writeFile(path("empty.png"), Bytes{});
  expectReadFails(path("empty.png"), "damaged");
  // A JPEG named .png is still read: the content decides.
  ASSERT_TRUE(writeJpeg(smoothRaster(8, 8), path("really_a_jpeg.png")));
  EXPECT_TRUE(readImageFile(path("really_a_jpeg.png")));

  expectReadFails(path("missing.png"), "does not exist");
  // The name ends in .png, so the refusal has to come from looking at what kind of file it is, not
  // at the name.
  fs::create_directories(dir_ / "folder.png");
  expectReadFails(path("folder.png"), "not an ordinary file");
}

TEST_F(ImageIoTest, ProgressiveJpegIsReadButEndlessScansAreNot) {
  auto r = readImageFile(test::testImage("progressive.jpg").string());
  ASSERT_TRUE(r) << r.message();
  ASSERT_EQ(r->width(), 16);
  EXPECT_GT(redOf(r->pixel(8, 0)), 240);
  EXPECT_GT(blueOf(r->pixel(8, 15)), 190);

  // The last scan repeated 600 times: each repeat costs a pass over the picture.
  const Bytes file = test::readFileBytes(test::testImage("progressive.jpg"));
  std::size_t lastScan = 0;
  // Each start-of-scan marker overwrites the one found before, which leaves the last. Compressed
  // data cannot imitate the marker, because JPEG puts a zero after each 0xff byte that belongs to
  // the data.
  for (std::size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xff && file[i + 1] == 0xda) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  // The last two bytes are the end marker. They are left off here and from each repeated scan,
  // then added once at the end; otherwise a decoder would stop before it reached the repeats.
  Bytes hostile(file.begin(), file.end() - 2);
  for (int i = 0; i < 600; ++i)
    hostile.insert(hostile.end(), file.begin() + lastScan, file.end() - 2);
  hostile.push_back(0xff);
  hostile.push_back(0xd9);
  test::writeFile(path("scans.jpg"), hostile);
  expectReadFails(path("scans.jpg"), "progressive scans");
}

// The sizes are compared first because std::equal takes its length from the first raster and would
// read past the end of a smaller second one.
bool samePixels(const Bitmap32& a, const Bitmap32& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.data(), a.data() + a.pixelCount(), b.data());
}

// Large JPEGs are decoded by two decoders at once, the second from a row part-way down.
TEST_F(ImageIoTest, JpegSplitBetweenTwoDecodersGivesTheRowsOfOne) {
  // 120 x 133 plasma made with ImageMagick in each chroma sampling (an MCU row is 8 or 16
  // rows high, and 133 ends in part of one), in grey and in CMYK.
  for (const char* name : {"split_444.jpg", "split_420.jpg", "split_422.jpg", "split_440.jpg",
                           "split_grey.jpg", "split_cmyk.jpg"}) {
    const std::string file = test::testImage(name).string();
    // Empty options give the reference picture that each split below is compared with.
    const auto whole = readJpegFileWay(file, {});
    ASSERT_TRUE(whole) << name << ": " << whole.message();
    // The rows cover block borders (8, 16, 64, 120), rows inside a block (1, 13), the last row
    // (132), the height itself (133) and a row past the end (500). All of them must give the full
    // picture, so a split row that is not usable must not turn into an error.
    for (int row : {1, 8, 13, 16, 64, 120, 132, 133, 500}) {
      const auto split = readJpegFileWay(file, {.splitRow = row});
      ASSERT_TRUE(split) << name << " at " << row << ": " << split.message();
      EXPECT_TRUE(samePixels(*split, *whole)) << name << " split at row " << row;
    }
  }

  // A picture large enough that reading it splits by itself; cut short, either part fails.
  Bitmap32 big = randomRaster(3000, 2000, 11, true);
  // Every third row becomes one flat colour, so rows that compress to very different lengths
  // alternate with noise.
  for (int y = 0; y < big.height(); y += 3) std::fill(big.row(y), big.row(y) + big.width(), 0xff336699u);
  ASSERT_TRUE(writeJpeg(big, path("big.jpg"), 90));
  const auto one = readJpegFileWay(path("big.jpg"), {});
  const auto read = readImageFile(path("big.jpg"));
  ASSERT_TRUE(one && read) << read.message();
  EXPECT_TRUE(samePixels(*read, *one));
  const Bytes bytes = test::readFileBytes(path("big.jpg"));
  // The same bytes read from memory must give the same pixels as the file; the name is passed
  // separately because there is no path to take it from.
  const auto fromMemory = readImageMemory(bytes.data(), bytes.size(), "big.jpg");
  ASSERT_TRUE(fromMemory) << fromMemory.message();
  EXPECT_TRUE(samePixels(*fromMemory, *one));
  for (double kept : {0.3, 0.9}) {
    test::writeFile(path("cut.jpg"),
                    Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * kept)));
    expectReadFails(path("cut.jpg"), "damaged");
    // Row 16 is near the top and row 1984 is 16 rows above the bottom. A cut after 30% of the file
    // thus lies well below the first split and well above the second, and the read must fail in
    // both.
    for (int row : {16, 1984}) EXPECT_FALSE(readJpegFileWay(path("cut.jpg"), {.splitRow = row})) << kept << " " << row;
  }
}

// Damaged Huffman data reads exactly as one decoder reads it, whichever of the two decoders
// of a split meets the damage: the same pixels, or the same failure.
TEST_F(ImageIoTest, DamagedHuffmanDataReadsAsWithOneDecoder) {
  Bitmap32 photo = randomRaster(640, 480, 5, true);
  ASSERT_TRUE(writeJpeg(photo, path("photo.jpg"), 85));
  const Bytes bytes = test::readFileBytes(path("photo.jpg"));
  std::size_t scan = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xff && bytes[i + 1] == 0xda) scan = i;
  ASSERT_GT(scan, 0u);
  // The compressed data starts after the marker and its segment. The stored length includes its
  // own two bytes, so only the two marker bytes are added: a length of 12 puts the data at scan +
  // 14.
  const std::size_t data = scan + 2 + (bytes[scan + 2] << 8 | bytes[scan + 3]);
  // One way to spoil the file. The position is a share, not an offset, so it stays inside the data
  // whatever size the encoder produces.
  struct Damage {
    double at;         // share of the Huffman data
    std::uint8_t byte; // written there
    bool cut;          // and the file ends after it
  };
  for (const Damage& d : {Damage{0.2, 0x00, false}, Damage{0.5, 0xff, false}, Damage{0.51, 0x00, false},
                          Damage{0.8, 0x7e, false}, Damage{0.97, 0xff, false}, Damage{0.3, 0x12, true},
                          Damage{0.7, 0x34, true}, Damage{0.5, 0xd9, false}}) {
    Bytes damaged = bytes;
    // The end marker's two bytes are excluded from the range. As each share is below 1, the
    // position falls within the data.
    const auto at = data + static_cast<std::size_t>(d.at * static_cast<double>(bytes.size() - 2 - data));
    damaged[at] = d.byte;
    // Together the two bytes form ff d9, the end-of-image marker, so the picture appears to end
    // halfway.
    if (d.byte == 0xd9) damaged[at - 1] = 0xff;  // a marker in the middle of the data
    // The changed byte itself is kept as the last byte of the file.
    if (d.cut) damaged.resize(at + 1);
    test::writeFile(path("damaged.jpg"), damaged);
    const auto one = readJpegFileWay(path("damaged.jpg"), {});
    const auto two = readJpegFileWay(path("damaged.jpg"), {.splitRow = 240});
    // The test does not say which damage is fatal; it only asks for the same outcome either way.
    // Splitting at row 240 of 480 puts some of the damage in the upper half and some in the lower.
    ASSERT_EQ(bool(one), bool(two)) << d.at << ": " << one.message() << two.message();
    if (one) EXPECT_TRUE(samePixels(*one, *two)) << d.at;
    else EXPECT_EQ(one.message(), two.message());
  }
}

// A CRC-32 as PNG chunks use it.
std::uint32_t crc32(const Bytes& data, std::size_t from, std::size_t to) {
  // Works bit by bit over the bytes from 'from' up to but not including 'to'. The term 0u - (c &
  // 1) is all ones when the low bit is set and 0 otherwise, so it applies the polynomial only when
  // needed, without a branch.
  std::uint32_t c = 0xffffffffu;
  for (std::size_t i = from; i < to; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
  }
  return c ^ 0xffffffffu;
}

TEST_F(ImageIoTest, OversizedPicturesAreRefusedBeforeDecoding) {
  // BMP headers claiming 100000 x 100000 (10 gigapixels) and a valid-looking 20000 x 20001.
  BmpSpec huge{.width = 100000, .height = 100000, .pixels = Bytes(16, 0)};
  test::writeFile(path("huge.bmp"), buildBmp(huge));
  expectReadFails(path("huge.bmp"), "400 megapixels");
  // 20000 x 20001 is 400,020,000 pixels, one row over the limit. The height is negative, so the
  // check must use its size and not its sign.
  huge.width = 20000;
  huge.height = -20001;
  test::writeFile(path("huge.bmp"), buildBmp(huge));
  expectReadFails(path("huge.bmp"), "too large");
  // Exactly at the limit but far too short: refused as damaged without taking 1.6 GB.
  huge.height = 20000;
  test::writeFile(path("short.bmp"), buildBmp(huge));
  expectReadFails(path("short.bmp"), "damaged");

  // A width or a height of 0 has to be refused on its own, since a product of 0 passes any upper
  // limit.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {
    BmpSpec flat{.width = w, .height = h, .pixels = Bytes(16, 0)};
    test::writeFile(path("flat.bmp"), buildBmp(flat));
    expectReadFails(path("flat.bmp"), "invalid picture size");
  }

  // PNG: a real file whose IHDR is rewritten to 30000 x 30000 with a correct CRC.
  ASSERT_TRUE(writePng(smoothRaster(8, 8), path("p.png")));
  Bytes png = test::readFileBytes(path("p.png"));
  // Width is at byte 16 and height at byte 20 of a PNG, most significant byte first; 0x7530 is
  // 30000.
  for (std::size_t at : {std::size_t(16), std::size_t(20)}) {
    png[at] = 0;
    png[at + 1] = 0;
    png[at + 2] = 0x75;
    png[at + 3] = 0x30;
  }
  // The CRC covers the chunk type and the 13 data bytes, bytes 12 to 28, but not the length before
  // them. It is stored in the four bytes from 29. With a stale value the file could be refused for
  // its checksum, and the size limit would not be tested.
  const std::uint32_t crc = crc32(png, 12, 29);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  test::writeFile(path("huge.png"), png);
  expectReadFails(path("huge.png"), "400 megapixels");

  // JPEG: the frame header of a real file rewritten to 30000 x 30000.
  ASSERT_TRUE(writeJpeg(smoothRaster(8, 8), path("j.jpg")));
  Bytes jpg = test::readFileBytes(path("j.jpg"));
  bool patched = false;
  // Looks for the baseline frame header, ff c0. After the marker come two bytes of length and one
  // of precision, so the height is at i + 5 and the width at i + 7. The bound keeps i + 8 inside
  // the file.
  for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
    if (jpg[i] == 0xff && jpg[i + 1] == 0xc0) {
      jpg[i + 5] = 0x75, jpg[i + 6] = 0x30, jpg[i + 7] = 0x75, jpg[i + 8] = 0x30;
      patched = true;
      break;
    }
  // If the writer used another kind of frame, no header would match and the unpatched file would
  // prove nothing.
  ASSERT_TRUE(patched);
  test::writeFile(path("huge.jpg"), jpg);
  expectReadFails(path("huge.jpg"), "400 megapixels");
}

TEST_F(ImageIoTest, TinyFilesClaimingHugePicturesAreRefusedBeforeDecoding) {
  // JPEG: a real 8 x 8 file whose frame header claims 20000 x 20000, within the size limit.
  ASSERT_TRUE(writeJpeg(smoothRaster(8, 8), path("j.jpg")));
  Bytes jpg = test::readFileBytes(path("j.jpg"));
  // 0x4e20 is 20000, so the claim is exactly 400 million pixels. That passes the size limit, and
  // the refusal must come from comparing the claim with the length of the file.
  for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
    if (jpg[i] == 0xff && jpg[i + 1] == 0xc0) {
      jpg[i + 5] = 0x4e, jpg[i + 6] = 0x20, jpg[i + 7] = 0x4e, jpg[i + 8] = 0x20;
      break;
    }
  test::writeFile(path("claims.jpg"), jpg);
  expectReadFails(path("claims.jpg"), "far too short");

  // RLE8 BMP: about a kilobyte of runs for 20000 x 20000 pixels.
  BmpSpec rle;
  rle.width = 20000;
  rle.height = 20000;
  rle.bpp = 8;
  rle.compression = 1;
  // Each pair paints 255 pixels, the longest run there is. 500 of them cover 127,500 pixels, a
  // tiny part of the 400 million claimed.
  for (int i = 0; i < 500; ++i) rle.pixels.insert(rle.pixels.end(), {0xff, 0x01});
  rle.pixels.insert(rle.pixels.end(), {0x00, 0x01});
  test::writeFile(path("claims.bmp"), buildBmp(rle));
  expectReadFails(path("claims.bmp"), "far too short");

  // A picture that really is this compact still reads: RLE of one colour, row by row.
  BmpSpec flat;
  flat.width = 255;
  flat.height = 64;
  flat.bpp = 8;
  flat.compression = 1;
  // One run of 255 fills a row and 0, 0 ends it, so 64 rows take 256 bytes for 16,320 pixels. This
  // guards against a length check that is too strict for well compressed pictures.
  for (int row = 0; row < 64; ++row) flat.pixels.insert(flat.pixels.end(), {0xff, 0x00, 0x00, 0x00});
  flat.pixels.insert(flat.pixels.end(), {0x00, 0x01});
  test::writeFile(path("flat.bmp"), buildBmp(flat));
  auto r = readImageFile(path("flat.bmp"));
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->width(), 255);
}

// ---------------------------------------------------------------------------------------
// Writing: temporary file, replacement, failures

using Writer = std::function<Status(const Bitmap32&, const std::string&)>;

// Names a writer for the failure trace and gives all of them one signature, so each failure test
// can run over every format.
struct WriterCase {
  const char* name;
  Writer write;
};

// PNG at level 0 and JPEG at 100 keep noise close to its raw size.
// AFailedWriteLeavesTheExistingFileUntouched depends on that: its files must outgrow the size
// limit in every format.
std::vector<WriterCase> allWriters() {
  return {
      {"png", [](const Bitmap32& b, const std::string& p) { return writePng(b, p, 300, 0); }},
      {"jpeg", [](const Bitmap32& b, const std::string& p) { return writeJpeg(b, p, 100); }},
      {"bmp32", [](const Bitmap32& b, const std::string& p) { return writeBmp32(b, p); }},
      {"bmp24", [](const Bitmap32& b, const std::string& p) { return writeBmp24(b, p); }},
  };
}

TEST_F(ImageIoTest, WritingIntoAMissingFolderFailsAndLeavesNothing) {
  const Bitmap32 b = smoothRaster(16, 16);
  for (const WriterCase& w : allWriters()) {
    SCOPED_TRACE(w.name);
    const std::string target = path("missing/out.pic");
    const Status s = w.write(b, target);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("'" + target + "'"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("does not exist"), std::string::npos) << s.message();
    // An empty listing shows that the writer neither created the missing folder nor left a
    // temporary file next to it.
    EXPECT_TRUE(folderEntries(dir_).empty());
  }
}

TEST_F(ImageIoTest, EmptyPicturesAreNotWritten) {
  for (const WriterCase& w : allWriters()) {
    SCOPED_TRACE(w.name);
    const Status s = w.write(Bitmap32(), path("empty.pic"));
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("empty"), std::string::npos) << s.message();
    // The refusal must not leave a file of length 0 or a temporary one behind.
    EXPECT_TRUE(folderEntries(dir_).empty());
  }
}

using test::FileSizeLimit;

TEST_F(ImageIoTest, AFailedWriteLeavesTheExistingFileUntouched) {
  const Bitmap32 noise = randomRaster(300, 300, 8, false);  // > 200 KB in every format
  const Bytes old = {'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  for (const WriterCase& w : allWriters()) {
    SCOPED_TRACE(w.name);
    const std::string target = path("result.pic");
    test::writeFile(target, old);
    // Declared outside the block so that the result outlives the limit. The limit ends with the
    // block, before the checks read files and before the next round writes the old content again.
    Status s = Status::ok();
    {
      // The limit is 65,536 bytes. The smallest uncompressed form, 24 bits per pixel, needs 300 *
      // 300 * 3 = 270,000, so the write breaks off part-way after it has begun.
      FileSizeLimit limit(64 * 1024);
      ASSERT_TRUE(limit.active());
      s = w.write(noise, target);
    }
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("'" + target + "'"), std::string::npos) << s.message();
    EXPECT_EQ(test::readFileBytes(target), old);
    // The old name is the only entry, so the partly written temporary file has been removed as
    // well.
    EXPECT_EQ(folderEntries(dir_), std::set<std::string>{"result.pic"});
  }
}

TEST_F(ImageIoTest, WritingReplacesTheTargetWithOrdinaryPermissions) {
  // The rasters differ in size and shape, so content left over from the first write could not pass
  // for the second.
  const Bitmap32 first = randomRaster(20, 10, 9, false), second = randomRaster(9, 30, 10, false);
  const std::string target = path("r.bmp");
  ASSERT_TRUE(writeBmp32(first, target));
  ASSERT_TRUE(writeBmp32(second, target));
  auto back = readImageFile(target);
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(*back, second);
  EXPECT_EQ(folderEntries(dir_), std::set<std::string>{"r.bmp"});

  // A new file gets the usual mode for the process's umask, not a private temporary's 0600.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(writePng(first, path("new.png")));
  struct stat st {};
  ASSERT_EQ(::stat(path("new.png").c_str(), &st), 0);
  // With a umask of 022 the expected mode is 0666 & ~022 = 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // An existing file keeps its mode.
  ::chmod(target.c_str(), 0640);
  // The mode 0640 differs from what a new file gets under the common umask 022, so a replacement
  // that did not carry the old mode over would be noticed.
  ASSERT_TRUE(writeBmp32(first, target));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ImageIoTest, WritingThroughALinkReplacesTheLinkedFile) {
  fs::create_directories(dir_ / "real");
  const Bitmap32 b = randomRaster(6, 5, 11, false);
  test::writeFile(dir_ / "real" / "pic.bmp", "old");
  fs::create_symlink(dir_ / "real" / "pic.bmp", dir_ / "link.bmp");
  // Renaming a finished file onto the link's own name would replace the link and leave the old
  // picture in place. The writer has to follow the link first, which the checks on both the link
  // and its target confirm.
  ASSERT_TRUE(writeBmp32(b, path("link.bmp")));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.bmp"));
  auto back = readImageFile((dir_ / "real" / "pic.bmp").string());
  ASSERT_TRUE(back) << back.message();
  EXPECT_EQ(*back, b);
  EXPECT_EQ(folderEntries(dir_ / "real"), std::set<std::string>{"pic.bmp"});
}

TEST_F(ImageIoTest, NamesAtTheLengthLimitCanBeWritten) {
  // The writer goes through a temporary file, and a temporary name made by adding to this one
  // would exceed the limit and could not be created.
  const std::string name = std::string(251, 'n') + ".png";  // 255, the longest legal name
  ASSERT_TRUE(writePng(smoothRaster(4, 4), path(name)));
  EXPECT_EQ(folderEntries(dir_), std::set<std::string>{name});
  EXPECT_TRUE(readImageFile(path(name)));
}

TEST_F(ImageIoTest, WritingOverAFolderFailsAndKeepsIt) {
  // The inner folder shows that the content survives too, not just a folder of that name.
  fs::create_directories(dir_ / "taken.png" / "inner");
  const Status s = writePng(smoothRaster(4, 4), path("taken.png"));
  ASSERT_FALSE(s);
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.png" / "inner"));
  // The failure comes with the target already occupied, so this also checks that no temporary file
  // stays beside it.
  EXPECT_EQ(folderEntries(dir_), std::set<std::string>{"taken.png"});
}

}  // namespace
}  // namespace rw
