/*
 * Lists the texture files, loads the selected one and lays an engine's result over it.
 * FillTextureList selects the first entry and lets TextureBoxChange decode it into TextureImage.
 * textureResultFile later reads that image with the two bar values and calls ApplyTextureToResult,
 * which tiles the texture and mixes each pixel through BlendReg.
 */
#include "sources/textures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "sources/color_correction.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/resample.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

bool isTextureFileName(const std::string& name) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  // "t_.jpg" has 6 characters; in a shorter name the two parts would overlap or the suffix
  // position would fall below zero.
  if (name.size() < 6) return false;
  std::string low(name.size(), ' ');
  std::transform(name.begin(), name.end(), low.begin(), lower);
  return low.compare(0, 2, "t_") == 0 && low.compare(low.size() - 4, 4, ".jpg") == 0;
}

}  // namespace

void FillTextureList(Workspace& ws) {
  ws.TextureNames.clear();
  std::error_code ec;
  for (fs::directory_iterator it(ws.folders.TexturesFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code fileError;
    if (isTextureFileName(name) && it->is_regular_file(fileError)) ws.TextureNames.push_back(name);
  }
  // Directory order is unspecified; sorting gives each TextureBox item a predictable place.
  std::sort(ws.TextureNames.begin(), ws.TextureNames.end());
  // The empty name keeps item 0 present; TextureBoxChange stops at it without loading.
  if (ws.TextureNames.empty()) ws.TextureNames.emplace_back();
  ws.TextureIndex = 1;
  ws.panel.setValue("TextureBox", 0);
  TextureBoxChange(ws);
}

std::vector<std::string> textureItems(const Workspace& ws) {
  std::vector<std::string> items;
  // Keeps the order of TextureNames, since TextureBoxChange uses the item number as an index into
  // them.
  for (const std::string& name : ws.TextureNames) items.push_back(fs::path(name).stem().string());
  return items;
}

Status TextureBoxChange(Workspace& ws) {
  const int item = ws.panel.value("TextureBox");
  if (item < 0 || item >= static_cast<int>(ws.TextureNames.size())) return Status::ok();
  // TextureIndex counts from 1, the box from 0.
  ws.TextureIndex = item + 1;
  const std::string& name = ws.TextureNames[static_cast<std::size_t>(item)];
  if (name.empty()) return Status::ok();
  const std::string path = ws.folders.TexturesFolder + "/" + name;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return Status::ok();
  Result<Bitmap32> decoded = readImageFile(path);
  if (!decoded) return decoded.status();
  // Grey conversion works on the freshly decoded picture, so unchecking the box brings the colours
  // back by decoding the file again.
  if (ws.panel.checked("BlackWhiteBox")) ConvertToGray(*decoded);
  ws.TextureImage = std::move(*decoded);
  ws.TextureZoom = ws.panel.value("TextureSizeBar") * 10;
  return Status::ok();
}

Color32 BlendReg(Color32 f, Color32 b) {
  const int a = alphaOf(f);
  // For f = 200, b = 100, a = 128 this gives 100 + 50 = 150. The parts are at most a and 255 - a,
  // so the sum stays within 255.
  auto mix = [a](int fc, int bc) { return Round(fc * a / 255.0) + Round(bc * (255 - a) / 255.0); };
  return argb(255, mix(redOf(f), redOf(b)), mix(greenOf(f), greenOf(b)), mix(blueOf(f), blueOf(b)));
}

Result<Bitmap32> ApplyTextureToResult(const Bitmap32& result, const Bitmap32& texture,
                                      int sizeBar, int transBar) {
  if (texture.empty()) return Status::error("No texture is loaded; choose a texture first.");
  if (result.empty()) return Status::error("There is no result to texture.");
  const int a = std::clamp(transBar, 0, 255);
  // The result alone needs no canvas (and no texture arithmetic that could round it).
  if (a == 255) {
    Bitmap32 out = result;
    Color32* p = out.data();
    for (std::size_t i = 0, n = out.pixelCount(); i < n; ++i) p[i] |= 0xFF000000u;
    return out;
  }
  Bitmap32 tile = texture;
  // A texture 216 wide at sizeBar 7 becomes 151 wide. The minimum of 1 matters below: a zero width
  // would never advance x, and a zero height would divide by zero.
  const int tw = std::max(1, Round(texture.width() * sizeBar / 10.0));
  const int th = std::max(1, Round(texture.height() * sizeBar / 10.0));
  if (!resampleLanczos(tile, tw, th)) return Status::error("Not enough memory for the texture.");
  const int w = result.width(), h = result.height();
  Bitmap32 canvas(w, h);
  // Tiles from the top-left corner, the last ones clipped.
  for (int y = 0; y < h; ++y) {
    const Color32* src = tile.row(y % th);
    Color32* dst = canvas.row(y);
    // With w = 250 and tw = 100 the copies are 100, 100 and 50 pixels wide.
    for (int x = 0; x < w; x += tw) std::copy(src, src + std::min(tw, w - x), dst + x);
  }
  for (int y = 0; y < h; ++y) {
    const Color32* r = result.row(y);
    Color32* c = canvas.row(y);
    // The result's own alpha is replaced by the common opacity. The canvas pixel is read as the
    // background and then overwritten in place.
    for (int x = 0; x < w; ++x) c[x] = BlendReg((r[x] & 0x00FFFFFFu) | (Color32(a) << 24), c[x]);
  }
  return canvas;
}

Result<Bitmap32> textureResultFile(Workspace& ws, const std::string& file) {
  std::error_code ec;
  // Checked before the texture, so a page without a result gives an empty raster and no error,
  // even when no texture is loaded.
  if (file.empty() || !fs::is_regular_file(file, ec)) return Bitmap32();
  if (ws.TextureImage.empty()) return Status::error("No texture is loaded; choose a texture first.");
  Result<Bitmap32> result = readImageFile(file);
  if (!result) return result.status();
  return ApplyTextureToResult(*result, ws.TextureImage, ws.panel.value("TextureSizeBar"),
                              ws.panel.value("TextureTransBar"));
}

}  // namespace rw
