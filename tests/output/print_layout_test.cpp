#include "output/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rw {
namespace {

// Landscape A4 at 300 dpi, less a small unprintable border.
constexpr int kPageW = 3400;
constexpr int kPageH = 2380;

PrintRequest request(int w, int h, double zoom, bool centre, int pages) {
  PrintRequest q;
  q.pictureWidth = w;
  q.pictureHeight = h;
  q.printableWidth = kPageW;
  q.printableHeight = kPageH;
  q.zoom = zoom;
  q.centre = centre;
  q.pagesPerSide = pages;
  return q;
}

TEST(PrintLayoutTest, AWidePictureFillsTheLandscapeWidthAndIsCentredVertically) {
  Result<PrintLayout> l = layoutPrint(request(2000, 1000, 1.0, true, 1));
  ASSERT_TRUE(l) << l.message();
  EXPECT_DOUBLE_EQ(l->fitScale, 1.7);  // PW / W: the width limits
  EXPECT_EQ(l->pageWidth, 2000);
  EXPECT_EQ(l->pageHeight, 1400);  // round(2380 / 1.7)
  EXPECT_EQ(l->offsetX, 0);
  EXPECT_EQ(l->offsetY, 200);  // round((1400 - 1000) / 2)
  EXPECT_EQ(l->pictureWidth, 2000);
  EXPECT_EQ(l->pictureHeight, 1000);
  ASSERT_EQ(l->sheets.size(), 1u);
  EXPECT_EQ(l->sheets[0].printedWidth, kPageW);
  EXPECT_EQ(l->sheets[0].printedHeight, kPageH);

  // Uncentred, the picture keeps the top-left corner.
  Result<PrintLayout> top = layoutPrint(request(2000, 1000, 1.0, false, 1));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->offsetX, 0);
  EXPECT_EQ(top->offsetY, 0);

  // A tall picture on the same page is centred horizontally instead.
  Result<PrintLayout> tall = layoutPrint(request(500, 1000, 1.0, true, 1));
  ASSERT_TRUE(tall);
  EXPECT_DOUBLE_EQ(tall->fitScale, 2.38);
  EXPECT_EQ(tall->offsetY, 0);
  EXPECT_EQ(tall->offsetX, std::lrint((kPageW / 2.38 - 500) / 2));
}

TEST(PrintLayoutTest, PageFillPrintsAtFullSizeWhatTheSliderRoundingSays) {
  // A picture 700 wide: the slider's maximum round(260 / 700 x 100) = 37 is a little less
  // than the base scale, but a filled page stays at full size.
  const PreviewScale p = previewScale(700);
  EXPECT_EQ(p.maximum, 37);
  const double slider = p.maximum / 100.0;
  EXPECT_LT(slider / p.base, 1.0);
  EXPECT_EQ(userZoom(slider, p.base, true), 1.0);
  EXPECT_LT(userZoom(slider, p.base, false), 1.0);
  EXPECT_EQ(userZoom(p.base * 3, p.base, false), 1.0);  // never above full size

  // Half size, uncentred: the picture moves in by a quarter of its size.
  Result<PrintLayout> half = layoutPrint(request(2000, 1000, 0.5, false, 1));
  ASSERT_TRUE(half);
  EXPECT_EQ(half->pictureWidth, 1000);
  EXPECT_EQ(half->pictureHeight, 500);
  EXPECT_EQ(half->offsetX, 500);
  EXPECT_EQ(half->offsetY, 250);
}

TEST(PrintLayoutTest, ThreePagesPerSideGiveNineSheetsColumnByColumn) {
  Result<PrintLayout> l = layoutPrint(request(2000, 1000, 1.0, true, 3));
  ASSERT_TRUE(l);
  ASSERT_EQ(l->sheets.size(), 9u);
  EXPECT_DOUBLE_EQ(l->tileScale, 3 * 1.7);
  EXPECT_EQ(l->tileWidth, 667);   // round(2000 / 3)
  EXPECT_EQ(l->tileHeight, 467);  // round(1400 / 3)
  for (int k = 0; k < 9; ++k) {
    const PrintSheet& s = l->sheets[k];
    EXPECT_EQ(s.column, k / 3 + 1);
    EXPECT_EQ(s.row, k % 3 + 1);
    EXPECT_EQ(s.printedWidth, std::lrint(667 * 5.1));
    EXPECT_EQ(s.printedHeight, std::lrint(467 * 5.1));
  }
  // The sheets cover the page image without gap or overlap.
  for (int k = 0; k < 9; ++k) {
    const PrintSheet& s = l->sheets[k];
    if (s.row < 3) {
      EXPECT_EQ(s.bottom, l->sheets[k + 1].top);
    }
    if (s.column < 3) {
      EXPECT_EQ(s.right, l->sheets[k + 3].left);
    }
  }
  EXPECT_EQ(l->sheets[0].left, 0);
  EXPECT_EQ(l->sheets[0].top, 0);
  EXPECT_EQ(l->sheets[8].right, l->pageWidth);
  EXPECT_EQ(l->sheets[8].bottom, l->pageHeight);
  EXPECT_EQ(l->sheets[1].top, 467);  // round(1400 / 3)
  EXPECT_EQ(l->sheets[2].top, 933);  // round(2800 / 3)
}

