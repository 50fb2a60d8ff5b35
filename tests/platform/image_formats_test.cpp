// ICO, TIFF and Exif-oriented JPEG reading, and every decoder fed from memory.
//
// Fixtures in tests/data/images/ (ImageMagick 6, exiftool), from quad.ppm = 32 x 16 pixels,
// quadrants red, lime / blue, white, made with
//   convert -size 16x8 xc:red xc:lime +append \( -size 16x8 xc:blue xc:white +append \) -append
//   exif_orient6.jpg  convert quad.ppm -strip -quality 95 -sampling-factor 1x1 ...; then
//                     exiftool -n -Orientation=6 (a quarter turn clockwise to show it upright)
//   icon.ico          convert quad.ppm -scale 48x24! -background none -gravity north
//                     -extent 48x48 -define icon:auto-resize=16,32,48 icon.ico
//   rgba.tif          8 x 4, left half red, right half #0000FF at alpha 128, unassociated
//                     alpha, deflate: convert ... -depth 8 -compress zip
//                     -define tiff:alpha=unassociated
//   grey16.tif        convert -size 8x4 gradient:black-white -depth 16 -colorspace Gray
//                     -compress lzw
//   transparent.png   64 x 32, left half #203080, column 32 the same at alpha 128, the rest
//                     transparent: convert -size 64x32 xc:none -draw ... PNG32:
//   hostile_samples.tif, hostile_strips.tif  found by tests/fuzz/fuzz_tiff: 8 x 65528 with
//                     7453 samples per pixel in one strip (libtiff asked for 7.8 GB), and
//                     2048 x 65528 with a broken LZW strip (read on for seconds)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/image_io.h"
#include "platform/tiff_io.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

Result<Bitmap32> decode(const Bytes& b) { return readImageMemory(b.data(), b.size(), "memory"); }

// Colours within a JPEG's tolerance.
bool near(Color32 c, unsigned r, unsigned g, unsigned b, int tolerance = 24) {
  return std::abs(int(redOf(c)) - int(r)) <= tolerance &&
         std::abs(int(greenOf(c)) - int(g)) <= tolerance &&
         std::abs(int(blueOf(c)) - int(b)) <= tolerance;
}

// ---- ICO ---------------------------------------------------------------------------------

struct IcoEntry {
  Bytes data;
  int dirWidth;  // what the directory claims (0 = 256)
};

