/*
 * Checks how texture files are listed, loaded and laid over a finished picture, using JPEG files
 * the tests write themselves. The fixture tests fill the textures folder first, then call
 * FillTextureList, which leaves the names and the loaded image in ws for the later calls to work
 * on. The ApplyTextureToResultTest cases need no workspace: they pass bitmaps straight in and
 * compare pixels. There the zoom counts in tenths, so 10 is 1.0x, and the transparency runs from
 * 0, texture alone, to 255, result alone.
 */
#include "sources/textures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engines/engine.h"
#include "platform/image_io.h"
#include "platform/resample.h"
#include "sources/density_mask.h"
#include "sources/shipped_data.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class TexturesTest : public test::HomeTest {
 protected:
  TexturesTest() { ws.resolveFolders(); }
  // Writes JPEG data whatever extension the name has, so a test can vary the name alone. A failed
  // ASSERT_TRUE leaves this helper but not the calling test, which then goes on without the file.
  void addTexture(const std::string& name, const Bitmap32& b) {
    fs::create_directories(ws.folders.TexturesFolder);
    ASSERT_TRUE(writeJpeg(b, ws.folders.TexturesFolder + "/" + name, 100));
  }
  Workspace ws;
};

// A texture whose every pixel differs: red follows x, green follows y.
Bitmap32 ramp(int w, int h) {
  Bitmap32 b(w, h);
  // A 3 x 2 ramp has reds 0, 127, 255 and greens 0, 255. The max(1, ...) keeps a width or height
  // of 1 from dividing by zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, argb(255, x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 90));
  return b;
}

TEST_F(TexturesTest, TheListHoldsTheTextureFilesSortedAndLoadsTheFirst) {
  addTexture("t_wood.jpg", Bitmap32(8, 8, 0xFF884422u));
  addTexture("t_ash.jpg", Bitmap32(8, 8, 0xFF808080u));
  addTexture("T_Bold.JPG", Bitmap32(8, 8, 0xFF808080u));
  addTexture("wood.jpg", Bitmap32(8, 8, 0xFF808080u));   // no "t_"
  addTexture("t_grain.png", Bitmap32(8, 8, 0xFF808080u));  // not a JPEG name
  // A folder with a fitting name must stay out of the list, so the name alone does not decide.
  fs::create_directories(ws.folders.TexturesFolder + "/t_folder.jpg");
  // A selection left over from before, which filling the list has to put back to the first item.
  ws.panel.setValue("TextureBox", 2);
  FillTextureList(ws);
  // The order is by character code, which puts the capital T before every small t.
  EXPECT_EQ(ws.TextureNames, (std::vector<std::string>{"T_Bold.JPG", "t_ash.jpg", "t_wood.jpg"}));
  EXPECT_EQ(textureItems(ws), (std::vector<std::string>{"T_Bold", "t_ash", "t_wood"}));
  // TextureIndex counts from 1 while the panel's TextureBox counts from 0, so the first texture is
  // 1 here and 0 below.
  EXPECT_EQ(ws.TextureIndex, 1);
  EXPECT_EQ(ws.panel.value("TextureBox"), 0);
  EXPECT_EQ(ws.TextureImage.width(), 8);
}

TEST_F(TexturesTest, AnEmptyFolderGivesOneEmptyItemAndNoPreview) {
  FillTextureList(ws);  // the folder does not even exist
  EXPECT_EQ(textureItems(ws), std::vector<std::string>{""});
  EXPECT_TRUE(ws.TextureImage.empty());
  // An empty texture gives a failed result, not an untouched copy of the picture.
  EXPECT_FALSE(ApplyTextureToResult(Bitmap32(4, 4, 0xFF000000u), ws.TextureImage, 10, 100));
}

