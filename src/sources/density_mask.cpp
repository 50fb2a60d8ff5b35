/*
 * Keeps the density mask as a layer over the source picture and turns it into the bitmap the
 * engine reads. Painting, undo and loading change the canvas in DensMask, which is built on first
 * need; PrepareDensityMask then copies the mask layer, blurs the copy and stores it in
 * DensityMaskBitmap. A new picture needs InitiateSmartMask, because ensureDensMask keeps a canvas
 * that already exists.
 */
#include "sources/density_mask.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "app/workspace.h"
#include "platform/gaussian_blur.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/resample.h"
#include "platform/resample_linear.h"

namespace rw {
namespace {

constexpr Color32 kWhite = 0xFFFFFFFFu;
constexpr Color32 kBlack = 0xFF000000u;

constexpr int kPictureLayer = 0;
constexpr int kMaskLayer = 1;

// The canvas is built at the first change, so a picture opened only to be rendered (the
// command line) costs no copy of it; until then the mask is white.
LayeredCanvas maskCanvas(const Bitmap32& picture) {
  LayeredCanvas canvas(2, 1);
  canvas.reset(picture.width(), picture.height(), kWhite);
  canvas.setLayer(kPictureLayer, picture);
  canvas.setOpacity(kMaskLayer, kMaskLayerOpacity);
  // The drawing calls name no layer, so the mask has to be the current one or strokes would land
  // on the picture.
  canvas.setCurrentLayer(kMaskLayer);
  return canvas;
}

Color32 grey(unsigned v) { return argb(255, v, v, v); }

// Gaussian blur of the blue channel into grey, edges repeated.
void blurGrey(Bitmap32& raster, double sigma) {
  const int w = raster.width(), h = raster.height();
  // The size is widened before the multiplication, so a large picture does not overflow int.
  std::vector<double> levels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) levels[static_cast<std::size_t>(y) * w + x] = blueOf(raster.pixel(x, y));
  gaussianBlur(levels, w, h, sigma);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double level = levels[static_cast<std::size_t>(y) * w + x];
      raster.setPixel(x, y, grey(static_cast<unsigned>(std::clamp(Round(level), 0, 255))));
    }
  }
}

}  // namespace

bool ensureDensMask(Workspace& ws) {
  if (ws.SourceBitmap.empty()) return false;
  if (ws.DensMask.empty()) ws.DensMask = maskCanvas(ws.SourceBitmap);
  return true;
}

// Dropping the canvas is enough to reset the mask, as the next change builds one from the current
// SourceBitmap. A stroke in progress ends too, so later moves draw nothing.
void InitiateSmartMask(Workspace& ws) {
  ws.DensMask = LayeredCanvas();
  ws.PaintDragging = false;
  SelectMaskBrush(ws, MaskButton::Pen);
}

void SelectMaskBrush(Workspace& ws, MaskButton button) {
  switch (button) {
    case MaskButton::Pen:
      ws.PaintTool = 0;
      ws.panel.setValue("MaskPenBtn", 1);
      break;
    case MaskButton::Eraser:
      ws.PaintTool = 1;
      ws.panel.setValue("MaskEraseBtn", 1);
      break;
    case MaskButton::Fill:
      ws.PaintTool = 2;
      ws.panel.setValue("MaskFillBtn", 1);
      break;
    case MaskButton::Restart:
      // Clearing is a step that can be undone like a stroke.
      if (!ws.DensMask.empty()) {
        ws.DensMask.saveUndo();
        ws.DensMask.fillLayer(kMaskLayer, kWhite);
      }
      SelectMaskBrush(ws, MaskButton::Pen);
      break;
  }
}

int maskCoordinate(double viewCoordinate, double imageOffset, double zoomPercent) {
  // Avoids dividing by zero when the view has no size yet. At 50 percent zoom and an offset of 50,
  // view position 150 is mask pixel 200.
  if (zoomPercent <= 0) return 0;
  return Round((viewCoordinate - imageOffset) / zoomPercent * 100.0);
}

void DensMaskMouseDown(Workspace& ws, int x, int y) {
  if (!ensureDensMask(ws)) return;
  // Saved once per press and before any pixel changes, so one undo takes back a whole stroke or
  // fill.
  ws.DensMask.saveUndo();
  // The bucket returns before PaintDragging is set, so moving the mouse after a fill draws no
  // line.
  if (ws.PaintTool == 2) {
    ws.DensMask.fillToBorder(x, y, kBlack);
    return;
  }
  ws.PaintDragging = true;
  // Width and colour are fixed at the press; moving MaskBar or changing the tool takes effect with
  // the next stroke.
  ws.DensMask.setPen(ws.panel.value("MaskBar"), ws.PaintTool == 1 ? kWhite : kBlack);
  ws.DensMask.moveTo(x, y);
}

void DensMaskMouseMove(Workspace& ws, int x, int y) {
  if (ws.PaintDragging) ws.DensMask.lineTo(x, y);
}

void DensMaskMouseUp(Workspace& ws) { ws.PaintDragging = false; }

bool UndoDensMask(Workspace& ws) { return ws.DensMask.undo(); }

