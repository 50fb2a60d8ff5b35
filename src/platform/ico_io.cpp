/*
 * Reads an icon file by choosing its largest picture and giving that one to the general image
 * reader. readIcoStream loads the directory, lets inspect measure each entry from the entry's own
 * header, and then reads the bytes of the best candidate only. A PNG entry is decoded as it
 * stands; a bitmap entry goes through decodeDib, which dresses it as a BMP file and afterwards
 * applies the icon's transparency mask. decodeDib relies on the checks inspect has made.
 */
#include "platform/ico_io.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image_io.h"

namespace rw {
namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::string icoError(const std::string& path, const std::string& why) {
  return "Cannot read picture '" + path + "': file is damaged or not a supported format (ICO: " +
         why + ")";
}

// Putting the numbers together byte by byte works at any alignment and on any host byte order.
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fills the whole buffer or fails. fseek takes a long, so an offset beyond its range is refused
// before the cast could change it.
bool readAt(FILE* f, std::uint64_t offset, void* buffer, std::size_t size) {
  if (offset > static_cast<std::uint64_t>(LONG_MAX)) return false;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(buffer, 1, size, f) == size;
}

// `offset` and `bytes` come from the directory, `pixels` and `bpp` from the entry itself; the last
// two decide which entry wins.
struct Candidate {
  std::uint32_t offset = 0;
  std::uint32_t bytes = 0;
  bool png = false;
  std::uint64_t pixels = 0;
  std::uint32_t bpp = 0;
};

// The entry's own header says how large it really is (the directory's bytes stop at 256).
bool inspect(FILE* f, std::uint64_t fileSize, std::uint32_t offset, std::uint32_t bytes,
             Candidate& c) {
  // 24 bytes are enough to reach the end of a PNG's width and height. The length is compared with
  // what remains after `offset`, because a 32-bit sum could wrap: 0xfffffff0 + 0x20 gives 0x10.
  if (offset < 6 || bytes < 24 || offset > fileSize || bytes > fileSize - offset) return false;
  std::uint8_t head[40] = {};
  const std::size_t want = std::min<std::size_t>(sizeof head, bytes);
  if (!readAt(f, offset, head, want)) return false;
  c.offset = offset;
  c.bytes = bytes;
  if (std::memcmp(head, kPngSignature, 8) == 0) {
    c.png = true;
    // PNG stores its sizes with the high byte first, unlike the rest of the icon. The 64-bit
    // product holds even two full 32-bit values.
    c.pixels = std::uint64_t(be32(head + 16)) * be32(head + 20);
    // Counted as 32 bits whatever its real depth, so a PNG beats a 24-bit bitmap of the same size.
    c.bpp = 32;
    return c.pixels > 0;
  }
  if (want < 40 || le32(head) < 40) return false;
  const auto w = static_cast<std::int32_t>(le32(head + 4));
  // The stored height counts colour and mask rows together: a 32-row icon says 64. A negative
  // height is refused here too.
  const auto h2 = static_cast<std::int32_t>(le32(head + 8));
  if (w <= 0 || h2 < 2) return false;
  c.pixels = std::uint64_t(w) * std::uint64_t(h2 / 2);
  c.bpp = le16(head + 14);
  return true;
}

// `dib` must have passed inspect: the fixed header fields are read without a length check, and
// width and halved height are taken to be positive.
Result<Bitmap32> decodeDib(const std::vector<std::uint8_t>& dib, const std::string& path) {
  const std::uint32_t headerSize = le32(dib.data());
  if (headerSize > dib.size()) return Status::error(icoError(path, "the entry header is cut"));
  const auto width = static_cast<std::int32_t>(le32(dib.data() + 4));
  const std::int32_t height = static_cast<std::int32_t>(le32(dib.data() + 8)) / 2;
  const std::uint32_t bpp = le16(dib.data() + 14);
  const std::uint32_t compression = le32(dib.data() + 16);
  const std::uint32_t colorsUsed = le32(dib.data() + 32);
  if (compression != 0 && compression != 3)
    return Status::error(icoError(path, "unsupported entry compression"));
  std::uint64_t paletteBytes = 0;
  // Palette entries take 4 bytes. At 4 bits the full palette is 16 colours or 64 bytes; a
  // `colorsUsed` of 10 makes it 40, while 0 or anything from 16 up means the full one.
  if (bpp <= 8) {
    const std::uint32_t full = 1u << std::min<std::uint32_t>(bpp, 8);
    paletteBytes = 4ull * ((colorsUsed > 0 && colorsUsed < full) ? colorsUsed : full);
  }
  // With the 40-byte header the three 4-byte colour masks follow it; longer headers hold them
  // inside.
  const std::uint64_t masksBytes = (compression == 3 && headerSize == 40) ? 12 : 0;
  const std::uint64_t xorOffset = headerSize + masksBytes + paletteBytes;

  // A file header in front, the height of the colour part only: the BMP reader does the rest.
  std::vector<std::uint8_t> bmp(14 + dib.size());
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(bmp.data() + 2, static_cast<std::uint32_t>(bmp.size()));
  // Counted from the start of the file, hence the 14: a 32-bit entry with a plain 40-byte header
  // has its pixels at 54.
  put32(bmp.data() + 10, static_cast<std::uint32_t>(std::min<std::uint64_t>(14 + xorOffset, 0xffffffffu)));
  std::memcpy(bmp.data() + 14, dib.data(), dib.size());
  put32(bmp.data() + 14 + 8, static_cast<std::uint32_t>(height));
  if (headerSize >= 24) put32(bmp.data() + 14 + 20, 0);  // the image size would include the mask
  Result<Bitmap32> decoded = readImageMemory(bmp.data(), bmp.size(), path);
  if (!decoded) return decoded;
  Bitmap32& out = *decoded;
  // The mask loop below indexes `out` by the header's sizes, so a picture of another size is
  // returned without the mask.
  if (out.width() != width || out.height() != height) return decoded;

  // Rows are padded to 4 bytes: 17 pixels at 24 bits are 51 bytes, stored as 52.
  const std::uint64_t xorStride = ((std::uint64_t(width) * bpp + 31) / 32) * 4;
  if (bpp == 32) {
    // A 32-bit entry with any alpha carries its own transparency; the mask is for old readers.
    const std::uint64_t end = std::min<std::uint64_t>(xorOffset + xorStride * height, dib.size());
    for (std::uint64_t i = xorOffset + 3; i < end; i += 4)
      if (dib[i] != 0) return decoded;
  }
  // The mask follows the colour rows with one bit a pixel, padded likewise: 17 pixels take 4
  // bytes, 33 take 8.
  const std::uint64_t andOffset = xorOffset + xorStride * height;
  const std::uint64_t andStride = ((std::uint64_t(width) + 31) / 32) * 4;
  if (andOffset + andStride * height > dib.size()) return decoded;  // no mask: opaque
  for (int r = 0; r < height; ++r) {
    const std::uint8_t* bits = dib.data() + andOffset + andStride * r;
    // Mask rows are stored from the bottom up, so the first belongs to the last row of the
    // picture.
    Color32* row = out.row(height - 1 - r);
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. A set bit clears the alpha
    // and leaves the colour.
    for (int x = 0; x < width; ++x)
      if ((bits[x >> 3] >> (7 - (x & 7))) & 1) row[x] &= 0x00ffffffu;
  }
  return decoded;
}

}  // namespace

