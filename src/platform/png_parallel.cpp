/*
 * Writes a bitmap as a PNG whose rows are compressed in bands on several threads. Each band is
 * filtered and deflated into its own Band, sharing only the read-only bitmap; the caller then
 * writes the bands in order as IDAT chunks of one zlib stream and merges their Adler-32 sums. The
 * signature and header chunks go out before compression starts, so a false return can leave a
 * partial file in `out`.
 */
#include "platform/png_parallel.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/cpu_features.h"
#include "platform/deflate_runs.h"
#include "platform/parallel.h"

namespace rw {
namespace {

// PNG numbers have the most significant byte first: 600 becomes 00 00 02 58.
void putBe32(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

bool writeChunk(std::FILE* out, const char type[5], const unsigned char* data, std::size_t size) {
  std::string head;
  putBe32(head, static_cast<std::uint32_t>(size));
  head.append(type, 4);
  // The CRC covers the type and the data but not the length field, which counts the data alone.
  std::uint32_t crc = libdeflate_crc32(0, type, 4);
  if (size > 0) crc = libdeflate_crc32(crc, data, size);
  std::string tail;
  putBe32(tail, crc);
  return std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
         (size == 0 || std::fwrite(data, 1, size, out) == size) &&
         std::fwrite(tail.data(), 1, tail.size(), out) == tail.size();
}

struct Band {
  int firstRow = 0;
  int endRow = 0;
  RunDeflater deflater;
  // 1 is the Adler-32 of no data, the value a checksum starts from.
  std::uint32_t adler = 1;
  std::size_t rawLength = 0;
  bool ok = false;
};

#if defined(__SSE2__)
// Four pixels at a time, B G R A in memory to R G B; each store of 16 bytes leaves 4 that
// the next one overwrites, and 4 past the last pixel.
__attribute__((target("ssse3"))) void unpackRgbSsse3(const Color32* src, int count, unsigned char* dst) {
  // An index of -1 writes a zero byte; those four are the ones the next store covers.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  for (int x = 0; x < count; x += 4, dst += 12) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(four, order));
  }
}
#endif

// A row's pixels as PNG bytes, R G B (A); `dst` has room for 12 bytes more than the row.
template <bool withAlpha>
void unpackRow(const Color32* src, int width, unsigned char* dst) {
  int x = 0;
#if defined(__SSE2__)
  if constexpr (!withAlpha) {
    if (cpuHasSsse3()) {
      // Only whole groups of four, so no load reads past the row: of 10 pixels, 8 go here and the
      // loop below does the last 2.
      x = width & ~3;
      unpackRgbSsse3(src, x, dst);
      dst += 3 * static_cast<std::size_t>(x);
    }
  }
#endif
  for (; x < width; ++x) {
    const Color32 c = src[x];
    *dst++ = redOf(c);
    *dst++ = greenOf(c);
    *dst++ = blueOf(c);
    if constexpr (withAlpha) *dst++ = alphaOf(c);
  }
}

// Filters one band of rows (Up) and deflates them as a piece of the image's one stream.
void filterAndDeflate(const Bitmap32& bitmap, bool withAlpha, bool last, Band& band) {
  const int width = bitmap.width();
  const int channels = withAlpha ? 4 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  std::vector<unsigned char> current(rowBytes + 1);
  // Zeros stand in for the row above the image, as the Up filter requires for row 0. This buffer
  // and raw trade places after each row, so both need the 12 spare bytes.
  std::vector<unsigned char> previous(rowBytes + 12, 0);
  std::vector<unsigned char> raw(rowBytes + 12);
  auto unpack = [&](int y, unsigned char* dst) {
    if (withAlpha) {
      unpackRow<true>(bitmap.row(y), width, dst);
    } else {
      unpackRow<false>(bitmap.row(y), width, dst);
    }
  };
  // Up subtracts the unfiltered row above, even across a band's edge. Unpacking that row again
  // from the bitmap spares the band from waiting for its neighbour.
  if (band.firstRow > 0) unpack(band.firstRow - 1, previous.data());
  for (int y = band.firstRow; y < band.endRow; ++y) {
    unpack(y, raw.data());
    current[0] = 2;  // Up
    for (std::size_t i = 0; i < rowBytes; ++i) {
      current[i + 1] = static_cast<unsigned char>(raw[i] - previous[i]);
    }
    previous.swap(raw);
    // The zlib checksum covers the data as it was before deflate, so the filter byte that leads
    // each row is included.
    band.adler = libdeflate_adler32(band.adler, current.data(), current.size());
    band.rawLength += current.size();
    band.deflater.add(current.data(), current.size());
  }
  // A deflate stream has a single final block, so only the last band may close it.
  band.deflater.finish(last);
}

// Running out of memory marks the band as failed instead of ending the other bands.
void compressBand(const Bitmap32& bitmap, bool withAlpha, bool last, Band& band) {
  try {
    filterAndDeflate(bitmap, withAlpha, last, band);
    band.ok = true;
  } catch (const std::bad_alloc&) {
    band.ok = false;
  }
}

}  // namespace

bool writePngParallel(const Bitmap32& bitmap, std::FILE* out, int dpi, bool withAlpha) {
  if (bitmap.empty()) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::fwrite(kSignature, 1, 8, out) != 8) return false;

