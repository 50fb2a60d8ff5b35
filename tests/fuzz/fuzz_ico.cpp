// libFuzzer target: the ICO decoder.
#include "fuzz_image.h"

// Feeds each input to the picture reader, led by the four ICO header bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kMagic[] = {0x00, 0x00, 0x01, 0x00};
  return rw::fuzz::decodeWithMagic(data, size, kMagic, sizeof kMagic);
}
