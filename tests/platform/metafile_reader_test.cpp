/*
 * Checks that Windows and enhanced metafiles are turned into bitmaps of the expected size and
 * content, or refused with a message naming the file and the cause. Inputs are made in memory, WMF
 * bytes by a small record builder and EMF bytes by the project's own writer, then saved in the
 * test's home folder and opened through readImageFile. Broken inputs are byte patches of those
 * good files, so the offsets used there depend on the layouts built here. The last two tests call
 * the size calculation and the format detection directly, without files.
 */
#include "platform/metafile_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/emf_writer.h"
#include "platform/file_io.h"
#include "platform/image_io.h"
#include "support/files.h"
#include "support/ink_box.h"
#include "support/test_home.h"

namespace rw {
namespace {

using test::Bytes;

// A Windows metafile written record by record: a red rectangle with a black outline and
// the word "Hi" in black, laid out on a 200 x 100 pixel page of `unitsPerPixel` logical
// units per pixel, in a placeable file (the usual kind) or a bare one.
class WmfBuilder {
 public:
  // Parameters are stored in the reverse of the drawing call's order, so y comes before x and
  // RECTANGLE reads bottom, right, top, left. Objects get handles in order of creation: the brush
  // is 0 and the font 1, which the two SELECTOBJECT records rely on.
  explicit WmfBuilder(int unitsPerPixel) : u_(unitsPerPixel) {
    record(0x020B, {0, 0});                            // SETWINDOWORG y, x
    record(0x020C, {word(100 * u_), word(200 * u_)});  // SETWINDOWEXT y, x
    record(0x02FC, {0, 0x00FF, 0x0000, 0});            // CREATEBRUSHINDIRECT red
    record(0x012D, {0});                               // SELECTOBJECT
    record(0x041B, {word(80 * u_), word(120 * u_), word(20 * u_), word(20 * u_)});  // RECTANGLE
    // Nine words stand before the face name: height, width, escapement, orientation, weight, then
    // eight single-byte fields packed in four words. The negative height asks for a character
    // height of 30 pixels rather than a cell height.
    std::vector<std::uint16_t> font = {word(-30 * u_), 0, 0, 0, 700, 0, 0, 0, 0};
    const char face[] = "Arial";
    for (std::size_t i = 0; i < 32; i += 2) {
      // Past the end of the name this yields 0, so the face always fills its 32 bytes, two
      // characters to a word with the first in the low byte.
      const auto at = [&](std::size_t k) { return k < sizeof face ? std::uint8_t(face[k]) : 0; };
      font.push_back(static_cast<std::uint16_t>(at(i) | at(i + 1) << 8));
    }
    record(0x02FB, font);                                                // CREATEFONTINDIRECT
    record(0x012D, {1});                                                 // SELECTOBJECT
    record(0x0102, {1});                                                 // SETBKMODE transparent
    record(0x0209, {0, 0});                                              // SETTEXTCOLOR black
    record(0x0521, {2, 'H' | 'i' << 8, word(40 * u_), word(130 * u_)});  // TEXTOUT
    record(0x0000, {});                                                  // end
  }

