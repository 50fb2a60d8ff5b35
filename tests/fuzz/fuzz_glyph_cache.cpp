// libFuzzer target: the reader of the glyph cache files. A damaged or planted file in the
// cache folder is outside input like any picture; whatever it holds, every image it yields
// must be paintable: coverage exactly width x height, and painting it anywhere stays on the
// raster.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_file.h"
#include "platform/glyph_cache.h"
#include "platform/stable_hash.h"
#include "platform/system_folders.h"

namespace {

constexpr const char* kKey = "fuzz-face.ttf|0|0|0|24|2.12.1";
constexpr const char* kStamp = "fuzz-configuration";

// The cache lives in the scratch folder, never in the real home.
const std::string& glyphFile() {
  static const std::string path = [] {
    setenv("XDG_CACHE_HOME", rw::fuzz::scratchFolder().c_str(), 1);
    const std::string folder = rw::xdgCacheHome() + "/runeweave/glyphs";
    std::filesystem::create_directories(folder);
    return folder + "/" + rw::stableHash(kKey);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = glyphFile();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  rw::GlyphMemory memory;
  const rw::CachedGlyphs glyphs = rw::loadCachedGlyphs(kKey, kStamp, memory);
  rw::Bitmap32 target(16, 16, 0xFFFFFFFFu);
  for (const rw::CachedGlyph& g : glyphs.glyphs) {
    if (g.face >= static_cast<int>(glyphs.faces.size())) __builtin_trap();
    if (!g.hasGrey) continue;
    if (g.grey.width < 0 || g.grey.height < 0 ||
        g.grey.coverage.size() != static_cast<std::size_t>(g.grey.width) * static_cast<std::size_t>(g.grey.height))
      __builtin_trap();
    rw::paintCoverage(target, g.grey, g.grey.left, g.grey.top, 0xFF000000u);
    rw::paintCoverage(target, g.grey, -g.grey.width / 2, 8, 0xFF000000u);
  }
  return 0;
}
