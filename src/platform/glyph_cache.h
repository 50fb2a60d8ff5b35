// Glyphs kept between runs. Hinting and rendering every character at every size a mosaic
// draws took a large part of a short command-line run; each face, style and pixel size now
// has a small file in the user's cache folder with the advances and grey images drawn so
// far. The file starts with its key, which names the face file with its size and
// modification time, the synthesis, the size, the FreeType version and its settings: a
// changed font or library never reads another's glyphs. Glyphs borrowed from other faces
// for characters the face lacks depend on fontconfig's choice too: they are kept with the
// configuration stamp of the font lookups and the borrowed faces' own stamps, and dropped
// when either changed. A damaged file is ignored.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "platform/glyph_image.h"

namespace rw {

// A face glyphs were borrowed from.
struct CachedFace {
  std::string file;
  int index = 0;  // in the file
  bool synthBold = false;
  bool synthItalic = false;
};

struct CachedGlyph {
  char32_t character = 0;
  int face = -1;            // -1: the size's own face; else the borrowed face of that number
  std::uint32_t index = 0;  // in its face; 0 when no face has the character
  int advance = 0;
  bool hasGrey = false;
  GlyphImage grey;
};

struct CachedGlyphs {
  std::vector<CachedFace> faces;
  std::vector<CachedGlyph> glyphs;
};

// What loading glyph files one after another takes: the file read last, whose memory the
// next reuses, and the grey images of every glyph loaded. The first touch of each fresh small
// page costs a page fault, and the two dozen sizes a mosaic loads took over a thousand of
// them, so the images after the first block go in large pages. The first block is small pages, touched only as
// used: a text-only run loads one size of a few kilobytes, and clearing a whole large page
// for it took longer than the rest of its font lookup.
class GlyphMemory {
 public:
  GlyphMemory();
  ~GlyphMemory();
  GlyphMemory(const GlyphMemory&) = delete;
  GlyphMemory& operator=(const GlyphMemory&) = delete;

  std::string& file() { return file_; }
  // Images from here stay as long as this does; memory returned to it is not reused.
  std::pmr::memory_resource* images() { return &images_; }

 private:
  // Hands out memory in order from blocks it frees all at once.
  class ImageBlocks : public std::pmr::memory_resource {
   public:
    ImageBlocks() = default;
    ImageBlocks(const ImageBlocks&) = delete;
    ImageBlocks& operator=(const ImageBlocks&) = delete;
    ~ImageBlocks() override;

   private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;
    std::vector<std::pair<void*, std::size_t>> blocks_;
    std::uintptr_t next_ = 0;
    std::uintptr_t end_ = 0;
  };
  std::string file_;
  ImageBlocks images_;
};

// The key of a face file (at `faceIndex`) with this synthesis at `em` pixels; empty when
// the face file cannot be looked at.
std::string glyphCacheKey(const std::string& faceFile, int faceIndex, bool synthBold,
                          bool synthItalic, int em, const std::string& libraryVersion);

// The glyphs stored under `key` in the user's cache folder; none when there is no such file
// or it is damaged. Borrowed and missing characters only when `configurationStamp` is the
// one they were stored with (and not empty). The images come from `memory`, which must
// outlive them.
CachedGlyphs loadCachedGlyphs(const std::string& key, const std::string& configurationStamp,
                              GlyphMemory& memory);
// Replaces the file of `key`; borrowed and missing characters are left out when
// `configurationStamp` is empty. Failures are ignored: the cache only saves time.
void saveCachedGlyphs(const std::string& key, const std::string& configurationStamp,
                      const CachedGlyphs& kept);

}  // namespace rw