TEST(PrintLayoutTest, PageAndSheetImages) {
  Bitmap32 picture(40, 20, 0xFF0000FFu);  // blue, 2:1
  PrintRequest q = request(40, 20, 1.0, true, 2);
  q.printableWidth = 400;
  q.printableHeight = 300;
  Result<PrintLayout> l = layoutPrint(q);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->pageWidth, 40);
  ASSERT_EQ(l->pageHeight, 30);
  Result<Bitmap32> page = printPageImage(picture, *l);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pixel(0, 0), 0xFFFFFFFFu);  // white above the centred picture
  EXPECT_EQ(page->pixel(0, 5), 0xFF0000FFu);  // oy = round((30 - 20) / 2) = 5
  EXPECT_EQ(page->pixel(39, 24), 0xFF0000FFu);
  EXPECT_EQ(page->pixel(39, 25), 0xFFFFFFFFu);
  // The lower-left sheet carries the lower-left quarter, enlarged on paper.
  const PrintSheet& lowerLeft = l->sheets[1];
  const Bitmap32 tile = printSheetImage(*page, *l, lowerLeft);
  EXPECT_EQ(tile.width(), 20);
  EXPECT_EQ(tile.height(), 15);
  EXPECT_EQ(tile.pixel(0, 0), page->pixel(0, 15));
  EXPECT_EQ(tile.pixel(19, 14), page->pixel(19, 29));
  EXPECT_EQ(lowerLeft.printedWidth, 400);  // tile x n x fit scale: 20 x 2 x 10
  EXPECT_EQ(lowerLeft.printedHeight, 300);
}

TEST(PrintLayoutTest, NothingToPrintIsAnError) {
  EXPECT_FALSE(layoutPrint(request(0, 100, 1.0, false, 1)));
  PrintRequest q = request(100, 100, 1.0, false, 1);
  q.printableWidth = 0;
  EXPECT_FALSE(layoutPrint(q));
  EXPECT_FALSE(layoutPrint(request(100, 100, 0.0, false, 1)));
  // Pages per side are kept to 1..16.
  Result<PrintLayout> many = layoutPrint(request(100, 100, 1.0, false, 99));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->sheets.size(), 256u);
}

TEST(PrintWindowTest, PreviewScaleAndReadout) {
  const PreviewScale p = previewScale(1000);
  EXPECT_DOUBLE_EQ(p.base, 0.26);
  EXPECT_EQ(p.maximum, 26);
  EXPECT_EQ(p.minimum, 3);
  EXPECT_EQ(scaleReadout(0.26, p.base), "100%");
  EXPECT_EQ(scaleReadout(0.13, p.base), "50%");
  EXPECT_EQ(scaleReadout(0.013, p.base), " 5%");
  EXPECT_EQ(scaleReadout(0.30, p.base), "100%");
  // Beyond 2600 pixels the lower end would round to 0; it stays printable.
  EXPECT_EQ(previewScale(6000).minimum, 1);
  EXPECT_EQ(previewScale(0).maximum, 0);
  EXPECT_EQ(previewPlacement(true), (IntRect{12, 50, 260, 184}));
  EXPECT_EQ(previewPlacement(false), (IntRect{50, 12, 184, 260}));
}

TEST(PrintWindowTest, OutlinesCarryTicksForEachDivision) {
  const PageOutline one = pageOutline(true, kPageOutlineSide, kPageOutlineSide, 1);
  EXPECT_EQ(one.frame, (OutlineLine{5, 42, 269, 232}));
  EXPECT_TRUE(one.ticks.empty());
  const PageOutline landscape = pageOutline(true, 274, 274, 3);
  ASSERT_EQ(landscape.ticks.size(), 8u);
  // a = 1: y = round(190 / 3) + 42, x = round(262 / 3) + 5
  EXPECT_EQ(landscape.ticks[0], (OutlineLine{0, 105, 4, 105}));
  EXPECT_EQ(landscape.ticks[1], (OutlineLine{274, 105, 269, 105}));
  EXPECT_EQ(landscape.ticks[2], (OutlineLine{92, 37, 92, 42}));
  EXPECT_EQ(landscape.ticks[3], (OutlineLine{92, 237, 92, 232}));
  const PageOutline portrait = pageOutline(false, 274, 274, 2);
  EXPECT_EQ(portrait.frame, (OutlineLine{42, 5, 232, 269}));
  ASSERT_EQ(portrait.ticks.size(), 4u);
  EXPECT_EQ(portrait.ticks[0], (OutlineLine{37, 136, 41, 136}));  // round(262 / 2) + 5
  EXPECT_EQ(portrait.ticks[2], (OutlineLine{137, 0, 137, 4}));    // round(190 / 2) + 42
}

}  // namespace
}  // namespace rw