  std::string header;
  putBe32(header, static_cast<std::uint32_t>(bitmap.width()));
  putBe32(header, static_cast<std::uint32_t>(bitmap.height()));
  header += static_cast<char>(8);                   // bit depth
  header += static_cast<char>(withAlpha ? 6 : 2);   // RGBA or RGB
  header.append(3, '\0');                           // deflate, adaptive filters, no interlace
  if (!writeChunk(out, "IHDR", reinterpret_cast<const unsigned char*>(header.data()), header.size())) {
    return false;
  }
  if (dpi > 0) {
    std::string phys;
    // PNG stores pixels per metre: 96 dpi is 96 / 0.0254 = 3779.5, rounded to 3780.
    const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
    putBe32(phys, perMetre);
    putBe32(phys, perMetre);
    phys += static_cast<char>(1);  // metres
    if (!writeChunk(out, "pHYs", reinterpret_cast<const unsigned char*>(phys.data()), phys.size())) {
      return false;
    }
  }

  // No more bands than rows, so each band has at least one row.
  const int bandCount = std::min(parallel::threads(), bitmap.height());
  std::vector<Band> bands(static_cast<std::size_t>(bandCount));
  for (int i = 0; i < bandCount; ++i) {
    // A band ends where the next begins, without gaps: 10 rows in 4 bands start at 0, 2, 5 and 7.
    // The product is taken in 64 bits so that it cannot overflow.
    bands[i].firstRow = static_cast<int>(static_cast<std::int64_t>(bitmap.height()) * i / bandCount);
    bands[i].endRow = static_cast<int>(static_cast<std::int64_t>(bitmap.height()) * (i + 1) / bandCount);
  }
  // forChunks returns once all bands are done, so what follows reads them without a lock.
  parallel::forChunks(bands.size(), 1, [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) compressBand(bitmap, withAlpha, i + 1 == bands.size(), bands[i]);
  });

  // One zlib stream: its header, the bands' deflate data in order, the combined checksum.
  static constexpr unsigned char kZlibHeader[2] = {0x78, 0x01};
  // Readers join the data of successive IDAT chunks, so the stream may be cut at any byte, but no
  // other chunk may come between them.
  const auto writeBand = [out](const Band& band) {
    for (const RunDeflater::Piece& piece : band.deflater.pieces()) {
      if (!writeChunk(out, "IDAT", piece.bytes.get(), piece.size)) return false;
    }
    return true;
  };
  if (!bands[0].ok || !writeChunk(out, "IDAT", kZlibHeader, 2) || !writeBand(bands[0])) return false;
  uLong adler = bands[0].adler;
  for (std::size_t i = 1; i < bands.size(); ++i) {
    if (!bands[i].ok || !writeBand(bands[i])) return false;
    // Combining needs the length of the second part and depends on order, so bands are merged
    // first to last.
    adler = adler32_combine(adler, bands[i].adler, static_cast<z_off_t>(bands[i].rawLength));
  }
  std::string checksum;
  putBe32(checksum, static_cast<std::uint32_t>(adler));
  // The merged Adler-32, most significant byte first, closes the zlib stream.
  if (!writeChunk(out, "IDAT", reinterpret_cast<const unsigned char*>(checksum.data()), 4)) {
    return false;
  }
  return writeChunk(out, "IEND", nullptr, 0);
}

}  // namespace rw
