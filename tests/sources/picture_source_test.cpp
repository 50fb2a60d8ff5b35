/*
 * Checks how a picture load fills the workspace and what a failed load leaves alone. Each test
 * calls OpenPicture on a Workspace and then reads the bitmaps, file names and mask settings found
 * there. Transparency is followed from the picture's alpha into the mask bitmap and on to the text
 * mosaic, which has to leave such areas empty. Failed loads are compared with a Snapshot, which
 * has to be taken after the setup and before the first bad path.
 */
#include "sources/picture_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "engines/text_mosaic.h"
#include "platform/image_io.h"
#include "platform/tiff_io.h"
#include "sources/density_mask.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

std::string image(const std::string& name) { return test::testDataFile("images/" + name); }

class PictureSourceTest : public test::HomeTest {
 protected:
  std::string file(const std::string& name) const { return (home.path() / name).string(); }
  Workspace ws;
};

TEST_F(PictureSourceTest, ATransparentPngKeepsItsAlphaOverTheBackgroundGrey) {
  ASSERT_TRUE(OpenPicture(ws, image("transparent.png")));
  EXPECT_EQ(ws.PictureFile, image("transparent.png"));
  ASSERT_EQ(ws.SourceBitmap.width(), 64);
  ASSERT_EQ(ws.SourceBitmap.height(), 32);
  // Opaque part: the picture as it is.
  EXPECT_EQ(ws.SourceBitmap.pixel(10, 10), 0xFF203080u);
  EXPECT_EQ(ws.AlphaMaskBitmap.pixel(10, 10), 0xFFFFFFFFu);
  // Transparent part: the background grey, alpha 0, black in the mask.
  EXPECT_EQ(ws.SourceBitmap.pixel(50, 10), 0x00F0F0F0u);
  EXPECT_EQ(ws.AlphaMaskBitmap.pixel(50, 10), 0xFF000000u);
  // Half transparent: bg + (c - bg) x 128 / 255 per channel, truncated; the mask's grey is
  // the alpha, and the alpha byte its intensity.
  EXPECT_EQ(ws.SourceBitmap.pixel(32, 5),
            argb(128, 240 + (0x20 - 240) * 128 / 255, 240 + (0x30 - 240) * 128 / 255,
                 240 + (0x80 - 240) * 128 / 255));
  // The colour above is mixed with the grey, giving 136, 144 and 184, while the mask keeps the
  // bare alpha: 128 is 0x80 in each channel.
  EXPECT_EQ(ws.AlphaMaskBitmap.pixel(32, 5), 0xFF808080u);
  EXPECT_TRUE(ws.ColorMapBitmap.empty());
  // The preview: a small picture shown at 100%, so twice its size, opaque.
  EXPECT_EQ(ws.PreviewView.width(), 128);
  EXPECT_EQ(ws.PreviewView.height(), 64);
  EXPECT_EQ(alphaOf(ws.PreviewView.pixel(120, 10)), 255);
  // Preview x 120 is picture x 60, inside the transparent half. The source holds alpha 0 there,
  // but the preview must show the same grey as an opaque colour.
  EXPECT_EQ(ws.PreviewView.pixel(120, 10), 0xFFF0F0F0u);
}

TEST_F(PictureSourceTest, NoMosaicCharactersWhereThePictureIsTransparent) {
  ASSERT_TRUE(OpenPicture(ws, image("transparent.png")));
  const std::string text = file("t.txt");
  std::ofstream(text) << "Transparency keeps its place\n";
  ws.TextFile = text;
  ws.panel.setValue("SizeBar", 40);  // 256 x 128; the picture is opaque left of x = 128
  ws.panel.setValue("FontSizeBar", 12);
  ws.panel.setValue("LineDistBar", 16);
  ws.random.seed(1);
  TextRenderer renderer;
  RunContext silent;
  Result<EngineRun> r = StartTextMosaic(ws, silent, renderer, EngineOutputs{});
  ASSERT_TRUE(r) << r.message();
  const EngineResult& result = ws.result(Engine::TextMosaic);
  // Without a minimum number of characters the loop below could pass on an empty mosaic.
  ASSERT_GT(result.placed.entries().size(), 20u);
  for (const TPlaced& p : result.placed.entries()) {
    // The mosaic is four times the picture's size, so picture column 32, which holds a half
    // transparent pixel, covers x 128 to 131. A start at 132 or beyond lies in the transparent
    // part.
    EXPECT_LT(p.X, 132) << "a character at x " << p.X;
  }
  // Nothing drawn in the transparent right part: the background there is untouched.
  const Bitmap32& mosaic = result.picture;
  ASSERT_EQ(mosaic.width(), 256);
  const Color32 background = mosaic.pixel(255, 127);
  // Starts at 150 and not at 132, because a character placed near the limit can still reach some
  // pixels to its right.
  for (int y = 0; y < mosaic.height(); ++y)
    for (int x = 150; x < mosaic.width(); ++x)
      ASSERT_EQ(mosaic.pixel(x, y), background) << x << "," << y;
}

