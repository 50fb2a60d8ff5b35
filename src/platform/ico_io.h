// Windows icon and cursor files (.ico, .cur): the largest picture of the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// Reads the directory, picks the entry with the most pixels (then the most bits per pixel)
// and decodes it: PNG entries through the PNG reader, BMP entries (a DIB without file header,
// twice as high for its AND mask) through the BMP reader, the AND mask making pixels
// transparent unless a 32-bit entry carries its own alpha. `path` labels the messages. When
// damaged entries were passed over, `warning` (if given) says so.
Result<Bitmap32> readIcoStream(FILE* file, std::uint64_t size, const std::string& path,
                               std::string* warning = nullptr);

}  // namespace rw
