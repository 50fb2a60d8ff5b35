// Print layout: where the picture goes on the printed page and how the page is cut into
// n x n sheets for a poster, and the numbers of the print-options window (preview scale,
// read-out, page outlines with their division ticks). Pure arithmetic and rasters; the
// printer itself belongs to the desktop program.
#pragma once

#include <string>
#include <vector>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

inline constexpr const char* kPrintJobTitle = "Runeweave Pro Print";
inline constexpr int kPreviewSide = 260;       // the long side of the preview
inline constexpr int kPreviewShortSide = 184;  // round(260 / sqrt 2)
inline constexpr int kPageOutlineSide = 274;
inline constexpr int kMaxPagesPerSide = 16;

// The preview window's scale slider for a picture `pictureWidth` pixels wide: the base
// scale at which the picture fills the preview width, and the slider's range in hundredths.
struct PreviewScale {
  double base = 0;
  int minimum = 0;
  int maximum = 0;
};
// The slider's lower end is kept at 1 or more: very wide pictures would round it to 0, a
// scale nothing can be printed at. A width below 1 gives a zero range.
PreviewScale previewScale(int pictureWidth);

// The read-out beside the slider: min(100, scale x 100 / base) as "%2.0f%%".
std::string scaleReadout(double scale, double base);

// The printed size relative to the full page size: scale / base, at most 1; exactly 1 when
// page fill is ticked (the slider's rounding would otherwise shrink a filled page a little).
double userZoom(double scale, double base, bool pageFill);

struct IntRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const IntRect&) const = default;
};

// Where the preview sits on the page outline: 260 x 184 at (12, 50) in landscape,
// 184 x 260 at (50, 12) in portrait.
IntRect previewPlacement(bool landscape);

struct OutlineLine {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  bool operator==(const OutlineLine&) const = default;
};

// The page outline of an orientation on a width x height outline image: the black frame
// (left, top, right, bottom corners) and the division ticks drawn outside it for n pages
// per side.
struct PageOutline {
  OutlineLine frame;  // (x1, y1) top-left, (x2, y2) bottom-right
  std::vector<OutlineLine> ticks;
};
PageOutline pageOutline(bool landscape, int width, int height, int pagesPerSide);

// One printed sheet: the part of the page image it carries and its printed size in dots.
struct PrintSheet {
  int column = 1;  // sheets go column by column
  int row = 1;
  int left = 0;  // source rectangle in the page image, right and bottom exclusive
  int top = 0;
  int right = 0;
  int bottom = 0;
  int printedWidth = 0;  // printer dots
  int printedHeight = 0;
};

struct PrintLayout {
  double fitScale = 0;  // printer dots per picture pixel
  double zoom = 1;
  int offsetX = 0;  // picture pixels from the page image's top-left
  int offsetY = 0;
  int pictureWidth = 0;  // the picture resampled to the zoom
  int pictureHeight = 0;
  int pageWidth = 0;  // the printable area at picture scale
  int pageHeight = 0;
  int pagesPerSide = 1;
  double tileScale = 0;  // n x fitScale
  int tileWidth = 0;
  int tileHeight = 0;
  std::vector<PrintSheet> sheets;
};

struct PrintRequest {
  int pictureWidth = 0;
  int pictureHeight = 0;
  int printableWidth = 0;  // printer dots
  int printableHeight = 0;
  double zoom = 1;  // userZoom()
  bool centre = false;
  int pagesPerSide = 1;  // 1 .. 16
};

// The layout of a print job; an empty picture or printable area is an error.
Result<PrintLayout> layoutPrint(const PrintRequest& request);

// The page image: white, with the picture resampled to the zoom at the offsets.
Result<Bitmap32> printPageImage(const Bitmap32& picture, const PrintLayout& layout);

// The sheet's part of the page image at the tile size (stretched when rounding makes the
// part a pixel larger or smaller than the tile).
Bitmap32 printSheetImage(const Bitmap32& page, const PrintLayout& layout, const PrintSheet& sheet);

}  // namespace rw
