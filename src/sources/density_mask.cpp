#include "sources/density_mask.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "app/workspace.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/resample.h"
#include "platform/resample_linear.h"

namespace rw {
namespace {

constexpr Color32 kWhite = 0xFFFFFFFFu;
constexpr Color32 kBlack = 0xFF000000u;

bool isBlack(Color32 c) { return (c & 0x00FFFFFFu) == 0; }

// The layer is allocated on the first change; until then it is white.
bool ensureLayer(Workspace& ws) {
  if (ws.SourceBitmap.empty()) return false;
  if (ws.DensityMaskLayer.width() != ws.SourceBitmap.width() ||
      ws.DensityMaskLayer.height() != ws.SourceBitmap.height()) {
    ws.DensityMaskLayer.setSize(ws.SourceBitmap.width(), ws.SourceBitmap.height(), kWhite);
  }
  return true;
}

void saveUndo(Workspace& ws) {
  ws.DensityMaskUndo = ws.DensityMaskLayer;
  ws.DensityMaskCanUndo = true;
}

Color32 grey(unsigned v) { return argb(255, v, v, v); }

// Gaussian blur of the blue channel into grey, edges repeated.
void blurGrey(Bitmap32& raster, double sigma) {
  const int w = raster.width(), h = raster.height();
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[static_cast<std::size_t>(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
    sum += kernel[static_cast<std::size_t>(i + radius)];
  }
  for (double& k : kernel) k /= sum;
  std::vector<double> levels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) levels[static_cast<std::size_t>(y) * w + x] = blueOf(raster.pixel(x, y));
  std::vector<double> tmp(levels.size());
  for (int y = 0; y < h; ++y) {
    const double* row = levels.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      double acc = 0;
      for (int i = -radius; i <= radius; ++i)
        acc += kernel[static_cast<std::size_t>(i + radius)] * row[std::clamp(x + i, 0, w - 1)];
      tmp[static_cast<std::size_t>(y) * w + x] = acc;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double acc = 0;
      for (int i = -radius; i <= radius; ++i)
        acc += kernel[static_cast<std::size_t>(i + radius)] *
               tmp[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
      raster.setPixel(x, y, grey(static_cast<unsigned>(std::clamp(Round(acc), 0, 255))));
    }
  }
}

}  // namespace

void InitiateSmartMask(Workspace& ws) {
  ws.DensityMaskLayer.release();
  ws.DensityMaskUndo.release();
  ws.DensityMaskCanUndo = false;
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
      if (!ws.DensityMaskLayer.empty()) {
        saveUndo(ws);
        ws.DensityMaskLayer.clear(kWhite);
      }
      SelectMaskBrush(ws, MaskButton::Pen);
      break;
  }
}

int maskCoordinate(double viewCoordinate, double imageOffset, double zoomPercent) {
  if (zoomPercent <= 0) return 0;
  return Round((viewCoordinate - imageOffset) / zoomPercent * 100.0);
}

void drawThickLine(Bitmap32& raster, int x0, int y0, int x1, int y1, int width, Color32 color) {
  if (raster.empty()) return;
  const double r = std::max(1, width) / 2.0;
  const double r2 = r * r + 1e-9;
  const int pad = static_cast<int>(std::ceil(r));
  const int left = std::max(0, std::min(x0, x1) - pad);
  const int right = std::min(raster.width() - 1, std::max(x0, x1) + pad);
  const int top = std::max(0, std::min(y0, y1) - pad);
  const int bottom = std::min(raster.height() - 1, std::max(y0, y1) + pad);
  const double dx = x1 - x0, dy = y1 - y0;
  const double len2 = dx * dx + dy * dy;
  for (int y = top; y <= bottom; ++y) {
    Color32* row = raster.row(y);
    for (int x = left; x <= right; ++x) {
      // Distance from the pixel centre to the nearest point of the segment.
      double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
      if (ex * ex + ey * ey <= r2) row[x] = color;
    }
  }
}

void floodFillBlack(Bitmap32& raster, int x, int y) {
  if (!raster.contains(x, y) || isBlack(raster.pixel(x, y))) return;
  const int w = raster.width(), h = raster.height();
  // Seeds are the first pixel of a run still to fill; filled pixels turn black, so a run
  // reached twice is skipped, and no visited map is needed.
  std::vector<std::pair<int, int>> seeds;
  seeds.emplace_back(x, y);
  while (!seeds.empty()) {
    auto [sx, sy] = seeds.back();
    seeds.pop_back();
    Color32* row = raster.row(sy);
    if (isBlack(row[sx])) continue;
    int lx = sx, rx = sx;
    while (lx > 0 && !isBlack(row[lx - 1])) --lx;
    while (rx < w - 1 && !isBlack(row[rx + 1])) ++rx;
    for (int i = lx; i <= rx; ++i) row[i] = kBlack;
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      const Color32* next = raster.row(ny);
      bool inRun = false;
      for (int i = lx; i <= rx; ++i) {
        const bool open = !isBlack(next[i]);
        if (open && !inRun) seeds.emplace_back(i, ny);
        inRun = open;
      }
    }
  }
}

