#include "platform/glyph_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/file_io.h"
#include "platform/system_folders.h"

namespace rw {
namespace {

constexpr char kMagic[8] = {'R', 'W', 'G', 'L', 'Y', 'P', 'H', '1'};
constexpr int kLargestSide = 1 << 13;  // no glyph image of a cached size comes near it

std::string cachePathFor(const std::string& key) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a: stable from one build to the next
  for (const unsigned char c : key) hash = (hash ^ c) * 0x100000001b3ull;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return xdgCacheHome() + "/runeweave/glyphs/" + name;
}

void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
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
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p_[i - 4])) << (8 * i);
    return v;
  }
  int i32() { return static_cast<int>(u32()); }
  const char* bytes(std::size_t n) { return take(n) ? p_ - n : nullptr; }

 private:
  bool take(std::size_t n) {
    if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) return ok_ = false;
    p_ += n;
    return true;
  }
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

bool readWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (64 << 20);
  if (ok) {
    out.resize(static_cast<std::size_t>(st.st_size));
    ok = ::read(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string glyphCacheKey(const std::string& faceFile, int faceIndex, bool synthBold,
                          bool synthItalic, int em, const std::string& libraryVersion) {
  struct stat st {};
  if (faceFile.empty() || ::stat(faceFile.c_str(), &st) != 0) return {};
  const char* properties = std::getenv("FREETYPE_PROPERTIES");
  return "glyphs 1 normal-hinting grey\n" + libraryVersion + "\n" +
         (properties != nullptr ? properties : "") + "\n" + faceFile + "\n" +
         std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(faceIndex) + " " +
         (synthBold ? "b" : "-") + (synthItalic ? "i" : "-") + " " + std::to_string(em);
}

std::vector<CachedGlyph> loadCachedGlyphs(const std::string& key) {
  std::string file;
  if (key.empty() || !readWholeFile(cachePathFor(key), file)) return {};
  Reader in(file);
  const char* magic = in.bytes(sizeof kMagic);
  const std::uint32_t keyLength = in.u32();
  const char* storedKey = in.bytes(keyLength);
  if (!in.ok() || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      std::string_view(storedKey, keyLength) != key) {
    return {};
  }
  const std::uint32_t count = in.u32();
  if (!in.ok() || count > file.size()) return {};
  std::vector<CachedGlyph> glyphs;
  glyphs.reserve(count);
  for (std::uint32_t n = 0; n < count; ++n) {
    CachedGlyph g;
    g.character = in.u32();
    g.index = in.u32();
    g.advance = in.i32();
    g.hasGrey = in.u32() != 0;
    g.grey.left = in.i32();
    g.grey.top = in.i32();
    g.grey.width = in.i32();
    g.grey.height = in.i32();
    if (g.grey.width < 0 || g.grey.height < 0 || g.grey.width > kLargestSide ||
        g.grey.height > kLargestSide || g.character > 0x10FFFF) {
      return {};
    }
    const std::size_t size = static_cast<std::size_t>(g.grey.width) * g.grey.height;
    const char* coverage = in.bytes(size);
    if (!in.ok()) return {};
    g.grey.coverage.assign(coverage, coverage + size);
    glyphs.push_back(std::move(g));
  }
  return in.ok() && in.atEnd() ? glyphs : std::vector<CachedGlyph>{};
}

void saveCachedGlyphs(const std::string& key, const std::vector<CachedGlyph>& glyphs) {
  if (key.empty()) return;
  std::string out(kMagic, sizeof kMagic);
  putU32(out, static_cast<std::uint32_t>(key.size()));
  out += key;
  putU32(out, static_cast<std::uint32_t>(glyphs.size()));
  for (const CachedGlyph& g : glyphs) {
    putU32(out, g.character);
    putU32(out, g.index);
    putU32(out, static_cast<std::uint32_t>(g.advance));
    putU32(out, g.hasGrey ? 1 : 0);
    putU32(out, static_cast<std::uint32_t>(g.grey.left));
    putU32(out, static_cast<std::uint32_t>(g.grey.top));
    putU32(out, static_cast<std::uint32_t>(g.grey.width));
    putU32(out, static_cast<std::uint32_t>(g.grey.height));
    out.append(g.grey.coverage.begin(), g.grey.coverage.end());
  }
  const std::string path = cachePathFor(key);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  (void)writeFileAtomically(path, out);
}

}  // namespace rw
