/*
 * Stores rendered glyphs in one binary file per key and reads them back, dropping those whose font
 * choice may have changed. The key describes the face file, its stamp and the rendering setup; an
 * empty key turns both loading and saving off. Saving writes the header, the fallback faces and
 * then the glyph records, and loading must read the same fields in the same order. Loaded images
 * are placed in blocks owned by GlyphMemory, which therefore has to outlive them.
 */
#include "platform/glyph_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/file_io.h"
#include "platform/stable_hash.h"
#include "platform/system_folders.h"

namespace rw {
namespace {

constexpr char kMagic[8] = {'R', 'W', 'G', 'L', 'Y', 'P', 'H', '2'};
constexpr int kLargestSide = 1 << 13;  // no glyph image of a cached size comes near it

std::string cachePathFor(const std::string& key) {
  return xdgCacheHome() + "/runeweave/glyphs/" + stableHash(key);
}

// Whether the glyph rests on fontconfig's choice of faces.
bool dependsOnConfiguration(const CachedGlyph& g) {
  // A face of 0 or more points into the list of faces, and index 0 is the missing glyph, which
  // another configuration might find elsewhere. Characters up to 32 are exempt: a space without a
  // glyph stays valid.
  return g.face >= 0 || (g.index == 0 && g.character > 32);
}

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

void putString(std::string& out, const std::string& s) {
  putU32(out, static_cast<std::uint32_t>(s.size()));
  out += s;
}

// Reads the little-endian numbers and byte strings of a file in memory, failing once for
// good when it runs out.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return p_ == end_; }
  std::uint32_t u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    // take() has already moved p_ past the four bytes, hence i - 4. The bytes 34 12 00 00 give
    // 0x1234.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p_[i - 4])) << (8 * i);
    return v;
  }
  int i32() { return static_cast<int>(u32()); }
  const char* bytes(std::size_t n) { return take(n) ? p_ - n : nullptr; }
  std::string string() {
    const std::uint32_t n = u32();
    const char* s = bytes(n);
    return s != nullptr ? std::string(s, n) : std::string();
  }

 private:
  bool take(std::size_t n) {
    // Compares with the bytes left instead of advancing first, so a corrupt length cannot carry p_
    // past the end. After one failure all later reads yield zero, null or an empty string.
    if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) return ok_ = false;
    p_ += n;
    return true;
  }
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

}  // namespace

std::string glyphCacheKey(const std::string& faceFile, int faceIndex, bool synthBold,
                          bool synthItalic, int em, const std::string& libraryVersion) {
  const std::string stamp = fileStamp(faceFile);
  if (stamp.empty()) return {};
  const char* properties = std::getenv("FREETYPE_PROPERTIES");
  return "glyphs 2 normal-hinting grey\n" + libraryVersion + "\n" +
         (properties != nullptr ? properties : "") + "\n" + faceFile + "\n" + stamp + " " +
         std::to_string(faceIndex) + " " + (synthBold ? "b" : "-") + (synthItalic ? "i" : "-") +
         " " + std::to_string(em);
}

GlyphMemory::GlyphMemory() = default;
GlyphMemory::~GlyphMemory() = default;

GlyphMemory::ImageBlocks::~ImageBlocks() {
  for (const auto& [p, size] : blocks_) freeRasterMemory(p, size);
}

void* GlyphMemory::ImageBlocks::do_allocate(std::size_t bytes, std::size_t alignment) {
  constexpr std::size_t kFirstBlock = 256u << 10, kLargePage = 2u << 20;
  // Rounds up to the alignment: 13 at alignment 8 becomes 16.
  std::uintptr_t at = (next_ + alignment - 1) / alignment * alignment;
  if (next_ == 0 || at + bytes > end_ || at < next_) {
    const std::size_t need = bytes + alignment;
    if (need < bytes) throw std::bad_alloc();
    // The added alignment leaves room to round up the start of the block. After the first block
    // sizes are multiples of 2 MiB, so a need of 3 MiB takes 4.
    const std::size_t size = blocks_.empty() ? std::max(kFirstBlock, need)
                                             : (std::max(kLargePage, need) + kLargePage - 1) / kLargePage * kLargePage;
    // Room for the entry is made first, so emplace_back cannot throw and lose a block just
    // allocated.
    blocks_.reserve(blocks_.size() + 1);
    // Whole large pages after the first block, which is smaller than one: a block's size
    // is all it takes, with nothing of the resource's own at its end to spill into another.
    void* block = allocateRasterMemory(size);
    blocks_.emplace_back(block, size);
    next_ = reinterpret_cast<std::uintptr_t>(block);
    end_ = next_ + size;
    at = (next_ + alignment - 1) / alignment * alignment;
  }
  next_ = at + bytes;
  return reinterpret_cast<void*>(at);
}

// Single images are not given back; the destructor frees the blocks whole.
void GlyphMemory::ImageBlocks::do_deallocate(void*, std::size_t, std::size_t) {}

bool GlyphMemory::ImageBlocks::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
  return this == &other;
}

