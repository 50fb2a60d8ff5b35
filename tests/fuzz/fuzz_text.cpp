// libFuzzer target: text decoding (byte-order marks, UTF-8, UTF-16, Windows-1252, line
// ends), the web-page stripping and the Exif orientation parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/image_io.h"
#include "sources/text_source.h"
#include "sources/web_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto lines = rw::decodeTextLines(bytes);
  std::size_t total = 0;
  for (const auto& line : lines) {
    for (char32_t c : line)
      if (c == U'\r' || c == U'\n') __builtin_trap();  // line ends never stay inside a line
    total += line.size();
  }
  if (total > size) __builtin_trap();  // never more characters than bytes
  for (const auto& line : rw::webTextLines(bytes))
    if (line.size() < 2 || line.find(U"  ") != std::u32string::npos) __builtin_trap();
  // The Exif parser, given an Exif header so that the fuzzer reaches the TIFF structure.
  std::string payload("Exif\0\0", 6);
  payload.append(bytes);
  const int orientation = rw::exifOrientation(reinterpret_cast<const std::uint8_t*>(payload.data()),
                                              payload.size());
  if (orientation < 1 || orientation > 8) __builtin_trap();
  return 0;
}