Result<Bitmap32> readIcoStream(FILE* f, std::uint64_t size, const std::string& path,
                               std::string* warning) {
  std::uint8_t header[6];
  if (!readAt(f, 0, header, sizeof header)) return Status::error(icoError(path, "no header"));
  const std::uint32_t count = le16(header + 4);
  // Checked before the directory is allocated; three entries need 6 + 48 = 54 bytes.
  if (count == 0 || 6 + 16ull * count > size)
    return Status::error(icoError(path, "the directory is incomplete"));
  std::vector<std::uint8_t> directory(16ull * count);
  if (!readAt(f, 6, directory.data(), directory.size()))
    return Status::error(icoError(path, "the directory is incomplete"));

  Candidate best;
  bool found = false;
  int damagedEntries = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = directory.data() + 16ull * i;
    Candidate c;
    if (!inspect(f, size, le32(e + 12), le32(e + 8), c)) {
      ++damagedEntries;
      continue;
    }
    // Area comes first and depth only breaks ties: 48x48 at 8 bits beats 32x32 at 32. Among full
    // equals the earliest entry stays.
    if (!found || c.pixels > best.pixels || (c.pixels == best.pixels && c.bpp > best.bpp)) {
      best = c;
      found = true;
    }
  }
  if (!found) return Status::error(icoError(path, "no usable picture in the file"));
  if (damagedEntries > 0 && warning != nullptr) {
    *warning = "The icon '" + path + "' is damaged: " + std::to_string(damagedEntries) + " of its " +
               std::to_string(count) + " pictures could not be read; the largest intact one is used.";
  }

  // inspect has held `bytes` to the file's size, so a false length in the directory cannot ask for
  // more memory than that.
  std::vector<std::uint8_t> entry(best.bytes);
  if (!readAt(f, best.offset, entry.data(), entry.size()))
    return Status::error(icoError(path, "the picture data is cut"));
  if (best.png) return readImageMemory(entry.data(), entry.size(), path);
  return decodeDib(entry, path);
}

}  // namespace rw