TEST_F(TexturesTest, ChangingTheSelectionLoadsGreyOrColourAtTheSliderZoom) {
  addTexture("t_a.jpg", Bitmap32(8, 8, 0xFF2060C0u));
  // The two files differ in size, so a width of 6 further down proves that the second one was
  // loaded.
  addTexture("t_b.jpg", Bitmap32(6, 6, 0xFFC06020u));
  FillTextureList(ws);
  ws.panel.setValue("TextureBox", 1);
  ws.panel.setValue("TextureSizeBar", 25);
  ws.panel.setValue("BlackWhiteBox", 1);
  ASSERT_TRUE(TextureBoxChange(ws));
  EXPECT_EQ(ws.TextureIndex, 2);
  // The slider counts in tenths and the zoom in hundredths: 25 becomes 250, which is 2.5x.
  EXPECT_EQ(ws.TextureZoom, 250);
  ASSERT_EQ(ws.TextureImage.width(), 6);
  const Color32 c = ws.TextureImage.pixel(3, 3);
  EXPECT_EQ(redOf(c), greenOf(c));
  EXPECT_EQ(greenOf(c), blueOf(c));
  // A texture deleted since the list was made: nothing changes.
  fs::remove(ws.folders.TexturesFolder + "/t_a.jpg");
  const Bitmap32 before = ws.TextureImage;
  // Selects the deleted file. The call still reports success, and the image loaded before stays in
  // place.
  ws.panel.setValue("TextureBox", 0);
  EXPECT_TRUE(TextureBoxChange(ws));
  EXPECT_EQ(ws.TextureImage, before);
}

TEST(ApplyTextureToResultTest, TilesFromTheTopLeftAndClipsTheLastTiles) {
  const Bitmap32 texture = ramp(3, 2);
  // 7 x 5 is no multiple of 3 x 2: the third tile across keeps one column and the third tile down
  // one row.
  const Bitmap32 result(7, 5, 0xFF000000u);
  auto canvas = ApplyTextureToResult(result, texture, 10, 0);
  ASSERT_TRUE(canvas) << canvas.message();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(canvas->pixel(x, y), texture.pixel(x % 3, y % 2)) << x << "," << y;

  // Scaled to 2.0x: tiles of 6 x 4 repeat with that period.
  canvas = ApplyTextureToResult(Bitmap32(20, 9, 0xFF000000u), texture, 20, 0);
  ASSERT_TRUE(canvas);
  // The scaled pixels are not known beforehand, so the canvas is compared with itself one tile
  // further on. 20 x 9 holds three whole tiles and 2 columns across, two whole tiles and 1 row
  // down.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x + 6 < 20; ++x) ASSERT_EQ(canvas->pixel(x, y), canvas->pixel(x + 6, y));
  for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas->pixel(x, 1), canvas->pixel(x, 5));
}