Bytes buildIco(const std::vector<IcoEntry>& entries) {
  Bytes b(6 + 16 * entries.size(), 0);
  test::put16(b, 2, 1);
  test::put16(b, 4, static_cast<unsigned>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t d = 6 + 16 * i;
    b[d] = static_cast<std::uint8_t>(entries[i].dirWidth);
    b[d + 1] = static_cast<std::uint8_t>(entries[i].dirWidth);
    test::put16(b, d + 4, 1);
    test::put16(b, d + 6, 32);
    test::put32(b, d + 8, static_cast<std::uint32_t>(entries[i].data.size()));
    test::put32(b, d + 12, static_cast<std::uint32_t>(b.size()));
    b.insert(b.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return b;
}

// A DIB entry: BITMAPINFOHEADER (height doubled), palette, colour rows, AND mask rows.
// `index(x, y)` gives a palette index (bpp <= 8) or 0xAARRGGBB; `masked(x, y)` the AND bit.
template <typename Pixel, typename Masked>
Bytes buildDib(int w, int h, int bpp, const std::vector<std::uint32_t>& palette, Pixel pixel,
               Masked masked) {
  Bytes b(40, 0);
  test::put32(b, 0, 40);
  test::put32(b, 4, static_cast<std::uint32_t>(w));
  test::put32(b, 8, static_cast<std::uint32_t>(2 * h));
  test::put16(b, 12, 1);
  test::put16(b, 14, static_cast<unsigned>(bpp));
  test::put32(b, 32, static_cast<std::uint32_t>(palette.size()));  // colours used
  for (std::uint32_t c : palette) {
    b.push_back(c & 255);
    b.push_back((c >> 8) & 255);
    b.push_back((c >> 16) & 255);
    b.push_back(0);
  }
  const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  for (int r = 0; r < h; ++r) {
    const int y = h - 1 - r;
    Bytes row(stride, 0);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixel(x, y);
      switch (bpp) {
        case 1: row[x / 8] |= static_cast<std::uint8_t>((p & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>((p & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<std::uint8_t>(p); break;
        case 24:
          row[3 * x] = p & 255;
          row[3 * x + 1] = (p >> 8) & 255;
          row[3 * x + 2] = (p >> 16) & 255;
          break;
        case 32:
          for (int k = 0; k < 4; ++k) row[4 * x + k] = (p >> (8 * k)) & 255;
          break;
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  for (int r = 0; r < h; ++r) {
    const int y = h - 1 - r;
    Bytes row(maskStride, 0);
    for (int x = 0; x < w; ++x)
      if (masked(x, y)) row[x / 8] |= static_cast<std::uint8_t>(1 << (7 - x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

TEST(IcoTest, ReadsTheLargestEntryOfAnImageMagickIcon) {
  auto r = readImageFile(test::testImage("icon.ico").string());
  ASSERT_TRUE(r) << r.message();
  ASSERT_EQ(r->width(), 48);
  ASSERT_EQ(r->height(), 48);
  EXPECT_TRUE(near(r->pixel(5, 3), 255, 0, 0, 8));
  EXPECT_TRUE(near(r->pixel(40, 3), 0, 255, 0, 8));
  EXPECT_TRUE(near(r->pixel(5, 20), 0, 0, 255, 8));
  EXPECT_TRUE(near(r->pixel(40, 20), 255, 255, 255, 8));
  EXPECT_EQ(alphaOf(r->pixel(5, 3)), 255);
  EXPECT_EQ(alphaOf(r->pixel(20, 40)), 0) << "the padding below is transparent";
}

TEST(IcoTest, BmpEntriesOfEveryDepthUseTheirAndMask) {
  const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  auto idx = [](int x, int y) -> std::uint32_t { return static_cast<std::uint32_t>((x + y) % 2 + 1); };
  auto rgb = [](int x, int y) -> std::uint32_t { return (x + y) % 2 ? 0x00FF00u : 0xFF0000u; };
  auto maskLeftColumn = [](int x, int) { return x == 0; };
  for (int bpp : {1, 4, 8, 24}) {
    SCOPED_TRACE(bpp);
    const Bytes dib = bpp <= 8 ? buildDib(5, 3, bpp, bpp == 1 ? std::vector<std::uint32_t>{0xFF0000, 0x00FF00}
                                                             : palette,
                                          [&](int x, int y) { return bpp == 1 ? idx(x, y) - 1 : idx(x, y); },
                                          maskLeftColumn)
                               : buildDib(5, 3, bpp, {}, rgb, maskLeftColumn);
    auto r = decode(buildIco({{dib, 5}}));
    ASSERT_TRUE(r) << r.message();
    ASSERT_EQ(r->width(), 5);
    ASSERT_EQ(r->height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const Color32 c = r->pixel(x, y);
        EXPECT_EQ(alphaOf(c), x == 0 ? 0 : 255) << x << "," << y;
        EXPECT_EQ(c & 0xFFFFFF, (x + y) % 2 ? 0x00FF00u : 0xFF0000u) << x << "," << y;
      }
  }
  // 32 bits with alpha: the alpha counts and the mask is ignored.
  auto alpha = [](int x, int) -> std::uint32_t { return (x == 4 ? 0x40000000u : 0xFF000000u) | 0x123456; };
  auto r = decode(buildIco({{buildDib(5, 3, 32, {}, alpha, maskLeftColumn), 5}}));
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(r->pixel(4, 2), 0x40123456u);
  // 32 bits without alpha: the mask decides.
  auto noAlpha = [](int, int) -> std::uint32_t { return 0x00123456; };
  r = decode(buildIco({{buildDib(5, 3, 32, {}, noAlpha, maskLeftColumn), 5}}));
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->pixel(0, 1), 0x00123456u);
  EXPECT_EQ(r->pixel(1, 1), 0xFF123456u);
}

TEST(IcoTest, PicksTheEntryWithTheMostPixelsWhateverTheDirectorySays) {
  auto solid = [](std::uint32_t c) { return [c](int, int) { return c; }; };
  auto none = [](int, int) { return false; };
  // A PNG entry of 300 x 2 (the directory can only say 0, "256").
  Bitmap32 wide(300, 2, 0xFF00FF00u);
  const fs::path png = fs::path(::testing::TempDir()) / "rw_ico_entry.png";
  ASSERT_TRUE(writePng(wide, png.string()));
  const Bytes pngBytes = test::readFileBytes(png);
  fs::remove(png);
  const Bytes ico = buildIco({{buildDib(8, 8, 24, {}, solid(0xFF0000), none), 8},
                              {pngBytes, 0},
                              {buildDib(16, 16, 24, {}, solid(0x0000FF), none), 16}});
  auto r = decode(ico);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->width(), 300);
  EXPECT_EQ(r->pixel(299, 1), 0xFF00FF00u);

  // Same size: the deeper entry wins.
  const Bytes tie = buildIco({{buildDib(4, 4, 8, {0xFF0000}, [](int, int) { return 0u; }, none), 4},
                              {buildDib(4, 4, 24, {}, solid(0x0000FF), none), 4}});
  r = decode(tie);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->pixel(0, 0), 0xFF0000FFu);
}

TEST(IcoTest, BrokenIconsAreRefused) {
  auto none = [](int, int) { return false; };
  const Bytes good = buildIco({{buildDib(4, 4, 24, {}, [](int, int) { return 0xFFu; }, none), 4}});
  ASSERT_TRUE(decode(good));
  std::vector<std::pair<const char*, Bytes>> cases;
  Bytes b = good;
  test::put16(b, 4, 60000);  // more entries than the file holds
  cases.emplace_back("entry count", b);
  b = good;
  test::put32(b, 6 + 12, 0x7ffffff0);  // entry offset past the end
  cases.emplace_back("offset", b);
  b = good;
  test::put32(b, 6 + 8, 0xfffffff0);  // entry size past the end
  cases.emplace_back("size", b);
  b = good;
  test::put32(b, 22 + 8, 0);  // DIB height 0
  cases.emplace_back("height", b);
  b = good;
  test::put32(b, 22 + 4, 0x7fffffff);  // DIB width absurd
  cases.emplace_back("width", b);
  b = good;
  test::put16(b, 22 + 14, 7);  // 7 bits per pixel
  cases.emplace_back("depth", b);
  b = Bytes(good.begin(), good.begin() + 60);
  cases.emplace_back("cut", b);
  // An "entry" that is itself an icon is not followed.
  b = buildIco({{good, 4}});
  cases.emplace_back("nested", b);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    auto r = decode(bytes);
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find("'memory'"), std::string::npos) << r.message();
  }
}

// ---- TIFF --------------------------------------------------------------------------------

TEST(TiffTest, ReadsAlphaUnpremultipliedAndSixteenBitGrey) {
  auto r = readImageFile(test::testImage("rgba.tif").string());
  ASSERT_TRUE(r) << r.message();
  ASSERT_EQ(r->width(), 8);
  ASSERT_EQ(r->height(), 4);
  EXPECT_EQ(r->pixel(0, 0), 0xFFFF0000u);
  const Color32 half = r->pixel(6, 2);
  EXPECT_NEAR(alphaOf(half), 128, 1);
  EXPECT_TRUE(near(half, 0, 0, 255, 2)) << std::hex << half;

  r = readImageFile(test::testImage("grey16.tif").string());
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(r->pixel(7, 3), 0xFFFFFFFFu);
  EXPECT_EQ(redOf(r->pixel(3, 0)), blueOf(r->pixel(3, 0)));
}

TEST(TiffTest, WrittenTiffReadsBackAndBrokenOnesAreRefused) {
  Bitmap32 b(9, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) b.setPixel(x, y, argb(255, x * 28, y * 60, 200));
  const fs::path path = fs::path(::testing::TempDir()) / "rw_tiff_roundtrip.tif";
  ASSERT_TRUE(writeTiff(b, path.string()));
  auto r = readImageFile(path.string());
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(*r, b);
  const Bytes whole = test::readFileBytes(path);
  fs::remove(path);
  for (std::size_t keep : {std::size_t(4), std::size_t(8), whole.size() / 2, whole.size() - 20}) {
    SCOPED_TRACE(keep);
    auto cut = decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
    EXPECT_FALSE(cut);
  }
  // A header claiming a gigantic picture is refused before any pixel memory is taken.
  Bytes huge = whole;
  for (std::size_t i = 8; i + 12 <= huge.size(); i += 1) {
    // Patch IMAGEWIDTH (256) and IMAGELENGTH (257) entries, LONG or SHORT, in place.
    const unsigned tag = huge[i] | huge[i + 1] << 8;
    const unsigned type = huge[i + 2] | huge[i + 3] << 8;
    if ((tag == 256 || tag == 257) && (type == 3 || type == 4) && huge[i + 4] == 1) {
      huge[i + 2] = 4;
      huge[i + 3] = 0;
      test::put32(huge, i + 8, 100000);
    }
  }
  auto big = decode(huge);
  ASSERT_FALSE(big);
  EXPECT_NE(big.message().find("400 megapixels"), std::string::npos) << big.message();
}

TEST(TiffTest, HostileHeadersAreRefusedBeforeLibtiffAllocates) {
  for (const char* name : {"hostile_samples.tif", "hostile_strips.tif"}) {
    SCOPED_TRACE(name);
    auto r = readImageFile(test::testImage(name).string());
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find("damaged"), std::string::npos) << r.message();
  }
  // A strip that reaches past the end of the file is caught before the raster exists.
  Bitmap32 b(8, 8, 0xFF102030u);
  const fs::path path = fs::path(::testing::TempDir()) / "rw_tiff_strips.tif";
  ASSERT_TRUE(writeTiff(b, path.string()));
  Bytes bytes = test::readFileBytes(path);
  fs::remove(path);
  bool patched = false;
  for (std::size_t i = 8; i + 12 <= bytes.size(); ++i) {
    // StripByteCounts (279), one LONG value held in the entry itself.
    if (bytes[i] == 0x17 && bytes[i + 1] == 0x01 && bytes[i + 2] == 4 && bytes[i + 4] == 1 &&
        bytes[i + 5] == 0 && bytes[i + 6] == 0 && bytes[i + 7] == 0) {
      test::put32(bytes, i + 8, 0x7fffff00);
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  auto longStrip = decode(bytes);
  ASSERT_FALSE(longStrip);
  EXPECT_NE(longStrip.message().find("shorter"), std::string::npos) << longStrip.message();
}

// ---- Exif orientation --------------------------------------------------------------------

// An APP1 Exif segment payload holding only an orientation.
Bytes exifPayload(int orientation, bool bigEndian) {
  Bytes p = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](unsigned v) {
    if (bigEndian) {
      p.push_back(static_cast<std::uint8_t>(v >> 8));
      p.push_back(static_cast<std::uint8_t>(v));
    } else {
      p.push_back(static_cast<std::uint8_t>(v));
      p.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  auto u32 = [&](std::uint32_t v) {
    if (bigEndian) {
      u16(v >> 16);
      u16(v & 0xffff);
    } else {
      u16(v & 0xffff);
      u16(v >> 16);
    }
  };
  p.push_back(bigEndian ? 'M' : 'I');
  p.push_back(bigEndian ? 'M' : 'I');
  u16(42);
  u32(8);
  u16(2);  // two entries: a resolution unit first, then the orientation
  u16(0x0128); u16(3); u32(1); u16(2); u16(0);
  u16(0x0112); u16(3); u32(1); u16(static_cast<unsigned>(orientation)); u16(0);
  u32(0);
  return p;
}

// Our JPEG with an APP1 segment right after SOI.
Bytes jpegWithExif(const Bitmap32& picture, const Bytes& payload) {
  const fs::path path = fs::path(::testing::TempDir()) / "rw_exif.jpg";
  EXPECT_TRUE(writeJpeg(picture, path.string(), 98));
  Bytes jpeg = test::readFileBytes(path);
  fs::remove(path);
  Bytes segment = {0xff, 0xe1, static_cast<std::uint8_t>((payload.size() + 2) >> 8),
                   static_cast<std::uint8_t>(payload.size() + 2)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

TEST(ExifOrientationTest, TheExifToolFixtureStandsUpright) {
  auto r = readImageFile(test::testImage("exif_orient6.jpg").string());
  ASSERT_TRUE(r) << r.message();
  ASSERT_EQ(r->width(), 16);
  ASSERT_EQ(r->height(), 32);
  // Stored red, lime / blue, white; a quarter turn clockwise brings blue to the top left.
  EXPECT_TRUE(near(r->pixel(3, 3), 0, 0, 255));
  EXPECT_TRUE(near(r->pixel(12, 3), 255, 0, 0));
  EXPECT_TRUE(near(r->pixel(3, 28), 255, 255, 255));
  EXPECT_TRUE(near(r->pixel(12, 28), 0, 255, 0));
}

TEST(ExifOrientationTest, EveryOrientationInBothByteOrders) {
  // 32 x 16 quadrants: R G / B W. Expected corners (TL, TR, BL, BR) after turning upright.
  const Color32 R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, W = 0xFFFFFFFFu;
  Bitmap32 quad(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) quad.setPixel(x, y, y < 8 ? (x < 16 ? R : G) : (x < 16 ? B : W));
  struct Case {
    int orientation;
    bool turned;  // width and height swap
    Color32 tl, tr, bl, br;
  } cases[] = {
      {1, false, R, G, B, W}, {2, false, G, R, W, B}, {3, false, W, B, G, R},
      {4, false, B, W, R, G}, {5, true, R, B, G, W},  {6, true, B, R, W, G},
      {7, true, W, G, B, R},  {8, true, G, W, R, B},
  };
  for (bool bigEndian : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.orientation) + (bigEndian ? " MM" : " II"));
      auto r = decode(jpegWithExif(quad, exifPayload(c.orientation, bigEndian)));
      ASSERT_TRUE(r) << r.message();
      ASSERT_EQ(r->width(), c.turned ? 16 : 32);
      ASSERT_EQ(r->height(), c.turned ? 32 : 16);
      const int w = r->width(), h = r->height();
      auto at = [&](int x, int y, Color32 e) {
        EXPECT_TRUE(near(r->pixel(x, y), redOf(e), greenOf(e), blueOf(e))) << x << "," << y;
      };
      at(2, 2, c.tl);
      at(w - 3, 2, c.tr);
      at(2, h - 3, c.bl);
      at(w - 3, h - 3, c.br);
    }
  }
}

TEST(ExifOrientationTest, DamagedSegmentsMeanNoTurn) {
  const Bytes good = exifPayload(6, false);
  ASSERT_EQ(exifOrientation(good.data(), good.size()), 6);
  std::vector<std::pair<const char*, Bytes>> cases;
  Bytes b = good;
  b[6] = 'X';  // byte order mark
  cases.emplace_back("byte order", b);
  b = good;
  b[10] = 0xff;  // IFD offset far away
  cases.emplace_back("offset", b);
  b = good;
  b[14] = 0xff;  // 65535 entries in a short segment, none of them the orientation
  b[15] = 0xff;
  b[6 + 8 + 2 + 12] = 0x13;
  cases.emplace_back("entry count", b);
  b = good;
  b[6 + 8 + 2 + 12 + 8] = 9;  // orientation 9
  cases.emplace_back("value", b);
  b = Bytes(good.begin(), good.begin() + 30);  // cut inside the orientation entry
  cases.emplace_back("cut", b);
  b = {'E', 'x', 'i', 'f'};
  cases.emplace_back("no header", b);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(exifOrientation(bytes.data(), bytes.size()), 1);
  }
  // Random segments never read outside their bytes (run under the sanitizers).
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    Bytes noise = good;
    for (int k = 0; k < 4; ++k) noise[6 + rng() % (noise.size() - 6)] = static_cast<std::uint8_t>(rng());
    noise.resize(6 + rng() % (noise.size() - 5));
    const int o = exifOrientation(noise.data(), noise.size());
    EXPECT_TRUE(o >= 1 && o <= 8);
  }
}

// ---- Memory input ------------------------------------------------------------------------

TEST(ReadImageMemoryTest, DecodesLikeTheFileReaderAndRefusesEmptyInput) {
  for (const char* name : {"palette.png", "cmyk.jpg", "icon.ico", "rgba.tif"}) {
    SCOPED_TRACE(name);
    auto fromFile = readImageFile(test::testImage(name).string());
    auto fromMemory = decode(test::readFileBytes(test::testImage(name)));
    ASSERT_TRUE(fromFile) << fromFile.message();
    ASSERT_TRUE(fromMemory) << fromMemory.message();
    EXPECT_EQ(*fromFile, *fromMemory);
  }
  EXPECT_FALSE(readImageMemory(nullptr, 0, "nothing"));
  const std::uint8_t tiffMagic[] = {'I', 'I', 42, 0};
  EXPECT_EQ(detectImageFormat(tiffMagic, 4), ImageFormat::Tiff);
  const std::uint8_t icoMagic[] = {0, 0, 1, 0, 1, 0};
  EXPECT_EQ(detectImageFormat(icoMagic, 6), ImageFormat::Ico);
  const std::uint8_t noEntries[] = {0, 0, 1, 0, 0, 0};
  EXPECT_EQ(detectImageFormat(noEntries, 6), ImageFormat::Unknown);
}

}  // namespace
}  // namespace rw
