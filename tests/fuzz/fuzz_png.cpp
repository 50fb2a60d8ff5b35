// libFuzzer target: the PNG decoder.
#include "fuzz_image.h"

// Feeds each input to the picture reader, led by the eight-byte PNG signature.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kMagic[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  return rw::fuzz::decodeWithMagic(data, size, kMagic, sizeof kMagic);
}
