// libFuzzer target: the WMF reader (record checks, libwmf, librsvg).
#include "fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kMagic[] = {0xD7, 0xCD, 0xC6, 0x9A};  // placeable
  return rw::fuzz::decodeWithMagic(data, size, kMagic, sizeof kMagic);
}