TEST_F(PictureSourceTest, AnOpaquePictureHasFullAlphaAndAWhiteMask) {
  Bitmap32 photo(1000, 500);
  // The divisions keep the channels within a byte: 999 / 4 and 499 / 2 both give 249.
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 1000; ++x) photo.setPixel(x, y, argb(255, x / 4, y / 2, 100));
  ASSERT_TRUE(writePng(photo, file("photo.png")));
  ASSERT_TRUE(OpenPicture(ws, file("photo.png")));
  EXPECT_EQ(ws.SourceBitmap, photo);
  // Empty stands for pure white (no memory spent on a plain white picture).
  EXPECT_TRUE(ws.AlphaMaskBitmap.empty());
  // Fitted into 216 x 162 at 21.6%, twice that: 432 x 216.
  EXPECT_EQ(ws.PreviewView.width(), 432);
  EXPECT_EQ(ws.PreviewView.height(), 216);
  // The tighter side decides: 216 / 1000 is 21.6% and 162 / 500 is 32.4%. At 21.6% the height is
  // 108, doubled to the 216 above.
  EXPECT_NEAR(thumbnailZoom(1000, 500), 21.6, 1e-9);
}

TEST_F(PictureSourceTest, EveryFormatOpens) {
  Bitmap32 b(6, 4, 0xFF336699u);
  ASSERT_TRUE(writeBmp24(b, file("p.bmp")));
  ASSERT_TRUE(writeTiff(b, file("p.tif")));
  struct Case {
    std::string path;
    int width, height;
  } cases[] = {
      {image("palette.png"), 4, 2}, {image("grey16.png"), 4, 2}, {image("rgba16.png"), 4, 2},
      {image("grey.jpg"), 16, 16},  {image("cmyk.jpg"), 16, 16},  {image("exif_orient6.jpg"), 16, 32},
      {image("icon.ico"), 48, 48},  {image("rgba.tif"), 8, 4},    {image("grey16.tif"), 8, 4},
      {file("p.bmp"), 6, 4},        {file("p.tif"), 6, 4},
  };
  // The workspace is not reset between the cases, so each load also has to replace the picture of
  // the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(OpenPicture(ws, c.path));
    EXPECT_EQ(ws.SourceBitmap.width(), c.width);
    EXPECT_EQ(ws.SourceBitmap.height(), c.height);
    EXPECT_FALSE(ws.PreviewView.empty());
  }
}

// Everything a picture load may touch.
struct Snapshot {
  explicit Snapshot(const Workspace& ws)
      : PictureFile(ws.PictureFile), MaskFile(ws.MaskFile), SourceBitmap(ws.SourceBitmap),
        ResultBitmap(ws.ResultBitmap), ColorMapBitmap(ws.ColorMapBitmap),
        AlphaMaskBitmap(ws.AlphaMaskBitmap),
        DensityMaskBitmap(ws.DensityMaskBitmap), PreviewView(ws.PreviewView),
        TextureImage(ws.TextureImage), DensMask(ws.DensMask), tool(ws.PaintTool) {}
  // Compares member by member. A further workspace field that a load may touch needs a member here
  // and an initialiser in the constructor, otherwise a change to it goes unnoticed.
  bool operator==(const Snapshot&) const = default;
  std::string PictureFile, MaskFile;
  Bitmap32 SourceBitmap, ResultBitmap, ColorMapBitmap, AlphaMaskBitmap,
      DensityMaskBitmap, PreviewView, TextureImage;
  LayeredCanvas DensMask;
  int tool;
};