  // Puts the headers in front of the finished records. With the placeable header the records start
  // at byte 22 + 18 = 40, an offset the broken-file cases patch directly.
  Bytes bytes(bool placeable) const {
    Bytes out;
    if (placeable) {
      out.resize(22);
      test::put32(out, 0, 0x9AC6CDD7);
      // Left and top stay zero from the resize, so these are the frame's right and bottom. At 15
      // units per pixel the width is 3000 units at 1440 per inch, which is 200 pixels at 96 per
      // inch.
      test::put16(out, 10, static_cast<std::uint32_t>(200 * u_));
      test::put16(out, 12, static_cast<std::uint32_t>(100 * u_));
      test::put16(out, 14, static_cast<std::uint32_t>(96 * u_));  // units per inch
      // The checksum is the XOR of the ten 16-bit words before it, so it must be computed after
      // all the other fields are set.
      std::uint16_t sum = 0;
      for (std::size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<std::uint16_t>(out[i] | out[i + 1] << 8);
      test::put16(out, 20, sum);
    }
    const std::size_t header = out.size();
    out.resize(header + 18);
    test::put16(out, header, 1);
    test::put16(out, header + 2, 9);
    test::put16(out, header + 4, 0x0300);
    // Sizes in this header count 16-bit words, and the total leaves out the placeable header.
    test::put32(out, header + 6, static_cast<std::uint32_t>((18 + records_.size()) / 2));
    // The number of object slots: one for the brush, one for the font.
    test::put16(out, header + 10, 2);
    test::put32(out, header + 12, maxRecord_);
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
  }

 private:
  static std::uint16_t word(int v) { return static_cast<std::uint16_t>(v); }

  // Appends one record: a 32-bit size in words, the function number, then the parameters. The size
  // includes its own three header words, so two parameters give 5 words, or 10 bytes.
  void record(std::uint16_t function, const std::vector<std::uint16_t>& params) {
    const auto words = static_cast<std::uint32_t>(3 + params.size());
    maxRecord_ = std::max(maxRecord_, words);
    const std::size_t at = records_.size();
    records_.resize(at + 2 * words);
    test::put32(records_, at, words);
    test::put16(records_, at + 4, function);
    for (std::size_t i = 0; i < params.size(); ++i)
      test::put16(records_, at + 6 + 2 * i, params[i]);
  }

  int u_;
  Bytes records_;
  // Size in words of the longest record so far, needed by the file header.
  std::uint32_t maxRecord_ = 0;
};

// The same picture as an enhanced metafile, by our own writer.
Bytes emfRectangle(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb+");
  EmfWriter emf(file, 200, 100, "test", "rectangle");
  emf.selectObject(emf.createSolidBrush(0x000000FF));  // red
  emf.rectangle({20, 20, 120, 80});
  const Status s = emf.finish();
  std::fclose(file);
  // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(s) << s.message();
  return test::readFileBytes(path);
}

// Leaves room for blended edge pixels while keeping out white paper and black ink.
bool reddish(Color32 c) { return redOf(c) > 200 && greenOf(c) < 60 && blueOf(c) < 60; }

class MetafileReaderTest : public test::HomeTest {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = (home.path() / name).string();
    test::writeFile(path, bytes);
    return path;
  }
};

// The rectangle lands where it was drawn on white paper, whatever the file's units.
void expectRedRectangle(const Bitmap32& picture) {
  // A fatal failure here leaves only this helper; the calling test goes on.
  ASSERT_EQ(picture.width(), 200);
  ASSERT_EQ(picture.height(), 100);
  EXPECT_EQ(picture.pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(picture.pixel(190, 95), 0xFFFFFFFFu);
  const test::InkBox red = test::inkBox(picture, reddish);
  ASSERT_FALSE(red.empty());
  // The shape spans 20 to 120 with its far edge excluded. A one-pixel outline takes columns 20 and
  // 119, leaving red from 21 to 118; the rows work out the same way.
  EXPECT_NEAR(red.left, 21, 2);
  EXPECT_NEAR(red.right, 118, 2);
  EXPECT_NEAR(red.top, 21, 2);
  EXPECT_NEAR(red.bottom, 78, 2);
}

TEST_F(MetafileReaderTest, WindowsMetafilesOpenAtTheirFrameSize) {
  struct Case {
    const char* name;
    int unitsPerPixel;
    bool placeable;
  };
  for (const Case c :
       {Case{"pixels.wmf", 1, true}, Case{"fine.wmf", 15, true}, Case{"bare.wmf", 1, false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.name, WmfBuilder(c.unitsPerPixel).bytes(c.placeable));
    Result<Bitmap32> picture = readImageFile(path);
    ASSERT_TRUE(picture) << picture.message();
    if (!c.placeable) {
      // Without a frame the drawing's own extent is the picture: the rectangle and the word.
      EXPECT_GT(std::size_t(test::inkBox(*picture, reddish).count), picture->pixelCount() / 4);
      continue;
    }
    expectRedRectangle(*picture);
    // "Hi" in black right of the rectangle, 30 pixels high at (130, 40).
    const test::InkBox text = test::inkIn(*picture, 130, 0, 70, 100);
    ASSERT_FALSE(text.empty());
    // The box is measured from the searched region's left edge, so 4 means column 134 of the
    // picture.
    EXPECT_LE(text.left, 4);
    EXPECT_GE(text.top, 38);
    EXPECT_LE(text.bottom, 75);
  }
}

TEST_F(MetafileReaderTest, EnhancedMetafilesOpenAtTheirFrameOrTheirBounds) {
  const Bytes emf = emfRectangle((home.path() / "writer.emf").string());
  ASSERT_GT(emf.size(), 100u);
  Result<Bitmap32> picture = readImageFile(write("frame.emf", emf));
  ASSERT_TRUE(picture) << picture.message();
  expectRedRectangle(*picture);

  // A writer that left the frame empty: the bounds (inclusive device pixels) size it.
  Bytes noFrame = emf;
  // Bytes 24 to 39 hold the frame's four edges and bytes 8 to 23 those of the bounds. Being
  // inclusive, 0 to 199 makes 200 columns.
  for (std::size_t at = 24; at < 40; at += 4) test::put32(noFrame, at, 0);
  test::put32(noFrame, 8, 0);
  test::put32(noFrame, 12, 0);
  test::put32(noFrame, 16, 199);
  test::put32(noFrame, 20, 99);
  picture = readImageFile(write("bounds.emf", noFrame));
  ASSERT_TRUE(picture) << picture.message();
  EXPECT_EQ(picture->width(), 200);
  EXPECT_EQ(picture->height(), 100);
}

TEST_F(MetafileReaderTest, BrokenMetafilesAreRefusedWithTheirReason) {
  const Bytes emf = emfRectangle((home.path() / "writer.emf").string());
  const Bytes wmf = WmfBuilder(1).bytes(true);
  // The helpers take their bytes by value, so each case starts from the intact file.
  const auto cut = [](Bytes b, std::size_t size) {
    b.resize(size);
    return b;
  };
  const auto patched32 = [](Bytes b, std::size_t at, std::uint32_t v) {
    test::put32(b, at, v);
    return b;
  };
  const auto patched16 = [](Bytes b, std::size_t at, std::uint32_t v) {
    test::put16(b, at, v);
    return b;
  };
  const std::size_t header = emf[4] | emf[5] << 8;  // the header record's size
  Bytes garbage = cut(emf, header);
  // A fixed pattern keeps the case repeatable. Read as a record, its size field is 0x0EE9C49F, far
  // beyond the end of the file.
  for (std::size_t i = 0; i < 400; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  const std::uint32_t farEdge = 2'000'000'000;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  // EMF counts its header as record 1, so damage just after it is reported as record 2, while WMF
  // counts from the first record after its headers. The half-file cases accept a looser reason
  // because the cut may fall anywhere in a record. Patching a WMF header leaves its checksum
  // stale, so huge.wmf reaches "too large" only if the reader does not stop at the checksum.
  const std::vector<Case> cases = {
      {"half.emf", cut(emf, emf.size() / 2), "the metafile"},
      {"no-end.emf", cut(emf, emf.size() - 20), "cut short"},
      {"magic-only.emf", cut(emf, 44), "damaged"},
      {"garbage.emf", garbage, "damaged"},
      {"zero-record.emf", patched32(emf, header + 4, 0), "record 2 is damaged"},
      {"huge-frame.emf", patched32(emf, 32, farEdge), "too large"},
      {"flat-frame.emf", patched32(patched32(emf, 36, 0), 20, 0xFFFFFFFFu), "no area"},
      {"half.wmf", cut(wmf, wmf.size() / 2), "the metafile"},
      {"no-end.wmf", cut(wmf, wmf.size() - 6), "cut short"},
      {"zero-record.wmf", patched32(wmf, 40, 0), "record 1 is damaged"},
      {"no-inch.wmf", patched16(wmf, 14, 0), "header is damaged"},
      {"huge.wmf", patched16(patched16(wmf, 10, 30000), 14, 1), "too large"},
      {"header-only.wmf", cut(wmf, 30), "header is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write(c.name, c.bytes);
    Result<Bitmap32> picture = readImageFile(path);
    ASSERT_FALSE(picture);
    EXPECT_NE(picture.message().find(path), std::string::npos) << picture.message();
    EXPECT_NE(picture.message().find(c.reason), std::string::npos) << picture.message();
  }
}

// A font far beyond any picture's size (librsvg's text layout aborts on such sizes) is
// drawn at the largest size instead of ending the reading.
TEST_F(MetafileReaderTest, AGiganticFontIsDrawnWithoutHarm) {
  const std::string path = (home.path() / "giant.emf").string();
  std::FILE* file = std::fopen(path.c_str(), "wb+");
  EmfWriter emf(file, 120, 80, "test", "giant");
  EmfFont font;
  font.face = "Liberation Sans";
  // Still fits a signed 32-bit field, so the writer can store it as it is.
  font.height = -2'000'000'000;
  emf.selectObject(emf.createFont(font));
  const int advances[] = {10, 10};
  emf.textOut(5, 5, U"Hi", advances, {5, 5, 25, 30});
  ASSERT_TRUE(emf.finish());
  std::fclose(file);
  Result<Bitmap32> picture = readImageFile(path);
  ASSERT_TRUE(picture) << picture.message();
  EXPECT_EQ(picture->width(), 120);
}

TEST(MetafileRasterSize, LargeFramesAreScaledDownAndAbsurdOnesRefused) {
  struct Case {
    double w, h;
    int expectW, expectH;  // 0: refused
  };
  // Sizes are rounded, then the longer side is brought down to 8192 with the shape kept: 3000 x
  // 90000 gives 3000 * 8192 / 90000 = 273. A side that rounds to nothing, a negative one and one
  // of 100001 are refused.
  for (const Case c :
       {Case{200.4, 99.6, 200, 100}, Case{20000, 10000, 8192, 4096}, Case{3000, 90000, 273, 8192},
        Case{0.3, 50, 0, 0}, Case{50, -4, 0, 0}, Case{100001, 10, 0, 0}}) {
    Result<std::pair<int, int>> size = metafileRasterSize(c.w, c.h, "x.emf");
    if (c.expectW == 0) {
      EXPECT_FALSE(size) << c.w << " x " << c.h;
      continue;
    }
    ASSERT_TRUE(size) << size.message();
    EXPECT_EQ(size->first, c.expectW);
    EXPECT_EQ(size->second, c.expectH);
  }
}

TEST(MetafileFormats, AreToldFromTheirFirstBytes) {
  Bytes emf(44, 0);
  test::put32(emf, 0, 1);
  test::put32(emf, 40, 0x464D4520);
  EXPECT_EQ(detectImageFormat(emf.data(), emf.size()), ImageFormat::Emf);
  // The signature occupies bytes 40 to 43, so one byte less leaves it incomplete.
  EXPECT_EQ(detectImageFormat(emf.data(), 43), ImageFormat::Unknown);
  const Bytes placeable = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0};
  EXPECT_EQ(detectImageFormat(placeable.data(), placeable.size()), ImageFormat::Wmf);
  const Bytes bare = {1, 0, 9, 0, 0, 3, 0, 0};
  EXPECT_EQ(detectImageFormat(bare.data(), bare.size()), ImageFormat::Wmf);
}

}  // namespace
}  // namespace rw
