#include "platform/layered_canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/ink_box.h"
#include "support/pixels.h"

namespace rw {
namespace {

using test::kBlack;
using test::kWhite;
constexpr Color32 kRed = 0xFFFF0000u;

using test::countColour;

struct LayerSpec {
  Color32 color;
  LayerMode mode = LayerMode::Normal;
  int opacity = 255;
  bool visible = true;
};

LayeredCanvas stackOf(const std::vector<LayerSpec>& specs, int w = 3, int h = 2) {
  LayeredCanvas canvas(static_cast<int>(specs.size()));
  canvas.reset(w, h, kWhite);
  for (int i = 0; i < static_cast<int>(specs.size()); ++i) {
    const LayerSpec& s = specs[static_cast<std::size_t>(i)];
    canvas.fillLayer(i, s.color);
    canvas.setMode(i, s.mode);
    canvas.setOpacity(i, s.opacity);
    canvas.setVisible(i, s.visible);
  }
  return canvas;
}

TEST(LayeredCanvasTest, LayersCombineByModeOpacityAndVisibility) {
  using M = LayerMode;
  // The draw-art stack: white base, picture at 64, grid (darkest, 128), text, lines.
  const Color32 picture = argb(255, 0, 100, 200), grid = 0xFF7F7F7Fu;
  struct Case {
    const char* name;
    std::vector<LayerSpec> layers;
    Color32 expected;
  } cases[] = {
      {"one opaque layer", {{0xFF102030u}}, 0xFF102030u},
      {"the mask at 220 over black", {{kBlack}, {kWhite, M::Normal, 220}}, 0xFFDCDCDCu},
      // 200 x 128 + 100 x 127 = 38300; / 255 = 150.2
      {"normal at 128", {{0xFF646464u}, {0xFFC8C8C8u, M::Normal, 128}}, 0xFF969696u},
      // 1 x 128 / 255 = 0.502 and 1 x 127 / 255 = 0.498: rounded, not truncated
      {"rounds up above a half", {{kBlack}, {0xFF010101u, M::Normal, 128}}, 0xFF010101u},
      {"rounds down below a half", {{kBlack}, {0xFF010101u, M::Normal, 127}}, kBlack},
      {"darkest is per channel",
       {{0xFF646464u}, {argb(255, 50, 200, 120), M::Darkest}},
       argb(255, 50, 100, 100)},
      // red: (50 x 128 + 100 x 127) / 255 = 74.9
      {"darkest at 128",
       {{0xFF646464u}, {argb(255, 50, 200, 120), M::Darkest, 128}},
       argb(255, 75, 100, 100)},
      {"opacity 0 adds nothing",
       {{0xFF123456u}, {kBlack, M::Normal, 0}, {kBlack, M::Darkest, 0}},
       0xFF123456u},
      {"a hidden layer is skipped", {{0xFF123456u}, {kBlack, M::Normal, 255, false}}, 0xFF123456u},
      // black at 128 over the white under the hidden bottom: 255 x 127 / 255
      {"white lies under everything",
       {{kRed, M::Normal, 255, false}, {kBlack, M::Normal, 128}},
       0xFF7F7F7Fu},
      {"darkest over nothing is darkest with white",
       {{argb(255, 9, 8, 7), M::Darkest}},
       argb(255, 9, 8, 7)},
      {"a layer's alpha byte is ignored", {{kBlack}, {0x00FF0000u}}, kRed},
      // picture over white: (191, 216.1, 241.2); grid: (158.9, 171.3, 183.8)
      {"draw art, no lines",
       {{kWhite},
        {picture, M::Normal, 64},
        {grid, M::Darkest, 128},
        {kWhite, M::Darkest},
        {kWhite, M::Darkest}},
       argb(255, 159, 171, 184)},
      {"draw art, grid hidden",
       {{kWhite},
        {picture, M::Normal, 64},
        {grid, M::Darkest, 128, false},
        {kWhite, M::Darkest},
        {kWhite, M::Darkest}},
       argb(255, 191, 216, 241)},
      {"draw art, a black line on top",
       {{kWhite},
        {picture, M::Normal, 64},
        {grid, M::Darkest, 128},
        {kWhite, M::Darkest},
        {kBlack, M::Darkest}},
       kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap32 out = stackOf(c.layers).composite();
    ASSERT_EQ(out.width(), 3);
    ASSERT_EQ(out.height(), 2);
    EXPECT_EQ(countColour(out, c.expected), 6) << std::hex << out.pixel(0, 0);
  }
  EXPECT_TRUE(LayeredCanvas(2).composite().empty());
}

// Five layers of noise in every mode, so any pixel composited wrongly shows.
LayeredCanvas noisyDrawStack(int w, int h) {
  LayeredCanvas canvas(5);
  canvas.reset(w, h, kWhite);
  std::mt19937 rng(3);
  for (int i = 0; i < 5; ++i) {
    Bitmap32 noise(w, h);
    for (std::size_t p = 0; p < noise.pixelCount(); ++p) noise.data()[p] = rng();
    EXPECT_TRUE(canvas.setLayer(i, std::move(noise)));
    canvas.setMode(i, i >= 2 ? LayerMode::Darkest : LayerMode::Normal);
  }
  canvas.setOpacity(1, 64);
  canvas.setOpacity(2, 128);
  canvas.setCurrentLayer(4);
  return canvas;
}

TEST(LayeredCanvasTest, ADirtyCompositeMatchesTheFullOne) {
  LayeredCanvas canvas = noisyDrawStack(200, 150);
  Bitmap32 view = canvas.composite();
  EXPECT_EQ(canvas.takeDirty(), (CanvasRect{0, 0, 200, 150}));
  EXPECT_TRUE(canvas.takeDirty().empty());

  // A stroke marks just its own box.
  canvas.setPen(4, kBlack);
  canvas.moveTo(10, 10);
  canvas.lineTo(20, 10);
  const CanvasRect stroke = canvas.takeDirty();
  EXPECT_EQ(stroke, (CanvasRect{8, 8, 23, 13}));
  canvas.compositeRect(view, stroke);
  EXPECT_EQ(view, canvas.composite());

  // Several changes between two refreshes gather into one rectangle.
  canvas.moveTo(150, 100);
  canvas.lineTo(170, 140);
  canvas.setPen(1, kWhite);
  canvas.floodFill(60, 60, kRed);
  Bitmap32* text = canvas.editLayer(3, {90, 20, 120, 40});
  ASSERT_NE(text, nullptr);
  for (int y = 20; y < 40; ++y)
    for (int x = 90; x < 120; ++x) text->setPixel(x, y, 0xFF203040u);
  const CanvasRect dirty = canvas.takeDirty();
  EXPECT_EQ(dirty, (CanvasRect{60, 20, 173, 143}));
  canvas.compositeRect(view, dirty);
  EXPECT_EQ(view, canvas.composite());

  // Layer settings change every pixel; an undo restores the whole layer.
  for (auto change : {+[](LayeredCanvas& c) { c.setOpacity(2, 30); },
                      +[](LayeredCanvas& c) { c.setVisible(0, false); },
                      +[](LayeredCanvas& c) { c.setMode(1, LayerMode::Darkest); },
                      +[](LayeredCanvas& c) {
                        c.saveUndo();
                        c.fillLayer(4, kBlack);
                        c.takeDirty();
                        c.undo();
                      }}) {
    change(canvas);
    const CanvasRect all = canvas.takeDirty();
    EXPECT_EQ(all, (CanvasRect{0, 0, 200, 150}));
    canvas.compositeRect(view, all);
    EXPECT_EQ(view, canvas.composite());
  }
  // A view of another size gets the whole picture; areas off the canvas are clipped.
  Bitmap32 small(5, 5, kRed);
  canvas.compositeRect(small, {0, 0, 2, 2});
  EXPECT_EQ(small, canvas.composite());
  canvas.compositeRect(view, {-50, -50, 500, 500});
  EXPECT_EQ(view, canvas.composite());
}

TEST(LayeredCanvasTest, UndoKeepsUpToItsDepthOfSnapshotsOfTheCurrentLayer) {
  for (int depth : {0, 1, 3}) {
    SCOPED_TRACE(depth);
    LayeredCanvas canvas(2, depth);
    canvas.reset(4, 4, kWhite);
    canvas.setCurrentLayer(1);
    const Color32 shades[] = {0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF444444u};
    for (Color32 shade : shades) {
      canvas.saveUndo();
      canvas.fillLayer(1, shade);
    }
    EXPECT_EQ(canvas.undoCount(), depth);
    // Back through the states before the last `depth` changes, newest first.
    for (int step = 0; step < depth; ++step) {
      ASSERT_TRUE(canvas.undo());
      EXPECT_EQ(canvas.layer(1).pixel(0, 0), shades[2 - step]);
    }
    EXPECT_FALSE(canvas.undo());
    EXPECT_EQ(canvas.layer(1).pixel(0, 0), depth == 0 ? shades[3] : shades[3 - depth]);
  }

  // A snapshot goes back into its own layer, leaving the others as they are now.
  LayeredCanvas canvas(2, 1);
  canvas.reset(4, 4, kWhite);
  canvas.setCurrentLayer(1);
  canvas.saveUndo();
  canvas.fillLayer(1, kBlack);
  canvas.fillLayer(0, kRed);
  canvas.setCurrentLayer(0);
  ASSERT_TRUE(canvas.undo());
  EXPECT_EQ(canvas.layer(1).pixel(3, 3), kWhite);
  EXPECT_EQ(canvas.layer(0).pixel(3, 3), kRed);

  // Clearing the buffer, resetting and releasing the canvas forget every snapshot.
  for (auto forget :
       {+[](LayeredCanvas& c) { c.clearUndo(); }, +[](LayeredCanvas& c) { c.reset(6, 2, kWhite); },
        +[](LayeredCanvas& c) { c.release(); }}) {
    canvas.reset(4, 4, kWhite);
    canvas.saveUndo();
    canvas.fillLayer(0, kBlack);
    forget(canvas);
    EXPECT_EQ(canvas.undoCount(), 0);
    EXPECT_FALSE(canvas.undo());
  }
}

TEST(LayeredCanvasTest, PenLinesCoverThePixelsWithinHalfTheWidth) {
  struct Case {
    const char* name;
    int width, x0, y0, x1, y1;
    int pixels;
  } cases[] = {
      // Rows 8..12 along x 10..20, and caps of 1 + 3 pixels beyond each end.
      {"horizontal, width 4", 4, 10, 10, 20, 10, 11 * 5 + 2 * (1 + 3)},
      {"vertical, width 3", 3, 5, 2, 5, 12, 11 * 3 + 2 * 3},
      {"a dot of width 4 is a disc", 4, 5, 5, 5, 5, 13},
      {"a dot of width 1", 1, 5, 5, 5, 5, 1},
      {"width 0 draws as 1", 0, 5, 5, 5, 5, 1},
      {"a one-pixel diagonal has no gaps and no shoulders", 1, 0, 29, 29, 0, 30},
      {"clipped to the canvas", 1, -50, -50, 100, 100, 30},
      {"far beyond the canvas", 3, -1000000, 15, 1000000, 15, 3 * 40},
      {"wholly outside", 5, -10, -10, -5, -20, 0},
      {"extreme coordinates, off the canvas", 9, INT_MIN, INT_MIN, INT_MAX, INT_MIN, 0},
      {"extreme coordinates, across it", 1, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredCanvas canvas(2);
    canvas.reset(40, 30, kWhite);
    canvas.setCurrentLayer(1);
    canvas.setPen(c.width, kBlack);
    canvas.moveTo(c.x0, c.y0);
    canvas.lineTo(c.x1, c.y1);
    EXPECT_EQ(countColour(canvas.layer(1), kBlack), c.pixels);
    EXPECT_EQ(countColour(canvas.layer(0), kBlack), 0) << "only the current layer";
  }

  // Round caps, not square; and the pen carries on from where the last line ended.
  LayeredCanvas canvas(1);
  canvas.reset(40, 30, kWhite);
  canvas.setPen(4, kBlack);
  canvas.moveTo(10, 10);
  canvas.lineTo(20, 10);
  const Bitmap32& m = canvas.layer(0);
  EXPECT_EQ(m.pixel(22, 10), kBlack);
  EXPECT_EQ(m.pixel(22, 12), kWhite);
  EXPECT_EQ(m.pixel(21, 11), kBlack);
  canvas.reset(40, 30, kWhite);
  canvas.setPen(1, kRed);
  canvas.moveTo(2, 2);
  canvas.lineTo(2, 8);
  canvas.lineTo(8, 8);
  EXPECT_EQ(countColour(m, kRed), 7 + 6);
  EXPECT_EQ(m.pixel(8, 8), kRed);
}

TEST(LayeredCanvasTest, FloodFillsStayInTheirFourConnectedRegion) {
  LayeredCanvas canvas(1);
  canvas.reset(6, 4, kWhite);
  Bitmap32* b = canvas.editLayer(0, {0, 0, 6, 4});
  const Color32 grey = 0xFF808080u;
  // Two grey pixels that touch only at a corner, a grey one with another alpha, and a black
  // wall at x = 3 with a lighter grey beyond it.
  b->setPixel(0, 0, grey);
  b->setPixel(1, 1, grey);
  b->setPixel(1, 2, 0x00808080u);
  for (int y = 0; y < 4; ++y) b->setPixel(3, y, kBlack);
  b->setPixel(4, 1, 0xFFC0C0C0u);
  canvas.takeDirty();

  canvas.floodFill(0, 0, kRed);
  EXPECT_EQ(canvas.layer(0).pixel(0, 0), kRed);
  EXPECT_EQ(canvas.layer(0).pixel(1, 1), grey) << "a corner does not connect";
  EXPECT_EQ(canvas.takeDirty(), (CanvasRect{0, 0, 1, 1}));
  canvas.floodFill(1, 1, kRed);
  EXPECT_EQ(canvas.layer(0).pixel(1, 2), kRed) << "alpha does not split a region";
  EXPECT_EQ(countColour(canvas.layer(0), kRed), 3);

  // Up to a border: every colour but the border is crossed, and it stops at the wall.
  canvas.fillToBorder(0, 3, kBlack);
  EXPECT_EQ(countColour(canvas.layer(0), kBlack), 4 * 4);
  EXPECT_EQ(canvas.layer(0).pixel(4, 1), 0xFFC0C0C0u);

  // Nothing to do: clicks outside the canvas, a fill with the region's own colour, a border
  // fill on the border.
  canvas.takeDirty();
  const Bitmap32 before = canvas.layer(0);
  for (auto [x, y] : {std::pair{-1, 0}, std::pair{6, 0}, std::pair{0, 4}, std::pair{0, -1},
                      std::pair{INT_MIN, INT_MAX}}) {
    canvas.floodFill(x, y, kRed);
    canvas.fillToBorder(x, y, kBlack);
  }
  canvas.floodFill(5, 3, kWhite);
  canvas.fillToBorder(0, 0, kBlack);
  EXPECT_EQ(canvas.layer(0), before);
  EXPECT_TRUE(canvas.takeDirty().empty());
}

TEST(LayeredCanvasTest, AHugeWindingRegionFillsWithoutDeepRecursion) {
  // Walls in every odd column, open alternately at the bottom and the top: one path of
  // width 1 that snakes through four million pixels.
  const int n = 2000;
  Bitmap32 comb(n, n, 0xFF7F7F7Fu);
  for (int x = 1; x < n; x += 2)
    for (int y = (x % 4 == 1 ? 1 : 0); y < (x % 4 == 1 ? n : n - 1); ++y)
      comb.setPixel(x, y, kBlack);
  const int walls = (n / 2) * (n - 1);
  LayeredCanvas canvas(1);
  canvas.reset(n, n, kWhite);
  ASSERT_TRUE(canvas.setLayer(0, comb));
  canvas.floodFill(0, 0, kRed);
  EXPECT_EQ(countColour(canvas.layer(0), kRed), n * n - walls);
  ASSERT_TRUE(canvas.setLayer(0, comb));
  canvas.fillToBorder(n - 1, n - 1, kBlack);
  EXPECT_EQ(countColour(canvas.layer(0), kBlack), n * n);
}

TEST(LayeredCanvasTest, IndicesOutsideTheStackAndRastersOfAnotherSizeAreRefused) {
  LayeredCanvas canvas(2);
  canvas.reset(4, 3, kWhite);
  canvas.takeDirty();
  EXPECT_FALSE(canvas.setLayer(1, Bitmap32(3, 4, kBlack)));
  EXPECT_FALSE(canvas.setLayer(2, Bitmap32(4, 3, kBlack)));
  EXPECT_EQ(canvas.editLayer(-1, {0, 0, 4, 3}), nullptr);
  canvas.setOpacity(2, 10);
  canvas.setVisible(-1, false);
  canvas.setMode(5, LayerMode::Darkest);
  canvas.fillLayer(2, kBlack);
  canvas.setCurrentLayer(2);
  EXPECT_EQ(canvas.currentLayer(), 0);
  EXPECT_TRUE(canvas.layer(2).empty());
  EXPECT_EQ(canvas.opacity(2), 255);
  EXPECT_TRUE(canvas.takeDirty().empty());
  EXPECT_EQ(countColour(canvas.composite(), kWhite), 12);
  canvas.setOpacity(1, 300);
  EXPECT_EQ(canvas.opacity(1), 255);
  canvas.setOpacity(1, -4);
  EXPECT_EQ(canvas.opacity(1), 0);
}

}  // namespace
}  // namespace rw
