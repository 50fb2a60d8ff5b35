// libFuzzer target: the TIFF decoder.
#include "fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kMagic[] = {'I', 'I', 42, 0};
  return rw::fuzz::decodeWithMagic(data, size, kMagic, sizeof kMagic);
}
