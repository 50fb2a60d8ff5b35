// Shared body of the picture decoder fuzzers: the input gets the format's magic bytes in
// front unless it already starts with them, so every run reaches the decoder under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/image_io.h"

namespace rw::fuzz {

inline int decodeWithMagic(const std::uint8_t* data, std::size_t size, const std::uint8_t* magic,
                           std::size_t magicSize) {
  std::vector<std::uint8_t> input;
  if (size < magicSize || std::memcmp(data, magic, magicSize) != 0) input.assign(magic, magic + magicSize);
  input.insert(input.end(), data, data + size);
  Result<Bitmap32> r = readImageMemory(input.data(), input.size(), "fuzz");
  if (r) {
    // Touch every pixel so that a raster smaller than its claimed size shows up.
    volatile Color32 sink = 0;
    for (std::size_t i = 0; i < r->pixelCount(); ++i) sink = sink ^ r->data()[i];
    if (r->width() <= 0 || r->height() <= 0) __builtin_trap();
  }
  return 0;
}

}  // namespace rw::fuzz
