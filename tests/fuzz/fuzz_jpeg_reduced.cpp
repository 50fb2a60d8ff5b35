// libFuzzer target: the reduced JPEG decode (1/2, 1/4, 1/8 straight from the compressed
// data) that thumbnails and small runs use; the first input byte chooses the size asked for.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "platform/image_io.h"

namespace {

rw::ReducedDecode askFor(int /*w*/, int /*h*/, void* context) {
  const int side = *static_cast<const int*>(context);
  return {side, side};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  int side = data[0];
  const std::string path = rw::fuzz::inputFile(data + 1, size - 1, "input.jpg");
  rw::Result<rw::Bitmap32> r = rw::readImageFileReduced(path, askFor, &side);
  if (r) {
    volatile rw::Color32 sink = 0;
    for (std::size_t i = 0; i < r->pixelCount(); ++i) sink = sink ^ r->data()[i];
    if (r->width() <= 0 || r->height() <= 0) __builtin_trap();
  }
  return 0;
}
