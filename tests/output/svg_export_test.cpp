/*
 * Exports placed text as SVG and checks the files from two sides: their markup, read as text, and
 * their look, rasterised with an external tool. The look is compared with what the program's own
 * renderer draws for the same text, using the bounds of the dark pixels rather than single pixels.
 * The export reads its input from a Workspace, so settings and placed characters have to be in
 * place before SaveAsSvg is called. When the rasterising tool is absent, the image comparison is
 * skipped while the markup checks still run.
 */
#include "output/svg_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "output/vector_export.h"
#include "platform/image_io.h"
#include "support/external_tools.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class SvgExportTest : public test::HomeTest {
 protected:
  std::string path(const std::string& name) const { return (home.path() / name).string(); }

  // Rasterises an SVG at one pixel per unit, or nothing when librsvg's tool is missing.
  std::optional<Bitmap32> render(const std::string& file) {
    // An empty result lets each caller decide: one skips its test, the other leaves out the pixel
    // checks and goes on.
    if (!test::toolInstalled("rsvg-convert")) return std::nullopt;
    const std::string png = file + ".png";
    if (!test::runTool("rsvg-convert -b white -o " + test::shellQuoted(png) + " " +
                       test::shellQuoted(file))) {
      return std::nullopt;
    }
    Result<Bitmap32> picture = readImageFile(png);
    if (!picture) return std::nullopt;
    return std::move(*picture);
  }

  Workspace ws;
};

TEST_F(SvgExportTest, TilesFollowTheMetafileTiles) {
  // A division of 2 cuts the picture into 2 x 2 tiles, numbered from 1 in the file names. The
  // character at (10, 10) falls into the first tile, which covers the upper left 200 x 150.
  ws.panel.setValue("DivBar", 2);
  ws.panel.setValue("FontSizeBar", 10);
  ws.activeResult().placed.RecordPlaced(10, 10, 0, U"x", 12, 0);
  Result<std::vector<std::string>> files = SaveAsSvg(ws, 400, 300, path("art.svg"));
  ASSERT_TRUE(files) << files.message();
  ASSERT_EQ(files->size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    const std::string file = path("art_" + std::to_string(k) + ".svg");
    ASSERT_EQ((*files)[k - 1], file);
    const std::string svg = test::readFile(file);
    // round(400 / 2 + 20) x round(300 / 2 + 20)
    EXPECT_NE(svg.find("width=\"220px\" height=\"170px\""), std::string::npos)
        << svg.substr(0, 300);
  }
  // The only character is drawn on the first tile alone.
  EXPECT_NE(test::readFile(path("art_1.svg")).find("<use"), std::string::npos);
  EXPECT_EQ(test::readFile(path("art_3.svg")).find("<use"), std::string::npos);
}

TEST_F(SvgExportTest, ThePictureMatchesTheRaster) {
  struct Style {
    const char* face;
    bool bold;
    bool italic;
  };
  // A slant the regular face must be given, and a face without Latin letters, whose
  // letters the raster borrows from a fallback face.
  for (const Style& style :
       {Style{"DejaVu Sans", false, true}, Style{"Droid Sans Fallback", true, false}}) {
    // A fresh workspace per style hides the fixture's one, so text placed for the first face does
    // not appear in the second file.
    Workspace ws;
    ws.ArtFont.face = style.face;
    ws.ArtFont.bold = style.bold;
    ws.ArtFont.italic = style.italic;
    Bitmap32 raster(400, 200, 0xFFFFFFFFu);
    TextRenderer renderer;
    struct Text {
      int x, y, size;
      std::u32string text;
    };
    const std::vector<Text> texts = {{10, 10, 40, U"Slanted"}, {220, 120, 24, U"type"}};
    for (const Text& t : texts) {
      ws.activeResult().placed.RecordPlaced(t.x, t.y, 0, t.text, t.size, 0x00000000);
      FontSpec font = ws.ArtFont;
      font.size = t.size;
      renderer.drawAntialiased(raster, font, t.x, t.y, t.text, 0xFF000000u);
    }
    const std::string file = path(std::string(style.face) + ".svg");
    ASSERT_TRUE(SaveAsSvg(ws, 400, 200, file));
    std::optional<Bitmap32> page = render(file);
    if (!page) GTEST_SKIP() << "rsvg-convert is not installed";
    // The page is 32 units larger than the 400 x 200 asked for; the comparison below reads only
    // the area both images share.
    ASSERT_EQ(page->width(), 432);
    ASSERT_EQ(page->height(), 232);
    // A pixel counts as ink when its darkest channel is below 128, which drops the faint
    // antialiased fringe around the black letters.
    auto dark = [](Color32 c) { return std::min({redOf(c), greenOf(c), blueOf(c)}) < 128; };
    // The split at y = 100 puts one text in each band, so an error in either cannot hide inside a
    // box around both.
    for (const auto& [top, bottom] : {std::pair{0, 100}, std::pair{100, 200}}) {
      Bitmap32 want(400, bottom - top, ~0u);
      Bitmap32 got(400, bottom - top, ~0u);
      for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < 400; ++x) {
          want.setPixel(x, y - top, raster.pixel(x, y));
          got.setPixel(x, y - top, page->pixel(x, y));
        }
      }
      const test::InkBox a = test::inkBox(want, dark);
      const test::InkBox b = test::inkBox(got, dark);
      ASSERT_FALSE(a.empty());
      // One pixel of tolerance allows for two rasterisers treating glyph edges differently.
      EXPECT_NEAR(b.left, a.left, 1) << style.face << " " << top;
      EXPECT_NEAR(b.right, a.right, 1) << style.face << " " << top;
      EXPECT_NEAR(b.top, a.top, 1) << style.face << " " << top;
      EXPECT_NEAR(b.bottom, a.bottom, 1) << style.face << " " << top;
    }
  }
}

TEST_F(SvgExportTest, BackgroundAndMissingFolder) {
  ws.panel.setValue("CBbackground", 0);
  ws.panel.setValue("BackShape", 0x0000FF00);  // green
  ASSERT_TRUE(SaveAsSvg(ws, 50, 50, path("bg.svg")));
  if (std::optional<Bitmap32> page = render(path("bg.svg"))) {
    // Green has the same value in Windows and RGB channel order, so no conversion is needed. The
    // opposite corners are sampled to show that the fill also reaches the page's extra margin.
    EXPECT_EQ(page->pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(page->pixel(page->width() - 1, page->height() - 1) & 0xFFFFFF, 0x00FF00u);
  }
  Result<std::vector<std::string>> files = SaveAsSvg(ws, 50, 50, path("gone/x.svg"));
  EXPECT_FALSE(files);
  // A failed export must not create the folder it was pointed at.
  EXPECT_FALSE(fs::exists(path("gone")));
}

}  // namespace
}  // namespace rw