void DensMaskMouseDown(Workspace& ws, int x, int y) {
  if (ws.SourceBitmap.empty()) return;
  saveUndo(ws);
  if (ws.PaintTool == 2) {
    if (!ensureLayer(ws)) return;
    floodFillBlack(ws.DensityMaskLayer, x, y);
    return;
  }
  ws.PaintDragging = true;
  ws.PenX = x;
  ws.PenY = y;
}

void DensMaskMouseMove(Workspace& ws, int x, int y) {
  if (!ws.PaintDragging || !ensureLayer(ws)) return;
  const Color32 color = ws.PaintTool == 1 ? kWhite : kBlack;
  drawThickLine(ws.DensityMaskLayer, ws.PenX, ws.PenY, x, y, ws.panel.value("MaskBar"), color);
  ws.PenX = x;
  ws.PenY = y;
}

void DensMaskMouseUp(Workspace& ws) { ws.PaintDragging = false; }

bool UndoDensMask(Workspace& ws) {
  if (!ws.DensityMaskCanUndo) return false;
  ws.DensityMaskLayer = std::move(ws.DensityMaskUndo);
  ws.DensityMaskUndo.release();
  ws.DensityMaskCanUndo = false;
  return true;
}

Status LoadNewMask(Workspace& ws, const std::string& path) {
  if (ws.SourceBitmap.empty()) return Status::error("Open a picture before loading a mask.");
  Result<Bitmap32> decoded = readImageFile(path);
  if (!decoded) return decoded.status();
  Bitmap32 mask = std::move(*decoded);
  Color32* p = mask.data();
  for (std::size_t i = 0, n = mask.pixelCount(); i < n; ++i) {
    const Color32 c = p[i];
    p[i] = grey((61u * redOf(c) + 174u * greenOf(c) + 21u * blueOf(c)) >> 8);
  }
  if (!resampleLinear(mask, ws.SourceBitmap.width(), ws.SourceBitmap.height())) {
    return Status::error("Not enough memory to load the mask '" + path + "'.");
  }
  Bitmap32 copy = mask;
  ws.DensityMaskLayer = std::move(mask);
  ws.DensityMaskBitmap = std::move(copy);
  ws.DensityMaskUndo.release();
  ws.DensityMaskCanUndo = false;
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
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return Status::error("A mask name cannot contain control characters.");
    }
  }
  // The file name (with ".jpg") must fit the file system's limit.
  if (name.size() + 4 > 255) return Status::error("The mask name is too long.");
  return Status::ok();
}

Result<std::string> SaveSmartMask(Workspace& ws, std::string_view name) {
  if (Status s = validateMaskName(name); !s) return s;
  if (ws.SourceBitmap.empty() && ws.DensityMaskLayer.empty()) {
    return Status::error("There is no mask to save; open a picture first.");
  }
  if (Status s = createFolderWithParents(ws.folders.MasksFolder); !s) return s;
  const std::string path = ws.folders.MasksFolder + "/" + std::string(name) + ".jpg";
  Status written = Status::ok();
  if (ws.DensityMaskLayer.empty()) {
    written = writeJpeg(Bitmap32(ws.SourceBitmap.width(), ws.SourceBitmap.height(), kWhite), path);
  } else {
    written = writeJpeg(ws.DensityMaskLayer, path);
  }
  if (!written) return written;
  return path;
}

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

bool BlurMask(Bitmap32& mask, int f) {
  if (f <= 0 || mask.empty()) return true;
  const int w = mask.width(), h = mask.height();
  try {
    Bitmap32 small = mask;
    if (!resampleLanczos(small, std::max(1, Round(static_cast<double>(w) / f)),
                         std::max(1, Round(static_cast<double>(h) / f)))) {
      return false;
    }
    // Repeating the edge (the clamp inside blurGrey) is what a frame of replicated border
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
  if (ws.DensityMaskLayer.empty()) {
    // Untouched: white, which the engine reads from an empty mask as well.
    ws.DensityMaskBitmap.release();
    return;
  }
  Bitmap32 mask = ws.DensityMaskLayer;
  Color32* p = mask.data();
  for (std::size_t i = 0, n = mask.pixelCount(); i < n; ++i) p[i] |= 0xFF000000u;
  BlurMask(mask, ws.panel.value("FuzzyBar"));
  ws.DensityMaskBitmap = std::move(mask);
}

Bitmap32 densityMaskView(const Workspace& ws) {
  Bitmap32 view = ws.SourceBitmap;
  const bool white = ws.DensityMaskLayer.pixelCount() != view.pixelCount();
  Color32* p = view.data();
  const Color32* m = ws.DensityMaskLayer.data();
  auto mix = [](unsigned f, unsigned b) {
    constexpr int a = kMaskLayerOpacity;
    return static_cast<unsigned>(Round(f * a / 255.0) + Round(b * (255 - a) / 255.0));
  };
  for (std::size_t i = 0, n = view.pixelCount(); i < n; ++i) {
    const Color32 layer = white ? kWhite : m[i];
    p[i] = argb(255, mix(redOf(layer), redOf(p[i])), mix(greenOf(layer), greenOf(p[i])),
                mix(blueOf(layer), blueOf(p[i])));
  }
  return view;
}

}  // namespace rw