CachedGlyphs loadCachedGlyphs(const std::string& key, const std::string& configurationStamp,
                              GlyphMemory& memory) {
  if (key.empty()) return {};
  const std::string& file = memory.file();
  if (!readWholeFile(cachePathFor(key), std::size_t{64} << 20, memory.file())) return {};
  Reader in(file);
  const char* magic = in.bytes(sizeof kMagic);
  // The file name is only a hash, so the full key is compared too. The ok() test comes first
  // because magic is null when the file is too short.
  if (!in.ok() || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || in.string() != key) return {};
  const std::string storedStamp = in.string();
  const bool sameConfiguration = !configurationStamp.empty() && storedStamp == configurationStamp;
  CachedGlyphs out;
  const std::uint32_t faceCount = in.u32();
  // Each record takes more than one byte, so a larger count is corrupt. The same test on the glyph
  // count bounds the reserve below.
  if (!in.ok() || faceCount > file.size()) return {};
  std::vector<bool> usable;
  for (std::uint32_t n = 0; n < faceCount && in.ok(); ++n) {
    CachedFace face;
    face.file = in.string();
    face.index = in.i32();
    const std::uint32_t synthesis = in.u32();
    face.synthBold = (synthesis & 1) != 0;
    face.synthItalic = (synthesis & 2) != 0;
    const std::string storedFileStamp = in.string();
    usable.push_back(sameConfiguration && storedFileStamp == fileStamp(face.file));
    // Unusable faces stay in the list, because glyphs refer to faces by position.
    out.faces.push_back(std::move(face));
  }
  const std::uint32_t count = in.u32();
  if (!in.ok() || count > file.size()) return {};
  out.glyphs.reserve(count);
  for (std::uint32_t n = 0; n < count; ++n) {
    CachedGlyph g;
    g.character = in.u32();
    g.face = in.i32();
    g.index = in.u32();
    g.advance = in.i32();
    g.hasGrey = in.u32() != 0;
    GlyphImage grey{.left = in.i32(), .top = in.i32(), .width = in.i32(), .height = in.i32(),
                    .coverage = std::pmr::vector<std::uint8_t>(memory.images())};
    if (grey.width < 0 || grey.height < 0 || grey.width > kLargestSide ||
        grey.height > kLargestSide || g.character > 0x10FFFF || g.face < -1 ||
        g.face >= static_cast<int>(faceCount)) {
      return {};
    }
    const std::size_t size = static_cast<std::size_t>(grey.width) * grey.height;
    const char* coverage = in.bytes(size);
    if (!in.ok()) return {};
    // Glyphs of a listed face need that face unchanged and the same configuration; a missing glyph
    // needs the configuration alone; others, such as character 65 with face -1 and index 36, hold
    // under any configuration.
    const bool valid = g.face >= 0 ? usable[static_cast<std::size_t>(g.face)]
                                   : !dependsOnConfiguration(g) || sameConfiguration;
    // Skipped after its image was read, so the reader already stands at the next record.
    if (!valid) continue;
    grey.coverage.assign(coverage, coverage + size);
    // Made with its image, not assigned one: an assigned image would be copied to the heap.
    out.glyphs.push_back(CachedGlyph{g.character, g.face, g.index, g.advance, g.hasGrey, std::move(grey)});
  }
  if (!in.ok() || !in.atEnd()) return {};
  return out;
}

void saveCachedGlyphs(const std::string& key, const std::string& configurationStamp,
                      const CachedGlyphs& kept) {
  if (key.empty()) return;
  std::string out(kMagic, sizeof kMagic);
  putString(out, key);
  putString(out, configurationStamp);
  putU32(out, static_cast<std::uint32_t>(kept.faces.size()));
  for (const CachedFace& face : kept.faces) {
    putString(out, face.file);
    putU32(out, static_cast<std::uint32_t>(face.index));
    putU32(out, (face.synthBold ? 1u : 0u) | (face.synthItalic ? 2u : 0u));
    putString(out, fileStamp(face.file));
  }
  // The count precedes the records but is known only after the filter, so they are built apart.
  // Without a stamp, glyphs depending on the configuration are left out, as loading would reject
  // them anyway.
  std::uint32_t count = 0;
  std::string records;
  for (const CachedGlyph& g : kept.glyphs) {
    if (configurationStamp.empty() && dependsOnConfiguration(g)) continue;
    ++count;
    putU32(records, g.character);
    putU32(records, static_cast<std::uint32_t>(g.face));
    putU32(records, g.index);
    putU32(records, static_cast<std::uint32_t>(g.advance));
    putU32(records, g.hasGrey ? 1 : 0);
    putU32(records, static_cast<std::uint32_t>(g.grey.left));
    putU32(records, static_cast<std::uint32_t>(g.grey.top));
    putU32(records, static_cast<std::uint32_t>(g.grey.width));
    putU32(records, static_cast<std::uint32_t>(g.grey.height));
    // No length is written: loading takes width * height bytes, so coverage must have exactly that
    // size.
    records.append(g.grey.coverage.begin(), g.grey.coverage.end());
  }
  putU32(out, count);
  out += records;
  const std::string path = cachePathFor(key);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  (void)writeFileAtomically(path, out);
}

}  // namespace rw
