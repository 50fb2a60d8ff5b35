// libFuzzer target: a picture file used as a density mask and as a texture, over a small
// source picture and result.
#include <cstddef>
#include <cstdint>

#include "app/workspace.h"
#include "fuzz_file.h"
#include "platform/image_io.h"
#include "sources/density_mask.h"
#include "sources/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = rw::fuzz::inputFile(data, size, "input.pic");
  rw::Workspace ws;
  ws.SourceBitmap.setSize(40, 30, 0xFF808080u);
  if (rw::LoadNewMask(ws, path)) {
    rw::PrepareDensityMask(ws);
    if (ws.DensityMaskBitmap.empty() == false &&
        (ws.DensityMaskBitmap.width() <= 0 || ws.DensityMaskBitmap.height() <= 0))
      __builtin_trap();
  }
  rw::Result<rw::Bitmap32> texture = rw::readImageFile(path);
  if (texture && texture->width() <= 64 && texture->height() <= 64) {
    rw::Bitmap32 result(50, 20, 0xFF000000u);
    rw::Result<rw::Bitmap32> textured = rw::ApplyTextureToResult(result, *texture, 10, 166);
    if (textured && (textured->width() != 50 || textured->height() != 20)) __builtin_trap();
  }
  return 0;
}
