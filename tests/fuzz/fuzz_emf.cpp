// libFuzzer target: the EMF reader (record checks, libemf2svg, librsvg).
#include <cstring>
#include <vector>

#include "platform/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The format is told by the header's type and its signature 40 bytes in.
  std::vector<std::uint8_t> input(data, data + size);
  if (input.size() < 44) input.resize(44);
  static constexpr std::uint8_t kType[] = {1, 0, 0, 0}, kSignature[] = {' ', 'E', 'M', 'F'};
  std::memcpy(input.data(), kType, 4);
  std::memcpy(input.data() + 40, kSignature, 4);
  rw::Result<rw::Bitmap32> r = rw::readImageMemory(input.data(), input.size(), "fuzz");
  if (r && (r->width() <= 0 || r->height() <= 0)) __builtin_trap();
  return 0;
}
