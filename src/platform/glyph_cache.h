// Glyphs kept between runs. Hinting and rendering every character at every size a mosaic
// draws took a large part of a short command-line run; each face, style and pixel size now
// has a small file in the user's cache folder with the advances and grey images drawn so
// far. The file starts with its key, which names the face file with its size and
// modification time, the synthesis, the size, the FreeType version and its settings: a
// changed font or library never reads another's glyphs. A damaged file is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/glyph_image.h"

namespace rw {

struct CachedGlyph {
  char32_t character = 0;
  std::uint32_t index = 0;  // in the face
  int advance = 0;
  bool hasGrey = false;
  GlyphImage grey;
};

// The key of a face file (at `faceIndex`) with this synthesis at `em` pixels; empty when
// the face file cannot be looked at.
std::string glyphCacheKey(const std::string& faceFile, int faceIndex, bool synthBold,
                          bool synthItalic, int em, const std::string& libraryVersion);

// The glyphs stored under `key` in the user's cache folder; none when there is no such file
// or it is damaged.
std::vector<CachedGlyph> loadCachedGlyphs(const std::string& key);
// Replaces the file of `key`. Failures are ignored: the cache only saves time.
void saveCachedGlyphs(const std::string& key, const std::vector<CachedGlyph>& glyphs);

}  // namespace rw
