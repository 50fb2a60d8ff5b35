/*
 * Works out a print job in picture pixels, renders it sheet by sheet, and supplies the numbers of
 * the options window. layoutPrint comes first: printPageImage draws one white page from its
 * result, and printSheetImage cuts that page for an entry of its sheets. The same layout has to go
 * to both, since neither recomputes sizes or offsets. The preview helpers stand apart, except that
 * userZoom turns the slider's scale into the zoom layoutPrint takes.
 */
#include "output/print_layout.h"

#include <algorithm>
#include <cstdio>

#include "platform/numbers.h"
#include "platform/resample.h"

namespace rw {
namespace {

// A page image beyond this many pixels (about 1 GB) is refused rather than attempted.
constexpr long long kMaxPagePixels = 1LL << 28;

}  // namespace

PreviewScale previewScale(int pictureWidth) {
  PreviewScale p;
  if (pictureWidth < 1) return p;
  p.base = static_cast<double>(kPreviewSide) / pictureWidth;
  // Width 1000 gives base 0.26 and the range 3 to 26; width 10000 gives 0.026 and 1 to 3. The
  // maximum is held at 1 or more first, because std::clamp needs its lower bound not to exceed the
  // upper.
  p.maximum = std::max(1, Round(p.base * 100));
  p.minimum = std::clamp(Round(p.base * 10), 1, p.maximum);
  return p;
}

std::string scaleReadout(double scale, double base) {
  // The slider's rounded maximum can lie above the base: width 1050 has base 0.2476 but maximum
  // 25, which would read 101% without the cap.
  const double percent = base > 0 ? std::min(100.0, scale * 100 / base) : 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%2.0f%%", percent);
  return text;
}

double userZoom(double scale, double base, bool pageFill) {
  if (pageFill || base <= 0) return 1.0;
  return std::min(1.0, scale / base);
}

IntRect previewPlacement(bool landscape) {
  if (landscape) return {12, 50, kPreviewSide, kPreviewShortSide};
  return {50, 12, kPreviewShortSide, kPreviewSide};
}

PageOutline pageOutline(bool landscape, int width, int height, int pagesPerSide) {
  PageOutline o;
  const int n = std::clamp(pagesPerSide, 1, kMaxPagesPerSide);
  if (landscape) {
    o.frame = {5, 42, width - 5, height - 42};
    // Starts at 1 because the frame itself marks the outer edges, so one page per side gets no
    // ticks. For a 274 x 274 outline and n = 2 the ticks sit at y = 95 + 42 = 137 and x = 131 + 5
    // = 136.
    for (int a = 1; a < n; ++a) {
      const int y = Round(static_cast<double>(a) * (height - 84) / n) + 42;
      o.ticks.push_back({0, y, 4, y});
      o.ticks.push_back({width, y, width - 5, y});
      const int x = Round(static_cast<double>(a) * (width - 12) / n) + 5;
      o.ticks.push_back({x, 37, x, 42});
      o.ticks.push_back({x, height - 37, x, height - 42});
    }
  } else {
    o.frame = {42, 5, width - 42, height - 5};
    for (int a = 1; a < n; ++a) {
      const int y = Round(static_cast<double>(a) * (height - 12) / n) + 5;
      o.ticks.push_back({37, y, 41, y});
      o.ticks.push_back({width - 37, y, width - 42, y});
      const int x = Round(static_cast<double>(a) * (width - 84) / n) + 42;
      o.ticks.push_back({x, 0, x, 4});
      o.ticks.push_back({x, height, x, height - 5});
    }
  }
  return o;
}

Result<PrintLayout> layoutPrint(const PrintRequest& q) {
  if (q.pictureWidth < 1 || q.pictureHeight < 1)
    return Status::error("There is no picture to print.");
  if (q.printableWidth < 1 || q.printableHeight < 1) {
    return Status::error("The printer reports no printable area.");
  }
  const double W = q.pictureWidth;
  const double H = q.pictureHeight;
  const double PW = q.printableWidth;
  const double PH = q.printableHeight;
  PrintLayout l;
  // The smaller ratio lets the whole picture fit. A 400 x 300 picture on 2000 x 3000 dots gives
  // min(5, 10) = 5, hence a page image of 400 x 600 pixels.
  l.fitScale = std::min(PW / W, PH / H);
  l.zoom = std::clamp(q.zoom, 0.0, 1.0);
  if (!(l.zoom > 0)) return Status::error("The print scale must be above zero.");
  const double s = l.fitScale;
  if (q.centre) {
    // Only the direction with spare room is centred; the other already fills the page. In the 400
    // x 300 example offsetY becomes (600 - 300) / 2 = 150.
    if (PH / PW > H / W) {
      l.offsetY = Round((PH / s - H) / 2);
    } else {
      l.offsetX = Round((PW / s - W) / 2);
    }
  }
  // Added on top of the centring, so a reduced picture stays in the middle of the area it fills at
  // zoom 1, centred or not. Zoom 0.5 in the example adds 100 and 75, placing a 200 x 150 picture
  // at (100, 225).
  l.offsetX += Round((1 - l.zoom) * W / 2);
  l.offsetY += Round((1 - l.zoom) * H / 2);
  l.pictureWidth = std::max(1, Round(W * l.zoom));
  l.pictureHeight = std::max(1, Round(H * l.zoom));
  l.pageWidth = Round(PW / s);
  l.pageHeight = Round(PH / s);
  if (static_cast<long long>(l.pageWidth) * l.pageHeight > kMaxPagePixels) {
    return Status::error("The page image would be too large to print.");
  }
  const int n = std::clamp(q.pagesPerSide, 1, kMaxPagesPerSide);
  l.pagesPerSide = n;
  l.tileScale = n * s;
  l.tileWidth = std::max(1, Round(static_cast<double>(l.pageWidth) / n));
  l.tileHeight = std::max(1, Round(static_cast<double>(l.pageHeight) / n));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      PrintSheet sheet;
      sheet.column = i;
      sheet.row = j;
      // Each edge is rounded from the full page width, not summed from tile widths, so one sheet's
      // right is exactly the next one's left. Page width 100 with n = 3 gives edges 0, 33, 67,
      // 100: no gap, no overlap, but one part is 34 wide while tileWidth is 33.
      sheet.left = Round(static_cast<double>(l.pageWidth) * (i - 1) / n);
      sheet.top = Round(static_cast<double>(l.pageHeight) * (j - 1) / n);
      sheet.right = Round(static_cast<double>(l.pageWidth) * i / n);
      sheet.bottom = Round(static_cast<double>(l.pageHeight) * j / n);
      // Taken from the common tile size, not from the sheet's own part, so all sheets print
      // equally large.
      sheet.printedWidth = Round(l.tileWidth * l.tileScale);
      sheet.printedHeight = Round(l.tileHeight * l.tileScale);
      l.sheets.push_back(sheet);
    }
  }
  return l;
}

