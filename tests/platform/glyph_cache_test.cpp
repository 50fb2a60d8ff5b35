#include "platform/glyph_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/font.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class GlyphCacheTest : public test::HomeTest {
 protected:
  // Text in several sizes and both styles, with a character the face lacks; the raster and
  // the widths a renderer gives.
  struct Drawn {
    Bitmap32 raster{320, 200, 0xFFFFFFFFu};
    std::vector<int> widths;
  };
  static Drawn draw() {
    Drawn out;
    TextRenderer text;
    for (int size = 9; size <= 27; size += 6) {
      for (const bool bold : {false, true}) {
        FontSpec f;
        f.face = "Arial";
        f.size = size;
        f.bold = bold;
        const std::u32string s = U"Rune\u00e4\u20ac \u4e2d";
        text.drawAntialiased(out.raster, f, size, size * 5 + (bold ? 20 : 0), s, 0xFF203040u);
        // Kept glyphs have no aliased images: a borrowed one opens its face only here.
        text.drawAliased(out.raster, f, size * 6, size * 5, U"ok\u4e2d");
        out.widths.push_back(text.textWidth(f, s));
      }
    }
    return out;
  }

  std::vector<fs::path> cacheFiles() const {
    std::vector<fs::path> files;
    const fs::path folder = home.path() / ".cache" / "runeweave" / "glyphs";
    if (fs::is_directory(folder)) {
      for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    }
    return files;
  }

  static void expectSame(const Drawn& a, const Drawn& b) {
    EXPECT_EQ(a.widths, b.widths);
    EXPECT_TRUE(std::equal(a.raster.data(), a.raster.data() + a.raster.pixelCount(), b.raster.data()));
  }
};

TEST_F(GlyphCacheTest, KeptGlyphsDrawExactlyAsFreshOnesAndDamagedFilesAreIgnored) {
  const Drawn fresh = draw();
  const std::vector<fs::path> files = cacheFiles();
  ASSERT_EQ(files.size(), 8u);  // four sizes in two styles
  expectSame(fresh, draw());    // from the kept glyphs

  // Cut short in a record, cut at a record's end, a wrong key, noise: each file is ignored
  // and made afresh.
  const std::string whole = test::readFile(files[0]);
  const std::vector<std::string> damaged = {
      whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 1),
      whole.substr(0, 12) + "another key" + whole.substr(23), std::string(5000, '\x7f')};
  for (const std::string& bytes : damaged) {
    for (const fs::path& f : files) test::writeFile(f, bytes);
    expectSame(fresh, draw());
  }
  EXPECT_EQ(test::readFile(files[0]).size(), whole.size());

  // A kept glyph is what is drawn: every kept "R" made a solid block. The borrowed "\u4e2d"
  // is kept only under the font configuration it was chosen in.
  for (const fs::path& f : files) {
    const std::string bytes = test::readFile(f);
    const auto u32At = [&bytes](std::size_t at) {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
      return v;
    };
    const std::string key = bytes.substr(12, u32At(8));
    const std::string stamp = bytes.substr(16 + key.size(), u32At(12 + key.size()));
    ASSERT_FALSE(stamp.empty());
    GlyphMemory memory;
    CachedGlyphs kept = loadCachedGlyphs(key, stamp, memory);
    const auto borrowed = [](const CachedGlyphs& k) {
      return std::count_if(k.glyphs.begin(), k.glyphs.end(),
                           [](const CachedGlyph& g) { return g.character == U'\u4e2d' && g.face >= 0; });
    };
    EXPECT_EQ(borrowed(kept), 1);
    const CachedGlyphs elsewhere = loadCachedGlyphs(key, "another configuration", memory);
    EXPECT_EQ(borrowed(elsewhere), 0);
    EXPECT_EQ(elsewhere.glyphs.size() + 1, kept.glyphs.size());
    for (CachedGlyph& g : kept.glyphs) {
      if (g.character == U'R') std::fill(g.grey.coverage.begin(), g.grey.coverage.end(), 255);
    }
    saveCachedGlyphs(key, stamp, kept);
  }
  const Drawn solid = draw();
  EXPECT_EQ(solid.widths, fresh.widths);
  EXPECT_FALSE(std::equal(fresh.raster.data(), fresh.raster.data() + fresh.raster.pixelCount(),
                          solid.raster.data()));
}

TEST_F(GlyphCacheTest, KeyNamesTheFaceFileAsItIsNow) {
  const fs::path face = home.path() / "face.ttf";
  test::writeFile(face, std::string_view("not really a font"));
  const std::string before = glyphCacheKey(face.string(), 0, false, false, 16, "FreeType 2.12.1");
  EXPECT_NE(before, glyphCacheKey(face.string(), 0, true, false, 16, "FreeType 2.12.1"));
  EXPECT_NE(before, glyphCacheKey(face.string(), 1, false, false, 16, "FreeType 2.12.1"));
  EXPECT_NE(before, glyphCacheKey(face.string(), 0, false, false, 17, "FreeType 2.12.1"));
  EXPECT_NE(before, glyphCacheKey(face.string(), 0, false, false, 16, "FreeType 2.13.0"));
  test::writeFile(face, std::string_view("a changed font file"));
  EXPECT_NE(before, glyphCacheKey(face.string(), 0, false, false, 16, "FreeType 2.12.1"));
  EXPECT_EQ(glyphCacheKey((home.path() / "gone.ttf").string(), 0, false, false, 16, "x"), "");
}

}  // namespace
}  // namespace rw