TEST(ApplyTextureToResultTest, ATileLargerThanTheResultIsDrawnOnceAndClipped) {
  const Bitmap32 texture = ramp(40, 30);
  auto canvas = ApplyTextureToResult(Bitmap32(9, 6, 0xFFFFFFFFu), texture, 10, 0);
  ASSERT_TRUE(canvas);
  ASSERT_EQ(canvas->width(), 9);
  ASSERT_EQ(canvas->height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(canvas->pixel(x, y), texture.pixel(x, y));
  // At 0.5x a 40 x 30 texture still covers a 9 x 6 result with its first tile.
  canvas = ApplyTextureToResult(Bitmap32(9, 6, 0xFFFFFFFFu), texture, 5, 0);
  ASSERT_TRUE(canvas);
  // The expected tile is made separately with the same resampler: 40 x 30 at 0.5x is 20 x 15, and
  // (8, 5) is the last corner the 9 x 6 result shows.
  Bitmap32 half = texture;
  ASSERT_TRUE(resampleLanczos(half, 20, 15));
  EXPECT_EQ(canvas->pixel(8, 5), half.pixel(8, 5));
}

TEST(ApplyTextureToResultTest, TheTransparencySliderRunsFromTextureToResult) {
  const Bitmap32 texture(4, 4, 0xFF204060u);
  Bitmap32 result(5, 5, 0xFFF0A050u);
  result.setPixel(2, 2, 0x00102030u);  // alpha in the result is replaced by the slider
  auto only = ApplyTextureToResult(result, texture, 10, 255);
  ASSERT_TRUE(only);
  EXPECT_EQ(only->pixel(0, 0), 0xFFF0A050u);
  EXPECT_EQ(only->pixel(2, 2), 0xFF102030u);
  auto texturesOnly = ApplyTextureToResult(result, texture, 10, 0);
  ASSERT_TRUE(texturesOnly);
  // (4, 4) lies past the 4 x 4 texture, so this pixel comes from the next tile.
  EXPECT_EQ(texturesOnly->pixel(4, 4), 0xFF204060u);
  // 166 (the default): Round(F x 166 / 255) + Round(B x 89 / 255) per channel.
  auto mixed = ApplyTextureToResult(result, texture, 10, 166);
  ASSERT_TRUE(mixed);
  // Red 156 + 11, green 104 + 22, blue 52 + 34.
  EXPECT_EQ(mixed->pixel(1, 1), 0xFFA77E56u);
}

TEST_F(TexturesTest, TexturingStartsFromTheResultFileEveryTime) {
  addTexture("t_a.jpg", Bitmap32(8, 8, 0xFF3070B0u));
  FillTextureList(ws);
  const std::string file = tempResultPath(ws, *findEngine(Engine::TextMosaic));
  EXPECT_EQ(fs::path(file).filename(), "mosa32~.bmp");
  // No result file yet: nothing to do.
  auto none = textureResultFile(ws, file);
  ASSERT_TRUE(none);
  // A missing file is a success with an empty bitmap, so callers have to test for both failure and
  // emptiness.
  EXPECT_TRUE(none->empty());

  fs::create_directories(ws.folders.TempFolder);
  const Bitmap32 mosaic(12, 10, 0xFFFFFFFFu);
  ASSERT_TRUE(writeBmp32(mosaic, file));
  auto first = textureResultFile(ws, file);
  ASSERT_TRUE(first) << first.message();
  ASSERT_EQ(first->width(), 12);
  auto second = textureResultFile(ws, file);
  ASSERT_TRUE(second);
  // Had the first call written its textured picture back, the second would blend the texture into
  // it again and the two would differ.
  EXPECT_EQ(*first, *second) << "textures never stack";
  auto again = readImageFile(file);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, mosaic) << "the result file is never rewritten";

  // A page without a result file of its own.
  auto movie = textureResultFile(ws, "");
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->empty());
}

TEST_F(TexturesTest, ShippedTexturesAndMasksAreInstalledWithoutReplacingTheUsers) {
  fs::create_directories(ws.folders.TexturesFolder);
  {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // install looks for the file.
    std::ofstream(ws.folders.TexturesFolder + "/t_paper.jpg") << "the user's own";
  }
  ASSERT_TRUE(InstallShippedData(ws));
  EXPECT_EQ(test::readFile(ws.folders.TexturesFolder + "/t_paper.jpg"), "the user's own");

  FillTextureList(ws);
  // The five names checked below and the user's t_paper.jpg make six.
  EXPECT_GE(ws.TextureNames.size(), 6u);
  for (const char* name : {"t_canvas.jpg", "t_linen.jpg", "t_stone.jpg", "t_wood.jpg", "t_parchment.jpg"}) {
    SCOPED_TRACE(name);
    auto texture = readImageFile(ws.folders.TexturesFolder + "/" + name);
    ASSERT_TRUE(texture) << texture.message();
    EXPECT_GE(texture->width(), 256);
  }
  for (std::string_view mask : kStockMaskNames) {
    SCOPED_TRACE(mask);
    auto m = readImageFile(ws.folders.MasksFolder + "/" + std::string(mask) + ".jpg");
    ASSERT_TRUE(m) << m.message();
    const Color32 c = m->pixel(m->width() / 2, m->height() / 3);
    EXPECT_EQ(redOf(c), blueOf(c)) << "stock masks are grey";
  }
  EXPECT_TRUE(fs::exists(ws.MaskFile)) << "the mask the open dialog starts at";
  // A second start finds everything in place.
  ASSERT_TRUE(InstallShippedData(ws));
}

}  // namespace
}  // namespace rw