Status LoadNewMask(Workspace& ws, const std::string& path) {
  if (ws.SourceBitmap.empty()) return Status::error("Open a picture before loading a mask.");
  Result<Bitmap32> decoded = readImageFile(path);
  if (!decoded) return decoded.status();
  Bitmap32 mask = std::move(*decoded);
  Color32* p = mask.data();
  for (std::size_t i = 0, n = mask.pixelCount(); i < n; ++i) {
    const Color32 c = p[i];
    // The weights add up to 256, so the shift divides exactly and white stays 255.
    p[i] = grey((61u * redOf(c) + 174u * greenOf(c) + 21u * blueOf(c)) >> 8);
  }
  if (!resampleLinear(mask, ws.SourceBitmap.width(), ws.SourceBitmap.height())) {
    return Status::error("Not enough memory to load the mask '" + path + "'.");
  }
  // The steps that report failure are over by now, so a refused file or a failed resize leaves the
  // old mask in place. The source picture was checked above, which is why the result is ignored.
  ensureDensMask(ws);
  // The copy must come before the move in the next line, which empties the bitmap.
  ws.DensityMaskBitmap = mask;
  ws.DensMask.setLayer(kMaskLayer, std::move(mask));
  // Undo cannot go back past a load to the strokes painted before it.
  ws.DensMask.clearUndo();
  ws.MaskFile = path;
  return Status::ok();
}

Status validateMaskName(std::string_view name) {
  if (name.empty()) return Status::error("Type a name for the mask.");
  if (name == "." || name == "..") {
    std::string message = "A mask cannot be called \"";
    message.append(name).append("\".");
    return Status::error(message);
  }
  for (char c : name) {
    if (c == '/' || c == '\\') {
      return Status::error("A mask name cannot contain \"/\" or \"\\\"; the mask is always "
                           "saved in the masks folder.");
    }
    // The cast matters where char is signed: bytes of non-ASCII letters would be negative and be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return Status::error("A mask name cannot contain control characters.");
    }
  }
  // The file name (with ".jpg") must fit the file system's limit.
  if (name.size() + 4 > 255) return Status::error("The mask name is too long.");
  return Status::ok();
}

Result<std::string> SaveSmartMask(Workspace& ws, std::string_view name) {
  // The name is checked before the folder is created and before it becomes part of a path.
  if (Status s = validateMaskName(name); !s) return s;
  if (ws.SourceBitmap.empty() && ws.DensMask.empty()) {
    return Status::error("There is no mask to save; open a picture first.");
  }
  if (Status s = createFolderWithParents(ws.folders.MasksFolder); !s) return s;
  const std::string path = ws.folders.MasksFolder + "/" + std::string(name) + ".jpg";
  Status written = Status::ok();
  if (ws.DensMask.empty()) {
    // An untouched mask is saved as a white picture of the source's size, matching what an empty
    // canvas means elsewhere.
    written = writeJpeg(Bitmap32(ws.SourceBitmap.width(), ws.SourceBitmap.height(), kWhite), path);
  } else {
    written = writeJpeg(ws.DensMask.layer(kMaskLayer), path);
  }
  if (!written) return written;
  return path;
}

// Finds one darkest and one lightest level over the three colour channels together, then maps
// through a table. With levels from 50 to 200, level 110 becomes 60 x 255 / 150 = 102. The early
// return also prevents a division by zero when both levels are equal.
void AdjustGainOffset(Bitmap32& raster) {
  unsigned lo = 255, hi = 0;
  const Color32* p = raster.data();
  const std::size_t n = raster.pixelCount();
  for (std::size_t i = 0; i < n; ++i) {
    for (unsigned v : {unsigned(redOf(p[i])), unsigned(greenOf(p[i])), unsigned(blueOf(p[i]))}) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (n == 0 || hi <= lo || (lo == 0 && hi == 255)) return;
  std::uint8_t map[256];
  for (unsigned v = 0; v < 256; ++v) {
    const int stretched = Round((static_cast<double>(v) - lo) * 255.0 / (hi - lo));
    map[v] = static_cast<std::uint8_t>(std::clamp(stretched, 0, 255));
  }
  Color32* q = raster.data();
  for (std::size_t i = 0; i < n; ++i)
    q[i] = argb(alphaOf(q[i]), map[redOf(q[i])], map[greenOf(q[i])], map[blueOf(q[i])]);
}

// Works on a copy and moves it back at the end, which is why a failure leaves the mask as it was.
// With f = 8, a 400 x 320 mask is blurred at 50 x 40, where a radius of 8 covers 64 pixels of the
// full size. An f of 0 or less, or an empty mask, counts as success without work.
bool BlurMask(Bitmap32& mask, int f) {
  if (f <= 0 || mask.empty()) return true;
  const int w = mask.width(), h = mask.height();
  try {
    Bitmap32 small = mask;
    if (!resampleLanczos(small, std::max(1, Round(static_cast<double>(w) / f)),
                         std::max(1, Round(static_cast<double>(h) / f)))) {
      return false;
    }
    // Repeating the edge (the clamp inside the blur) is what a frame of replicated border
    // pixels would give; nothing of the blurred picture lies outside the mask afterwards.
    blurGrey(small, f);
    AdjustGainOffset(small);
    if (!resampleLinear(small, w, h)) return false;
    mask = std::move(small);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void PrepareDensityMask(Workspace& ws) {
  if (ws.DensMask.empty()) {
    // Untouched: white, which the engine reads from an empty mask as well.
    ws.DensityMaskBitmap.release();
    return;
  }
  // A copy, so the painted layer stays sharp and repeated runs do not blur it further.
  Bitmap32 mask = ws.DensMask.layer(kMaskLayer);
  Color32* p = mask.data();
  for (std::size_t i = 0, n = mask.pixelCount(); i < n; ++i) p[i] |= 0xFF000000u;
  // The result can be ignored: when memory runs out, the engine gets the mask without blur.
  BlurMask(mask, ws.panel.value("FuzzyBar"));
  ws.DensityMaskBitmap = std::move(mask);
}

Bitmap32 densityMaskView(const Workspace& ws) {
  if (!ws.DensMask.empty()) return ws.DensMask.composite();
  // The workspace is const here, so a temporary canvas is built for this view and thrown away.
  return maskCanvas(ws.SourceBitmap).composite();
}

}  // namespace rw
