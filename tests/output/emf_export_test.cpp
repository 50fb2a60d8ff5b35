#include "output/emf_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "engines/colors.h"
#include "platform/emf_writer.h"
#include "output/picture_export.h"
#include "platform/image_io.h"
#include "support/ink_box.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class EmfExportTest : public test::HomeTest {
 protected:
  std::string path(const std::string& name) const { return (home.path() / name).string(); }

  static EmfContents read(const std::string& file) {
    Result<EmfContents> emf = readEmf(test::readFile(file));
    EXPECT_TRUE(emf) << file << ": " << emf.message();
    return emf ? *emf : EmfContents{};
  }

  // The characters of the result on show: what the exports draw.
  PlacedList& shownPlaced() { return ws.activeResult().placed; }

  Workspace ws;
};

TEST_F(EmfExportTest, TwoDivisionsGiveFourTilesAndEachRecordIsOnExactlyOne) {
  ws.panel.setValue("DivBar", 2);
  ws.panel.setValue("FontSizeBar", 16);  // M = 32
  shownPlaced().RecordPlaced(0, 0, 0, U"a", 12, 0);
  shownPlaced().RecordPlaced(499, 10, 0, U"b", 12, 0);   // last column of tile 1, in its margin
  shownPlaced().RecordPlaced(500, 10, 0, U"c", 12, 0);   // first of tile 3
  shownPlaced().RecordPlaced(999, 799, 0, U"d", 12, 0);  // tile 4
  shownPlaced().RecordPlaced(100, 600, 0, U"e", 12, 0);  // lower left: tile 2
  shownPlaced().RecordPlaced(1000, 10, 0, U"f", 12, 0);  // beyond the art: no tile
  Result<std::vector<std::string>> files = SaveAsMetaFile(ws, 1000, 800, path("base.emf"));
  ASSERT_TRUE(files) << files.message();
  ASSERT_EQ(files->size(), 4u);
  std::u32string all;
  const std::u32string expected[4] = {U"ab", U"e", U"c", U"d"};
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ((*files)[k - 1], path("base_" + std::to_string(k) + ".emf"));
    const EmfContents emf = read((*files)[k - 1]);
    EXPECT_EQ(emf.frameWidthPixels(), 532) << k;
    EXPECT_EQ(emf.frameHeightPixels(), 432) << k;
    std::u32string texts;
    for (const EmfTextOut& t : emf.texts) texts += t.text;
    EXPECT_EQ(texts, expected[k - 1]) << k;
    all += texts;
  }
  EXPECT_EQ(all.size(), 5u);  // every record inside the art, once
  EXPECT_FALSE(fs::exists(path("base.emf")));
  // Drawn relative to the tile: "c" at the left edge of tile 3, "e" near the top of tile 2.
  const EmfContents tile3 = read(path("base_3.emf"));
  ASSERT_EQ(tile3.texts.size(), 1u);
  EXPECT_EQ(tile3.texts[0].x, 0);
  EXPECT_EQ(tile3.texts[0].y, 10);
  const EmfContents tile2 = read(path("base_2.emf"));
  ASSERT_EQ(tile2.texts.size(), 1u);
  EXPECT_EQ(tile2.texts[0].x, 100);
  EXPECT_EQ(tile2.texts[0].y, 200);
}

TEST_F(EmfExportTest, HeaderFontColourAndTransparentText) {
  ws.ArtFont.face = "Liberation Serif";
  ws.ArtFont.bold = true;
  ws.ArtFont.italic = true;
  shownPlaced().RecordPlaced(10, 20, 0, U"Runes \U0001D11E", 30, 0x00123456);
  shownPlaced().RecordPlaced(40, 50, 0, U"two", 12, 0x00ABCDEF);
  Result<std::vector<std::string>> files = SaveAsMetaFile(ws, 300, 200, path("one.emf"));
  ASSERT_TRUE(files) << files.message();
  ASSERT_EQ(*files, std::vector<std::string>{path("one.emf")});
  const EmfContents emf = read(path("one.emf"));
  const std::u16string description(u"Created with Runeweave Pro\0Text Mosaic\0\0", 40);
  EXPECT_EQ(emf.description, description);
  // round(W / n + M) x round(H / n + M), M twice the default font size slider (16).
  EXPECT_EQ(emf.frameWidthPixels(), 332);
  EXPECT_EQ(emf.frameHeightPixels(), 232);
  EXPECT_TRUE(emf.fills.empty());  // the box is ticked by default: no background
  ASSERT_EQ(emf.texts.size(), 2u);
  const EmfTextOut& t = emf.texts[0];
  EXPECT_EQ(t.text, U"Runes \U0001D11E");
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 20);
  EXPECT_EQ(t.color, 0x00123456u);
  EXPECT_EQ(t.bkMode, kEmfTransparent);
  EXPECT_EQ(t.font.face, "Liberation Serif");
  EXPECT_EQ(t.font.height, -emPixels(30));
  EXPECT_EQ(t.font.escapement, 0);
  EXPECT_EQ(t.font.weight, 700);
  EXPECT_TRUE(t.font.italic);
  // The advances are the raster's, so readers lay the text out as the art was drawn.
  TextRenderer metrics;
  FontSpec font = ws.ArtFont;
  font.size = 30;
  EXPECT_EQ(t.advances.front(), metrics.textWidth(font, U"R"));
  EXPECT_EQ(emf.texts[1].color, 0x00ABCDEFu);
  EXPECT_EQ(emf.texts[1].font.height, -emPixels(12));
}

