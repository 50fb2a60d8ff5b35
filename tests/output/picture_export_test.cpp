/*
 * Checks how pictures are named, placed and written in four formats. The name tests are plain
 * table lookups, while the folder tests resolve a save path inside a temporary home and compare
 * either the resulting path or the error text. The writing tests pass one small picture through
 * SavePicture, then read it back through the image readers or walk the raw bytes by hand to find
 * resolution, colour layout and JPEG tables. The fixture gives each test its own home folder, so
 * counting directory entries is enough to show that no temporary file was left behind.
 */
#include "output/picture_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "platform/bitmap32.h"
#include "platform/image_io.h"
#include "platform/system_folders.h"
#include "platform/tiff_io.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

using test::Bytes;

// Bounds-checked access through at() makes a truncated file throw and fail the test instead of
// reading past the end. The high byte comes first, so 01 2C gives 300.
unsigned be16(const Bytes& b, std::size_t at) { return (b.at(at) << 8) | b.at(at + 1); }
// Each byte is widened to 32 bits before shifting, because a byte of 128 or more moved up by 24
// would overflow a signed int. The bytes 00 00 2E 23 give 11811.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) |
         (std::uint32_t{b.at(at + 2)} << 8) | b.at(at + 3);
}
// The low byte comes first, as in BMP headers and in TIFF files that start with 'I'. The bytes 18
// 00 give 24.
unsigned le16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t le32(const Bytes& b, std::size_t at) {
  return b.at(at) | (std::uint32_t{b.at(at + 1)} << 8) | (std::uint32_t{b.at(at + 2)} << 16) |
         (std::uint32_t{b.at(at + 3)} << 24);
}

// A small result: colours, with the glyph pixels marked by alpha 0 as aliased text leaves
// them.
Bitmap32 samplePicture() {
  // An odd width matters for BMP, whose rows are padded to a multiple of four bytes: 9 pixels of 3
  // bytes make 27, stored as 28. Pixels that neither branch below touches stay opaque white.
  Bitmap32 b(9, 7, 0xFFFFFFFFu);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      // Marks a diagonal third of the pixels with alpha 0 but a real colour. Pixel (8, 1) has sum
      // 9 and becomes red 160, green 30, blue 200, so a writer that blended it against white or
      // dropped its colour would be noticed.
      if ((x + y) % 3 == 0)
        b.setPixel(x, y, argb(0, 20 * x, 30 * y, 200));
      else if (x > 4)
        b.setPixel(x, y, argb(255, 250, 10, 10 * y));
    }
  }
  return b;
}

// TIFF has a reader of its own, so the format picks the function here. The result carries an error
// message on failure, and callers assert on it before using the bitmap.
Result<Bitmap32> readBack(const fs::path& file, PictureFormat format) {
  return format == PictureFormat::Tiff ? readTiff(file.string()) : readImageFile(file.string());
}

// ---- Names ---------------------------------------------------------------------------

TEST(PictureNames, FormatsWriteTheirOwnExtension) {
  EXPECT_STREQ(formatExtension(PictureFormat::Jpeg), ".jpg");
  EXPECT_STREQ(formatExtension(PictureFormat::Bmp), ".bmp");
  EXPECT_STREQ(formatExtension(PictureFormat::Png), ".png");
  EXPECT_STREQ(formatExtension(PictureFormat::Tiff), ".tiff");
}

