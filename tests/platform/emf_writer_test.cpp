/*
 * These tests send drawings through EmfWriter into a temporary stream and parse the resulting
 * bytes with readEmf, so each side checks the other. writeEmf sets the order: create the writer,
 * run the test's drawing calls, call finish(), and take the bytes once the writer is gone. Two
 * tests go further: one writes to a device that refuses data and expects finish() to say so, the
 * other damages a good file in one place at a time and expects the reader to refuse it.
 */
#include "platform/emf_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rw {
namespace {

// Writes through a real stream (the writer seeks back to finish its header) and returns
// the bytes.
template <typename Draw>
std::string writeEmf(int width, int height, Draw draw, Status* finished = nullptr) {
  // tmpfile() opens for both writing and reading in binary, so the same stream can be read back,
  // and the file disappears when it is closed.
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  {
    EmfWriter w(f, width, height, "Created with Runeweave Pro", "Text Mosaic");
    draw(w);
    const Status s = w.finish();
    if (finished != nullptr) *finished = s;
    EXPECT_TRUE(s || finished != nullptr) << s.message();
  }
  // The size is taken from the end of the file, because the writer's return to the header can
  // leave the position elsewhere.
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  return bytes;
}

// Overwrites four bytes with the low byte first, the order EMF uses whatever the host's own order:
// 6 becomes 06 00 00 00. The string must already reach at + 3.
void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(EmfWriterTest, TextRecordsReadBackWithTheirState) {
  const std::u32string text = U"A\u00e9\U0001F600z";  // a character beyond the basic plane
  // One advance per character, four in all, although the text takes five UTF-16 units because
  // U+1F600 needs a surrogate pair.
  const std::vector<int> advances = {10, 11, 20, 9};
  const std::string bytes = writeEmf(300, 200, [&](EmfWriter& w) {
    w.setBkMode(kEmfTransparent);
    const std::uint32_t brush = w.createSolidBrush(0x00336699);
    w.selectObject(brush);
    w.selectObject(kEmfNullPen);
    w.rectangle({0, 0, 300, 200});
    EmfFont font;
    font.face = "DejaVu Sans";
    // Negative height and escapement also show that signed fields keep their sign through the
    // file.
    font.height = -32;
    font.escapement = -450;
    font.weight = 700;
    font.italic = true;
    font.underline = true;
    const std::uint32_t handle = w.createFont(font);
    w.selectObject(handle);
    w.setTextColor(0x000000FF);
    w.textOut(12, 34, text, advances, {12, 34, 62, 70});
    w.deleteObject(brush);
  });
  // EMF records are padded to multiples of 4 bytes, so the whole file must be one too.
  ASSERT_EQ(bytes.size() % 4, 0u);
  Result<EmfContents> read = readEmf(bytes);
  ASSERT_TRUE(read) << read.message();
  const EmfContents& emf = *read;

  // The length is explicit because the string holds NULs: 26 characters, a NUL, 11 characters and
  // two closing NULs make 40.
  EXPECT_EQ(emf.description, std::u16string(u"Created with Runeweave Pro\0Text Mosaic\0\0", 40));
  EXPECT_EQ(emf.bytes, bytes.size());
  EXPECT_EQ(emf.recordCount, emf.types.size());
  // The brush was deleted before the end but its slot still counts, so this is the size of the
  // handle table and not the number of live objects.
  EXPECT_EQ(emf.handleCount, 3);  // the reserved slot, the brush and the font
  EXPECT_EQ(emf.frameWidthPixels(), 300);
  EXPECT_EQ(emf.frameHeightPixels(), 200);
  // Bounds include their last pixel, so a width of 300 ends at 299, while the rectangle's own box
  // below comes back exactly as it was passed.
  EXPECT_EQ(emf.bounds, (EmfRect{0, 0, 299, 199}));
  // The reference device measures 96 pixels per inch.
  EXPECT_NEAR(emf.deviceWidth * 25.4 / emf.millimetresWidth, 96.0, 1e-9);
  EXPECT_NEAR(emf.deviceHeight * 25.4 / emf.millimetresHeight, 96.0, 1e-9);
  EXPECT_EQ(emf.types.front(), emr::kHeader);
  EXPECT_EQ(emf.types.back(), emr::kEof);

  ASSERT_EQ(emf.fills.size(), 1u);
  EXPECT_EQ(emf.fills[0].color, 0x00336699u);
  EXPECT_EQ(emf.fills[0].box, (EmfRect{0, 0, 300, 200}));

  ASSERT_EQ(emf.texts.size(), 1u);
  const EmfTextOut& t = emf.texts[0];
  EXPECT_EQ(t.text, text);
  EXPECT_EQ(t.x, 12);
  EXPECT_EQ(t.y, 34);
  EXPECT_EQ(t.color, 0x000000FFu);
  EXPECT_EQ(t.bkMode, kEmfTransparent);
  EXPECT_EQ(t.font.face, "DejaVu Sans");
  EXPECT_EQ(t.font.height, -32);
  EXPECT_EQ(t.font.escapement, -450);
  EXPECT_EQ(t.font.weight, 700);
  EXPECT_TRUE(t.font.italic);
  EXPECT_TRUE(t.font.underline);
  // One advance per UTF-16 unit: the pair's second unit moves the pen no further.
  EXPECT_EQ(t.advances, (std::vector<int>{10, 11, 20, 0, 9}));
}

TEST(EmfWriterTest, DeletedHandlesAreReusedAndCounted) {
  std::vector<std::uint32_t> handles;
  const std::string bytes = writeEmf(10, 10, [&](EmfWriter& w) {
    handles.push_back(w.createSolidBrush(1));
    handles.push_back(w.createSolidBrush(2));
    w.deleteObject(handles[0]);
    handles.push_back(w.createSolidBrush(3));
    handles.push_back(w.createSolidBrush(4));
  });
  // Deleting the first brush frees slot 1, which the third brush takes; the fourth finds no gap
  // and opens slot 3. The handle count of 4 is these three slots plus the reserved slot 0.
  EXPECT_EQ(handles, (std::vector<std::uint32_t>{1, 2, 1, 3}));
  Result<EmfContents> read = readEmf(bytes);
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(read->handleCount, 4);
}

TEST(EmfWriterTest, LongFaceNamesAreCutToTheFieldAndTextsKeepEveryCharacter) {
  const std::u32string longText(5000, U'x');
  const std::string bytes = writeEmf(10, 10, [&](EmfWriter& w) {
    EmfFont font;
    font.face = std::string(60, 'F');
    w.selectObject(w.createFont(font));
    w.textOut(0, 0, longText, std::vector<int>(5000, 1), {});
    w.textOut(0, 0, U"odd", std::vector<int>{1, 2, 3}, {});  // 3 units: padded to 4 bytes
  });
  Result<EmfContents> read = readEmf(bytes);
  ASSERT_TRUE(read) << read.message();
  ASSERT_EQ(read->texts.size(), 2u);
  // The face field of a Windows font record holds 32 UTF-16 units including the closing NUL, which
  // leaves 31 for the name.
  EXPECT_EQ(read->texts[0].font.face, std::string(31, 'F'));
  EXPECT_EQ(read->texts[0].text, longText);
  EXPECT_EQ(read->texts[1].text, U"odd");
  EXPECT_EQ(read->texts[1].advances, (std::vector<int>{1, 2, 3}));
}

TEST(EmfWriterTest, AFullDiskIsReported) {
  // On Linux every write to /dev/full fails with "no space left", though a buffered stream notices
  // only when it flushes.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  Status s = Status::ok();
  {
    EmfWriter w(full, 10, 10, "c", "t");
    // Enough records to overflow the stream's buffer many times, so writing fails during the
    // drawing calls and the error has to last until finish().
    for (int i = 0; i < 20000; ++i) w.textOut(0, 0, U"fill the buffer", {}, {});
    s = w.finish();
  }
  std::fclose(full);
  EXPECT_FALSE(s);
}

// The reader guards the tests against a writer that breaks the format, and must itself
// survive any bytes.
TEST(EmfReaderTest, RejectsBrokenFiles) {
  const std::string good = writeEmf(20, 20, [](EmfWriter& w) {
    EmfFont font;
    font.face = "Arial";
    w.selectObject(w.createFont(font));
    w.textOut(1, 2, U"ok", std::vector<int>{5, 5}, {});
  });
  ASSERT_TRUE(readEmf(good));
  // Byte 4 starts the header's size field. Its low byte is enough while the header stays under 256
  // bytes, and the cast keeps a size above 127 from turning negative.
  const std::size_t headerSize = static_cast<unsigned char>(good[4]);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", ""});
  cases.push_back({"cut in a record", good.substr(0, good.size() - 6)});
  // The end record is 20 bytes long, so this cut falls between records and leaves only whole ones.
  cases.push_back({"no end record", good.substr(0, good.size() - 20)});
  std::string b = good;
  put32(b, headerSize + 4, 6);  // first record after the header: size not a multiple of 4
  cases.push_back({"unaligned size", b});
  b = good;
  // A reader that stepped forward by this size would stay on the same record for ever.
  put32(b, headerSize + 4, 0);
  cases.push_back({"zero size", b});
  b = good;
  // A multiple of 4, so the alignment check alone cannot catch it.
  put32(b, headerSize + 4, 0x7FFFFFF0);
  cases.push_back({"size past the end", b});
  b = good;
  put32(b, 48, static_cast<std::uint32_t>(good.size() + 4));
  cases.push_back({"byte total wrong", b});
  b = good;
  put32(b, 52, 99);
  cases.push_back({"record total wrong", b});
  b = good;
  put32(b, 40, 0);
  cases.push_back({"no signature", b});
  b = good;
  put32(b, 0, emr::kEof);
  cases.push_back({"no header first", b});
  b = good;
  // Offset 60 is the description's length in UTF-16 units; doubled to bytes it gives 0x80000000,
  // which no longer fits a signed 32-bit integer.
  put32(b, 60, 0x40000000);  // description far beyond the header
  cases.push_back({"description outside", b});
  b = good;
  // The select record follows the font record (8 + 4 + 320 bytes).
  put32(b, headerSize + 332 + 8, 77);
  cases.push_back({"unknown object selected", b});
  for (const Case& c : cases) {
    EXPECT_FALSE(readEmf(c.bytes)) << c.what;
  }
}

}  // namespace
}  // namespace rw