Result<Bitmap32> printPageImage(const Bitmap32& picture, const PrintLayout& layout) {
  if (picture.empty()) return Status::error("There is no picture to print.");
  Bitmap32 pic = picture;
  if (pic.width() != layout.pictureWidth || pic.height() != layout.pictureHeight) {
    if (!resampleLanczos(pic, layout.pictureWidth, layout.pictureHeight)) {
      return Status::error("Not enough memory to scale the picture for printing.");
    }
  }
  Bitmap32 page(layout.pageWidth, layout.pageHeight, 0xFFFFFFFFu);
  // The copied area is clipped to the page, so rounding in offsets and sizes cannot push a write
  // past the row.
  const int x0 = std::max(0, layout.offsetX);
  const int y0 = std::max(0, layout.offsetY);
  const int x1 = std::min(page.width(), layout.offsetX + pic.width());
  const int y1 = std::min(page.height(), layout.offsetY + pic.height());
  for (int y = y0; y < y1; ++y) {
    const Color32* from = pic.row(y - layout.offsetY);
    Color32* to = page.row(y);
    // Printing goes through a 24-bit picture: alpha is dropped.
    for (int x = x0; x < x1; ++x) to[x] = from[x - layout.offsetX] | 0xFF000000u;
  }
  return page;
}

Bitmap32 printSheetImage(const Bitmap32& page, const PrintLayout& layout, const PrintSheet& sheet) {
  Bitmap32 tile(layout.tileWidth, layout.tileHeight, 0xFFFFFFFFu);
  const int sw = sheet.right - sheet.left;
  const int sh = sheet.bottom - sheet.top;
  // With more sheets than page pixels, some parts have equal edges; those sheets stay white.
  if (sw <= 0 || sh <= 0) return tile;
  for (int y = 0; y < tile.height(); ++y) {
    // Nearest-pixel mapping rounded down: a part 34 high on a 33 high tile skips its last row. The
    // product is formed in long long so that it cannot overflow int.
    const int sy = sheet.top + static_cast<int>(static_cast<long long>(y) * sh / tile.height());
    for (int x = 0; x < tile.width(); ++x) {
      const int sx = sheet.left + static_cast<int>(static_cast<long long>(x) * sw / tile.width());
      tile.setPixel(x, y, page.pixelOr(sx, sy, 0xFFFFFFFFu));
    }
  }
  return tile;
}

}  // namespace rw