// Where the centre of a text box of the record's font lands, from the written reference
// point and escapement.
struct Centre {
  double x, y;
};
Centre boxCentre(const EmfTextOut& t, const FontSpec& artFont, int size) {
  TextRenderer metrics;
  FontSpec font = artFont;
  font.size = size;
  const int w = metrics.textWidth(font, t.text);
  const int h = metrics.textHeight(font);
  const double r = -t.font.escapement / 1800.0 * std::numbers::pi;
  return {t.x + std::cos(r) * w / 2 - std::sin(r) * h / 2,
          t.y + std::sin(r) * w / 2 + std::cos(r) * h / 2};
}

TEST_F(EmfExportTest, CrazyCharactersAreCentredEvenAtAngleZero) {
  ws.ActiveEngine = Engine::Crazy;
  shownPlaced().RecordPlaced(100, 80, 0, U"W", 40, 0);
  shownPlaced().RecordPlaced(200, 80, 900, U"Q", 40, 0);
  shownPlaced().RecordPlaced(150, 150, -300, U"xyz", 24, 0);
  ASSERT_TRUE(SaveAsMetaFile(ws, 300, 200, path("crazy.emf")));
  const EmfContents emf = read(path("crazy.emf"));
  ASSERT_EQ(emf.texts.size(), 3u);
  // Right angles are nudged by a tenth of a degree (rounded test of the metafile canvas).
  EXPECT_EQ(emf.texts[0].font.escapement, -1);
  EXPECT_EQ(emf.texts[1].font.escapement, -901);
  EXPECT_EQ(emf.texts[2].font.escapement, 300);
  const int sizes[] = {40, 40, 24};
  const Centre points[] = {{100, 80}, {200, 80}, {150, 150}};
  for (int i = 0; i < 3; ++i) {
    const Centre c = boxCentre(emf.texts[i], ws.ArtFont, sizes[i]);
    EXPECT_NEAR(c.x, points[i].x, 0.75) << i;
    EXPECT_NEAR(c.y, points[i].y, 0.75) << i;
  }
  // The rotated path asks for weight 800 of a bold art font.
  EXPECT_EQ(emf.texts[0].font.weight, 800);
}

TEST_F(EmfExportTest, MosaicTextIsTopLeftAtAngleZeroAndCentredWhenTurned) {
  shownPlaced().RecordPlaced(50, 60, 0, U"M", 24, 0);
  shownPlaced().RecordPlaced(150, 60, 450, U"M", 24, 0);
  ASSERT_TRUE(SaveAsMetaFile(ws, 300, 200, path("m.emf")));
  const EmfContents emf = read(path("m.emf"));
  ASSERT_EQ(emf.texts.size(), 2u);
  EXPECT_EQ(emf.texts[0].x, 50);
  EXPECT_EQ(emf.texts[0].y, 60);
  EXPECT_EQ(emf.texts[0].font.escapement, 0);
  EXPECT_EQ(emf.texts[0].font.weight, 700);
  EXPECT_EQ(emf.texts[1].font.escapement, -450);
  const Centre c = boxCentre(emf.texts[1], ws.ArtFont, 24);
  EXPECT_NEAR(c.x, 150, 0.75);
  EXPECT_NEAR(c.y, 60, 0.75);
}

TEST_F(EmfExportTest, AnEmptyListGivesOnlyTheBackgroundOrNothing) {
  ws.panel.setValue("BackShape", 0x00112233);
  ASSERT_TRUE(SaveAsMetaFile(ws, 300, 200, path("ticked.emf")));
  const EmfContents ticked = read(path("ticked.emf"));
  EXPECT_TRUE(ticked.fills.empty());
  EXPECT_TRUE(ticked.texts.empty());

  ws.panel.setValue("CBbackground", 0);
  ASSERT_TRUE(SaveAsMetaFile(ws, 300, 200, path("filled.emf")));
  const EmfContents filled = read(path("filled.emf"));
  ASSERT_EQ(filled.fills.size(), 1u);
  EXPECT_EQ(filled.fills[0].color, 0x00112233u);
  EXPECT_EQ(filled.fills[0].box, (EmfRect{0, 0, 332, 232}));
  EXPECT_TRUE(filled.texts.empty());
}