TEST_F(PictureSourceTest, AFileThatCannotBeDecodedChangesNothing) {
  ASSERT_TRUE(OpenPicture(ws, image("transparent.png")));
  SelectMaskBrush(ws, MaskButton::Eraser);
  DensMaskMouseDown(ws, 1, 1);
  // No mouse-up follows, so the snapshot is taken in the middle of a stroke and a failed load must
  // not disturb that either.
  DensMaskMouseMove(ws, 20, 20);
  // These bitmaps get sizes and colours of their own, so that one being cleared, refilled or
  // exchanged with another shows up in the comparison.
  ws.ResultBitmap.setSize(7, 7, 0xFF010203u);
  ws.ColorMapBitmap.setSize(5, 5, 0xFF040506u);
  ws.DensityMaskBitmap.setSize(4, 4, 0xFF0A0B0Cu);
  ws.TextureImage.setSize(2, 2, 0xFF0D0E0Fu);
  const Snapshot before(ws);

  // A damaged file of every format the decoders know: cut short, and noise behind the magic.
  Bitmap32 b(40, 30);
  std::mt19937 rng(9);
  // The set top bit keeps alpha at 128 or more, while the other bits are noise from a fixed seed,
  // the same on each run.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) b.setPixel(x, y, rng() | 0x80000000u);
  ASSERT_TRUE(writePng(b, file("w.png")));
  ASSERT_TRUE(writeJpeg(b, file("w.jpg")));
  ASSERT_TRUE(writeBmp32(b, file("w.bmp")));
  ASSERT_TRUE(writeTiff(b, file("w.tif")));
  std::vector<std::string> broken;
  for (const std::string& whole :
       {file("w.png"), file("w.jpg"), file("w.bmp"), file("w.tif"), image("icon.ico")}) {
    const std::string bytes = test::readFile(whole);
    // Only the file name is kept, so the damaged copies of the icon land in the test's home folder
    // and not beside the test data.
    const std::string name = file(fs::path(whole).filename().string());
    const std::string cut = name + ".cut";
    // An icon cut after its small entries would still give those; cut it inside the first.
    const std::size_t keep = whole.ends_with(".ico") ? 60 : bytes.size() / 3;
    test::writeFile(cut, std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
    broken.push_back(cut);
    // Eight bytes cover the whole PNG signature and the TIFF header, so a decoder chosen by its
    // magic still gets called and has to reject what follows.
    std::string noise(bytes.begin(), bytes.begin() + 8);
    for (int i = 0; i < 3000; ++i) noise.push_back(static_cast<char>(rng()));
    const std::string garbage = name + ".garbage";
    test::writeFile(garbage, noise);
    broken.push_back(garbage);
  }
  test::writeFile(file("text.png"), "not a pic");
  broken.push_back(file("text.png"));
  test::writeFile(file("empty.jpg"), "");
  broken.push_back(file("empty.jpg"));
  broken.push_back(file("missing.png"));
  // A folder exists but is no file, which is a different failure from the missing path before it.
  broken.push_back(home.path().string());

  for (const std::string& path : broken) {
    SCOPED_TRACE(path);
    const Status s = OpenPicture(ws, path);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(path), std::string::npos) << s.message();
    // The workspace is never restored inside the loop, so damage done by one path would also fail
    // the paths after it.
    EXPECT_TRUE(Snapshot(ws) == before);
  }
}

TEST_F(PictureSourceTest, OpeningAPictureStartsTheMaskAgainFromWhite) {
  ASSERT_TRUE(OpenPicture(ws, image("transparent.png")));
  SelectMaskBrush(ws, MaskButton::Fill);
  DensMaskMouseDown(ws, 3, 3);
  // Makes sure the click really created a mask, otherwise the emptiness checked after the second
  // load would prove nothing.
  ASSERT_FALSE(ws.DensMask.empty());
  ASSERT_TRUE(OpenPicture(ws, image("palette.png")));
  EXPECT_TRUE(ws.DensMask.empty());
  // An undo step kept from the old picture could bring back a mask that belongs to another
  // picture.
  EXPECT_EQ(ws.DensMask.undoCount(), 0);
  EXPECT_EQ(ws.PaintTool, 0);
  EXPECT_TRUE(ws.panel.checked("MaskPenBtn"));
}

}  // namespace
}  // namespace rw