TEST(PictureNames, FormatComesFromTheExtensionOnly) {
  struct Case {
    const char* path;
    std::optional<PictureFormat> format;
  };
  // The table fixes three rules: letter case is ignored, only the last extension of the file name
  // counts, and a point inside a folder name does not. So "a.png.txt" and "/x/dir.png/a" both give
  // no format.
  const Case cases[] = {
      {"a.jpg", PictureFormat::Jpeg},
      {"/x/a.JPEG", PictureFormat::Jpeg},
      {"a.bmp", PictureFormat::Bmp},
      {"a.Png", PictureFormat::Png},
      {"a.tif", PictureFormat::Tiff},
      {"/x/y/a.TIFF", PictureFormat::Tiff},
      {"a.gif", std::nullopt},
      {"a", std::nullopt},
      {"/x/dir.png/a", std::nullopt},
      {"a.png.txt", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFromExtension(c.path), c.format) << c.path;
}

TEST(PictureNames, TheSelectedFilterDecidesTheExtension) {
  struct Case {
    const char* typed;
    PictureFormat filter;
    const char* written;
  };
  // An extension stays as typed when it already belongs to the chosen filter, in either spelling
  // and in any of the listed letter cases. Otherwise the filter's extension is appended rather
  // than swapped in, so "x.png" saved as TIFF becomes "x.png.tiff". A trailing point is reused, so
  // "pic." gives "pic.bmp" and not "pic..bmp".
  const Case cases[] = {
      {"/out/pic", PictureFormat::Jpeg, "/out/pic.jpg"},
      {"/out/pic.jpg", PictureFormat::Jpeg, "/out/pic.jpg"},
      {"/out/pic.JPEG", PictureFormat::Jpeg, "/out/pic.JPEG"},  // the format's other spelling
      {"/out/pic.tif", PictureFormat::Tiff, "/out/pic.tif"},
      {"/out/pic.PNG", PictureFormat::Png, "/out/pic.PNG"},
      // Another format's extension: never BMP data under a .jpeg name.
      {"/out/pic.jpeg", PictureFormat::Bmp, "/out/pic.jpeg.bmp"},
      {"x.png", PictureFormat::Tiff, "x.png.tiff"},
      {"x.png", PictureFormat::Jpeg, "x.png.jpg"},
      // A point that starts no picture extension is part of the name.
      {"/out/holiday.2024", PictureFormat::Png, "/out/holiday.2024.png"},
      {"/out.d/pic", PictureFormat::Png, "/out.d/pic.png"},
      {"/a.b/c.d/pic.tif", PictureFormat::Png, "/a.b/c.d/pic.tif.png"},
      {"/out/pic.", PictureFormat::Bmp, "/out/pic.bmp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathForSaveFilter(c.typed, c.filter), c.written) << c.typed;
  }
}

// ---- Folder check --------------------------------------------------------------------

class SaveFolder : public test::HomeTest {
 protected:
  // The error message is built from these three numbered texts, so they must be set before a
  // failing path is resolved.
  SaveFolder() {
    texts.set(325, "The folder");
    texts.set(326, "cannot be written to.");
    texts.set(327, "Please choose another folder.");
  }
  LanguageTexts texts;
};

TEST_F(SaveFolder, ExistingFolderKeepsThePath) {
  const std::string path = (home.path() / "out.png").string();
  const auto resolved = ResolveSaveFolder(path, texts);
  ASSERT_TRUE(resolved) << resolved.message();
  EXPECT_EQ(*resolved, path);
}

// The first two texts are joined by a space and the third follows a carriage return. The paths
// miss one or two folder levels, and the message is the same for both because it does not name the
// folder.
TEST_F(SaveFolder, MissingFolderGivesTheMessageOfTheThreeTexts) {
  for (const fs::path& path :
       {home.path() / "missing" / "out.png", home.path() / "missing" / "Pictures" / "out.png",
        home.path() / "a" / "b" / "c.jpg"}) {
    const auto resolved = ResolveSaveFolder(path.string(), texts);
    ASSERT_FALSE(resolved) << path;
    EXPECT_EQ(resolved.message(),
              "The folder cannot be written to.\rPlease choose another folder.");
  }
}

TEST_F(SaveFolder, LibraryNamesLeadToTheUserFolders) {
  const std::string pictures = xdgUserDir("PICTURES");
  // Searching backwards from position 0 is a prefix test. It must hold before the directories
  // below are created, otherwise the test would write into the real pictures folder of whoever
  // runs it.
  ASSERT_EQ(pictures.rfind(home.path().string(), 0), 0u) << pictures;
  // Before the folder exists the library has no folder to offer.
  EXPECT_FALSE(ResolveSaveFolder("Pictures/x.png", texts));

  ASSERT_TRUE(fs::create_directories(pictures));
  // The library name is matched without regard to case, and only that first part is replaced; the
  // file name after it is kept.
  for (const char* name : {"Pictures/x.png", "pictures/x.png", "PICTURES/x.png"}) {
    const auto resolved = ResolveSaveFolder(name, texts);
    ASSERT_TRUE(resolved) << name << ": " << resolved.message();
    EXPECT_EQ(fs::path(*resolved), fs::path(pictures) / "x.png") << name;
  }
  ASSERT_TRUE(fs::create_directories(xdgUserDir("DOCUMENTS")));
  const auto documents = ResolveSaveFolder("documents/page.htm", texts);
  ASSERT_TRUE(documents) << documents.message();
  EXPECT_EQ(fs::path(*documents), fs::path(xdgUserDir("DOCUMENTS")) / "page.htm");
  // Other names are plain folders, which do not exist.
  EXPECT_FALSE(ResolveSaveFolder("Downloads/x.png", texts));
  // The whole first path component has to match, so a name that merely begins with a library name
  // is not redirected.
  EXPECT_FALSE(ResolveSaveFolder("Pictures2/x.png", texts));
}

TEST_F(SaveFolder, LibraryFollowsTheUserDirsFile) {
  const fs::path custom = home.path() / "Bilder";
  ASSERT_TRUE(fs::create_directories(custom));
  ASSERT_TRUE(fs::create_directories(home.path() / ".config"));
  // The stream is a temporary that closes at the end of this statement, so the line is on disk
  // before the lookup below reads it. $HOME in the entry has to expand to the test home for the
  // result to equal the custom folder.
  std::ofstream(home.path() / ".config" / "user-dirs.dirs")
      << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(libraryFolder("Pictures"), custom.string());
  const auto resolved = ResolveSaveFolder("Pictures/art.jpg", texts);
  ASSERT_TRUE(resolved) << resolved.message();
  EXPECT_EQ(fs::path(*resolved), custom / "art.jpg");
}

// The lookup takes a bare library name in either case and returns no value for anything else tried
// here, including an empty name and a full path that ends in a library name.
TEST_F(SaveFolder, OnlyTheFourLibrariesAreKnown) {
  EXPECT_EQ(libraryFolder("Music"), xdgUserDir("MUSIC"));
  EXPECT_EQ(libraryFolder("vIdEoS"), xdgUserDir("VIDEOS"));
  EXPECT_EQ(libraryFolder("Documents"), xdgUserDir("DOCUMENTS"));
  EXPECT_EQ(libraryFolder("Downloads"), std::nullopt);
  EXPECT_EQ(libraryFolder("Desktop"), std::nullopt);
  EXPECT_EQ(libraryFolder(""), std::nullopt);
  EXPECT_EQ(libraryFolder("/home/Pictures"), std::nullopt);
}

// ---- Writing -------------------------------------------------------------------------

struct FormatCase {
  PictureFormat format;
  const char* name;
  bool exact;  // lossless
};

// Shared by the tests that loop over the formats. Each name carries the extension of its own
// format, because SavePicture does not derive one from the other.
const FormatCase kFormats[] = {
    {PictureFormat::Jpeg, "pic.jpg", false},
    {PictureFormat::Bmp, "pic.bmp", true},
    {PictureFormat::Png, "pic.png", true},
    {PictureFormat::Tiff, "pic.tiff", true},
};

class SavePictureTest : public test::HomeTest {};

TEST_F(SavePictureTest, EveryFormatComesBackOpaqueWithItsColours) {
  const Bitmap32 picture = samplePicture();
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.name);
    const fs::path file = home.path() / f.name;
    ASSERT_TRUE(SavePicture(picture, file.string(), f.format));
    auto back = readBack(file, f.format);
    ASSERT_TRUE(back) << back.message();
    ASSERT_EQ(back->width(), 9);
    ASSERT_EQ(back->height(), 7);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 9; ++x) {
        const Color32 want = picture.pixel(x, y);
        const Color32 got = back->pixel(x, y);
        ASSERT_EQ(alphaOf(got), 255) << x << "," << y;
        if (f.exact) {
          // Setting the alpha bits of the source gives the expected value: pixel (0, 0) is
          // 0x000000C8 in the sample and must return as 0xFF0000C8. Transparency is discarded and
          // the colour beneath it survives unblended.
          ASSERT_EQ(got, want | 0xFF000000u) << x << "," << y;
        } else {
          // JPEG at quality 95 without chroma halving stays close even on single pixels.
          EXPECT_NEAR(redOf(got), redOf(want), 40) << x << "," << y;
          EXPECT_NEAR(greenOf(got), greenOf(want), 40) << x << "," << y;
          EXPECT_NEAR(blueOf(got), blueOf(want), 40) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(SavePictureTest, WritesExactlyTheNamedPath) {
  // The format is chosen by the caller; the name is not changed.
  const fs::path file = home.path() / "named.png";
  ASSERT_TRUE(SavePicture(samplePicture(), file.string(), PictureFormat::Jpeg));
  // FF D8 opens a JPEG stream, so these bytes show that the format argument decided the content
  // even though the name ends in .png.
  const Bytes b = test::readFileBytes(file);
  ASSERT_GE(b.size(), 3u);
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[1], 0xD8);
  EXPECT_FALSE(fs::exists(home.path() / "named.jpg"));
  int entries = 0;
  // One entry in the home folder means neither a second file with a corrected name nor a temporary
  // one remains.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SavePictureTest, JpegHeaderSays300DpiAndQuality95) {
  const fs::path file = home.path() / "pic.jpg";
  ASSERT_TRUE(SavePicture(samplePicture(), file.string(), PictureFormat::Jpeg));
  const Bytes b = test::readFileBytes(file);
  // SOI, then the JFIF APP0 segment.
  ASSERT_GE(b.size(), 20u);
  ASSERT_EQ(be16(b, 0), 0xFFD8u);
  ASSERT_EQ(be16(b, 2), 0xFFE0u);
  // The length 5 is given explicitly so that the terminating zero of the identifier is compared
  // too; a plain C string would stop after four characters.
  ASSERT_EQ(std::string(b.begin() + 6, b.begin() + 11), std::string("JFIF\0", 5));
  EXPECT_EQ(b[13], 1);           // density in dots per inch
  EXPECT_EQ(be16(b, 14), 300u);  // horizontal
  EXPECT_EQ(be16(b, 16), 300u);  // vertical

  // The luminance table is the standard one scaled for quality 95 (order aside).
  static const int kStandardLuminance[64] = {
      16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  std::vector<int> expected;
  // Quality 95 gives a scale of 200 - 2 x 95 = 10 percent, rounded by adding 50 before the
  // division. An entry of 16 becomes 210 / 100 = 2 and 121 becomes 1260 / 100 = 12. The lower
  // limit of 1 matters because a quantiser must not be zero.
  for (int q : kStandardLuminance) expected.push_back(std::clamp((q * 10 + 50) / 100, 1, 255));
  std::optional<std::vector<int>> luminance;
  // Starts behind the two SOI bytes and hops from segment to segment. A segment's length counts
  // its own two bytes but not the marker, hence the step of 2 + length: an APP0 at 2 with length
  // 16 leads to 20.
  for (std::size_t at = 2; at + 4 <= b.size() && b[at] == 0xFF;) {
    const unsigned marker = b[at + 1];
    const unsigned length = be16(b, at + 2);
    if (marker == 0xDB && !luminance) {
      // One DQT segment may hold several tables, so this walks them until the segment's end. Each
      // starts with a byte whose high half tells 8-bit from 16-bit entries and whose low half is
      // the table number, which makes a table 65 or 129 bytes long.
      for (std::size_t t = at + 4; t < at + 2 + length;) {
        const int precision = b.at(t) >> 4;
        const int id = b.at(t) & 15;
        std::vector<int> table;
        for (int i = 0; i < 64; ++i)
          table.push_back(precision ? be16(b, t + 1 + 2 * i) : b.at(t + 1 + i));
        if (id == 0) luminance = table;
        t += 1 + 64 * (precision ? 2 : 1);
      }
    }
    // Compressed data follows the start-of-scan segment and is not divided into segments with
    // lengths, so the walk has to end here.
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  ASSERT_TRUE(luminance);
  // The file stores the table in zigzag order and the array above is written row by row. Sorting
  // both compares the values without having to undo the zigzag.
  std::sort(luminance->begin(), luminance->end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(*luminance, expected);
}

TEST_F(SavePictureTest, PngAndBmpCarry300Dpi) {
  const fs::path png = home.path() / "pic.png";
  ASSERT_TRUE(SavePicture(samplePicture(), png.string(), PictureFormat::Png));
  const Bytes p = test::readFileBytes(png);
  bool found = false;
  // Chunks begin after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and a
  // 4-byte checksum, so the step is 12 + length: IHDR with 13 data bytes leads from 8 to 33.
  for (std::size_t at = 8; at + 8 <= p.size();) {
    const std::uint32_t length = be32(p, at);
    const std::string type(p.begin() + static_cast<long>(at) + 4,
                           p.begin() + static_cast<long>(at) + 8);
    if (type == "pHYs") {
      found = true;
      // 300 / 0.0254 is 11811.02, stored as a whole number.
      EXPECT_EQ(be32(p, at + 8), 11811u);  // 300 dpi in pixels per metre
      EXPECT_EQ(be32(p, at + 12), 11811u);
      EXPECT_EQ(p.at(at + 16), 1);  // unit: metre
    }
    if (type == "IHDR") {
      // Within the IHDR data, width and height take 8 bytes and the bit depth one more, which puts
      // the colour type at offset 9.
      EXPECT_EQ(p.at(at + 8 + 9), 2) << "colour type RGB, no alpha";
    }
    at += 12 + length;
  }
  EXPECT_TRUE(found);

  const fs::path bmp = home.path() / "pic.bmp";
  ASSERT_TRUE(SavePicture(samplePicture(), bmp.string(), PictureFormat::Bmp));
  const Bytes m = test::readFileBytes(bmp);
  // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
  // below lie inside the file.
  ASSERT_GE(m.size(), 54u);
  EXPECT_EQ(le16(m, 28), 24u);  // bits per pixel
  EXPECT_EQ(le32(m, 38), 11811u);
  EXPECT_EQ(le32(m, 42), 11811u);
}

TEST_F(SavePictureTest, TiffCarries300DpiInInches) {
  const fs::path file = home.path() / "pic.tiff";
  ASSERT_TRUE(SavePicture(samplePicture(), file.string(), PictureFormat::Tiff));
  const Bytes b = test::readFileBytes(file);
  ASSERT_GE(b.size(), 8u);
  // A TIFF file declares its own byte order in its first bytes, and every later number has to be
  // read accordingly. The two lambdas carry that choice, so the test accepts either order.
  const bool little = b[0] == 'I';
  ASSERT_TRUE(little || b[0] == 'M');
  auto u16 = [&](std::size_t at) { return little ? le16(b, at) : be16(b, at); };
  auto u32 = [&](std::size_t at) { return little ? le32(b, at) : be32(b, at); };
  ASSERT_EQ(u16(2), 42u);
  const std::size_t ifd = u32(4);
  const unsigned count = u16(ifd);
  // Left empty until the tag turns up, so a missing tag fails the assertion below instead of
  // passing as a zero.
  std::optional<double> xres, yres;
  std::optional<unsigned> unit, samples;
  for (unsigned i = 0; i < count; ++i) {
    // The directory starts with a 2-byte count followed by entries of 12 bytes: tag, type, number
    // of values, then the value or its offset at byte 8.
    const std::size_t entry = ifd + 2 + 12 * i;
    const unsigned tag = u16(entry);
    const unsigned type = u16(entry + 2);
    // A rational is two 32-bit numbers and does not fit the 4-byte value field, so the field holds
    // the offset of numerator and denominator.
    auto rational = [&] {
      const std::size_t at = u32(entry + 8);
      return static_cast<double>(u32(at)) / u32(at + 4);
    };
    if (tag == 282 && type == 5) xres = rational();
    if (tag == 283 && type == 5) yres = rational();
    // A 16-bit value sits at the start of the value field in both byte orders, so it is read as 16
    // bits; reading 32 would give a wrong number in big-endian files.
    if (tag == 296) unit = u16(entry + 8);
    if (tag == 277) samples = u16(entry + 8);
  }
  ASSERT_TRUE(xres && yres && unit && samples);
  EXPECT_DOUBLE_EQ(*xres, 300.0);
  EXPECT_DOUBLE_EQ(*yres, 300.0);
  EXPECT_EQ(*unit, 2u);     // inch
  EXPECT_EQ(*samples, 3u);  // colour only
}

TEST_F(SavePictureTest, FilesAreAsReadableAsAnyOtherDocument) {
  // The mask can only be read by setting it, so it is set to 0 and restored at once, before a file
  // is created.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.name);
    const fs::path file = home.path() / f.name;
    ASSERT_TRUE(SavePicture(samplePicture(), file.string(), f.format));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // With a mask of 022 this expects 0644. A file left with the 0600 that mkstemp gives would
    // fail here.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // A replaced file keeps the permissions its owner gave it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The second save meets a file whose mode was changed to 0640, and that mode must survive even
    // if the data arrives by way of a new file.
    ASSERT_TRUE(SavePicture(samplePicture(), file.string(), f.format));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

TEST_F(SavePictureTest, ReplacesAnOlderFileWhole) {
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.name);
    const fs::path file = home.path() / f.name;
    std::ofstream(file, std::ios::binary) << std::string(200000, 'x');
    ASSERT_TRUE(SavePicture(samplePicture(), file.string(), f.format));
    auto back = readBack(file, f.format);
    ASSERT_TRUE(back) << back.message();
    // A reader may ignore surplus bytes at the end, so reading back alone would not show leftovers
    // of the old file. The sample needs only a few hundred bytes as a 24-bit BMP.
    EXPECT_LT(fs::file_size(file), 200000u);
  }
}

TEST_F(SavePictureTest, WriterErrorsComeBackAsMessagesAndLeaveNoFile) {
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.name);
    // A missing folder.
    const fs::path missing = home.path() / "missing" / f.name;
    const Status noFolder = SavePicture(samplePicture(), missing.string(), f.format);
    EXPECT_FALSE(noFolder);
    // The message has to contain the full target path, so the user can see which file failed.
    EXPECT_NE(noFolder.message().find(missing.string()), std::string::npos) << noFolder.message();
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    // A target that cannot be replaced (a folder of that name): no temporary file stays.
    const fs::path folder = home.path() / "busy";
    // A directory occupying the target name cannot be replaced by a file, which makes the save
    // fail at its last step in an otherwise writable folder. The count of one below is that
    // directory itself.
    fs::create_directories(folder / f.name);
    const Status blocked = SavePicture(samplePicture(), (folder / f.name).string(), f.format);
    EXPECT_FALSE(blocked);
    EXPECT_FALSE(blocked.message().empty());
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1);
    fs::remove_all(folder);
  }
  // A bitmap without pixels is refused before a file appears.
  EXPECT_FALSE(SavePicture(Bitmap32(), (home.path() / "empty.png").string(), PictureFormat::Png));
  EXPECT_FALSE(fs::exists(home.path() / "empty.png"));
}

TEST_F(SavePictureTest, TiffToolsReadTheResolutionWhenInstalled) {
  if (std::system("command -v tiffinfo > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "tiffinfo is not installed";
  const fs::path file = home.path() / "pic.tiff";
  const fs::path info = home.path() / "info.txt";
  ASSERT_TRUE(SavePicture(samplePicture(), file.string(), PictureFormat::Tiff));
  // Warnings are sent to the same file as the output, so a failing search below prints them as
  // well.
  ASSERT_EQ(
      std::system(("tiffinfo '" + file.string() + "' > '" + info.string() + "' 2>&1").c_str()), 0);
  const Bytes text = test::readFileBytes(info);
  const std::string s(text.begin(), text.end());
  EXPECT_NE(s.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << s;
}

}  // namespace
}  // namespace rw