TEST_F(EmfExportTest, APageWithoutArtGivesOneMarginSizedFrame) {
  ws.panel.setValue("FontSizeBar", 20);
  shownPlaced().RecordPlaced(0, 0, 0, U"x", 12, 0);
  shownPlaced().RecordPlaced(5, 5, 0, U"y", 12, 0);
  Result<std::vector<std::string>> files = SaveAsMetaFile(ws, 0, 0, path("video.emf"));
  ASSERT_TRUE(files) << files.message();
  ASSERT_EQ(files->size(), 1u);
  const EmfContents emf = read(path("video.emf"));
  EXPECT_EQ(emf.frameWidthPixels(), 40);
  EXPECT_EQ(emf.frameHeightPixels(), 40);
  EXPECT_TRUE(emf.texts.empty());
}

TEST_F(EmfExportTest, AMissingFolderIsReportedAndNothingIsWritten) {
  ws.panel.setValue("DivBar", 2);
  Result<std::vector<std::string>> files = SaveAsMetaFile(ws, 100, 100, path("nope/x.emf"));
  ASSERT_FALSE(files);
  EXPECT_NE(files.message().find(ws.LanguageText[325]), std::string::npos);
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST_F(EmfExportTest, ManySizesAndAnglesKeepTheHandleTableSmall) {
  ws.ActiveEngine = Engine::Crazy;
  for (int i = 0; i < 400; ++i) {
    shownPlaced().RecordPlaced(10 + i % 280, 10 + i / 3, i * 37 % 3600, U"k", 8 + i % 90, i);
  }
  ASSERT_TRUE(SaveAsMetaFile(ws, 300, 200, path("many.emf")));
  const EmfContents emf = read(path("many.emf"));  // also checks no deleted font is used
  EXPECT_EQ(emf.texts.size(), 400u);
  EXPECT_LE(emf.handleCount, 70);
}

// A reader that is not ours (libemf2svg drawn by librsvg, the picture reader's way with an
// EMF) sees what the raster export shows: each text where the raster has it, in its colour.
TEST_F(EmfExportTest, AMetafileReadBackAsAPictureLooksLikeTheRasterExport) {
  struct Text {
    int x, y, size;
    std::u32string text;
    WinColor color;
  };
  const std::vector<Text> texts = {
      {20, 20, 12, U"small gray", 0x606060}, {20, 80, 36, U"Mosaic", 0x0000FF},
      {420, 40, 72, U"Ag", 0x00A000},        {20, 240, 20, U"WAVES and wavy", 0xFF0000},
      {430, 250, 28, U"R\u00FCnen", 0x000000},
  };
  const int regions[][4] = {{0, 0, 400, 60},   {0, 60, 400, 120}, {400, 0, 400, 200},
                            {0, 220, 400, 100}, {420, 220, 380, 200}};
  ws.panel.setValue("FontSizeBar", 5);  // a margin of 10
  ws.panel.setValue("CBbackground", 0);
  ws.panel.setValue("BackShape", 0x00FFFFFF);
  Bitmap32 raster(800, 420, 0xFFFFFFFFu);
  TextRenderer renderer;
  for (const Text& t : texts) {
    shownPlaced().RecordPlaced(t.x, t.y, 0, t.text, t.size, t.color);
    FontSpec font = ws.ArtFont;
    font.size = t.size;
    renderer.drawAntialiased(raster, font, t.x, t.y, t.text, ColorToColor32(t.color));
  }
  ASSERT_TRUE(SavePicture(raster, path("raster.png"), PictureFormat::Png));
  Result<Bitmap32> exported = readImageFile(path("raster.png"));
  ASSERT_TRUE(exported) << exported.message();
  ASSERT_TRUE(SaveAsMetaFile(ws, 800, 420, path("art.emf")));

  Result<Bitmap32> picture = readImageFile(path("art.emf"));
  ASSERT_TRUE(picture) << picture.message();
  ASSERT_EQ(picture->width(), 810);
  ASSERT_EQ(picture->height(), 430);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto& r = regions[i];
    const test::InkBox want = test::inkIn(*exported, r[0], r[1], r[2], r[3]);
    const test::InkBox got = test::inkIn(*picture, r[0], r[1], r[2], r[3]);
    ASSERT_FALSE(want.empty()) << i;
    EXPECT_NEAR(got.left, want.left, 2) << i;
    // The reader lays a string out with its own kerning (it drops the advances), so the end
    // of a long one may move a little; a single character's may not.
    EXPECT_NEAR(got.right, want.right, 2 + want.width() / 30) << i;
    EXPECT_NEAR(got.top, want.top, 2) << i;
    EXPECT_NEAR(got.bottom, want.bottom, 2) << i;
  }
  // Pixel for pixel the two differ only along the glyphs' anti-aliased edges.
  double difference = 0;
  for (int y = 0; y < 420; ++y) {
    for (int x = 0; x < 800; ++x) {
      const Color32 a = exported->pixel(x, y), b = picture->pixel(x, y);
      difference += std::abs(redOf(a) - redOf(b)) + std::abs(greenOf(a) - greenOf(b)) +
                    std::abs(blueOf(a) - blueOf(b));
    }
  }
  EXPECT_LT(difference / (800.0 * 420 * 3), 2.0);
  // The margin the metafile adds stays paper.
  EXPECT_EQ(picture->pixel(805, 425), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace rw
