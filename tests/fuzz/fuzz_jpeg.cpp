// libFuzzer target: the JPEG decoder.
#include "fuzz_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kMagic[] = {0xFF, 0xD8, 0xFF};
  return rw::fuzz::decodeWithMagic(data, size, kMagic, sizeof kMagic);
}
