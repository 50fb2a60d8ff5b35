#include "platform/png_parallel.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace rw {
namespace {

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
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // crc32 takes an unsigned int length: feed large chunks in pieces.
  for (std::size_t done = 0; done < size;) {
    const std::size_t piece = std::min<std::size_t>(size - done, 1u << 30);
    crc = crc32(crc, data + done, static_cast<uInt>(piece));
    done += piece;
  }
  std::string tail;
  putBe32(tail, static_cast<std::uint32_t>(crc));
  return std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
         (size == 0 || std::fwrite(data, 1, size, out) == size) &&
         std::fwrite(tail.data(), 1, tail.size(), out) == tail.size();
}

struct Band {
  int firstRow = 0;
  int endRow = 0;
  // Sized for the worst case up front and never filled: only the pages deflate writes get
  // touched, and the output is never copied to grow it.
  std::unique_ptr<unsigned char[]> compressed;
  std::size_t compressedSize = 0;
  uLong adler = 1;
  std::size_t rawLength = 0;
  bool ok = false;
};

// Filters and deflates one band of rows as raw deflate data. Bands before the last end on a
// byte boundary (a sync flush), so their outputs simply follow each other in one stream.
void compressBand(const Bitmap32& bitmap, bool withAlpha, bool last, Band& band) {
  const int width = bitmap.width();
  const int channels = withAlpha ? 4 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  std::vector<unsigned char> current(rowBytes + 1);
  std::vector<unsigned char> previous(rowBytes, 0);
  auto unpack = [&](int y, unsigned char* dst) {
    const Color32* src = bitmap.row(y);
    for (int x = 0; x < width; ++x) {
      const Color32 c = src[x];
      *dst++ = redOf(c);
      *dst++ = greenOf(c);
      *dst++ = blueOf(c);
      if (withAlpha) *dst++ = alphaOf(c);
    }
  };
  if (band.firstRow > 0) unpack(band.firstRow - 1, previous.data());

  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
  const std::size_t rawBytes = (rowBytes + 1) * static_cast<std::size_t>(band.endRow - band.firstRow);
  // zlib's conservative bound for any settings (as deflateBound, without its uLong limit);
  // pages past what deflate writes are never touched.
  const std::size_t capacity = rawBytes + rawBytes / 8 + rawBytes / 64 + 1024;
  try {
    band.compressed = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  } catch (const std::bad_alloc&) {
    deflateEnd(&z);
    return;
  }
  std::size_t used = 0;
  std::vector<unsigned char> raw(rowBytes);
  for (int y = band.firstRow; y < band.endRow; ++y) {
    unpack(y, raw.data());
    current[0] = 2;  // Up
    for (std::size_t i = 0; i < rowBytes; ++i) {
      current[i + 1] = static_cast<unsigned char>(raw[i] - previous[i]);
    }
    previous.swap(raw);
    band.adler = adler32(band.adler, current.data(), static_cast<uInt>(current.size()));
    band.rawLength += current.size();
    z.next_in = current.data();
    z.avail_in = static_cast<uInt>(current.size());
    const bool finalRow = y + 1 == band.endRow;
    const int flush = finalRow ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH;
    for (;;) {
      if (used == capacity) {  // beyond zlib's own bound: give up rather than write past it
        deflateEnd(&z);
        return;
      }
      z.next_out = band.compressed.get() + used;
      z.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - used, 1u << 30));
      const uInt before = z.avail_out;
      const int rc = deflate(&z, flush);
      used += before - z.avail_out;
      if (rc == Z_STREAM_ERROR) {
        deflateEnd(&z);
        return;
      }
      if (z.avail_in == 0 && z.avail_out != 0) {
        if (flush != Z_FINISH || rc == Z_STREAM_END) break;
      }
    }
  }
  deflateEnd(&z);
  band.compressedSize = used;
  band.ok = true;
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
    const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
    putBe32(phys, perMetre);
    putBe32(phys, perMetre);
    phys += static_cast<char>(1);  // metres
    if (!writeChunk(out, "pHYs", reinterpret_cast<const unsigned char*>(phys.data()), phys.size())) {
      return false;
    }
  }

  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  const int bandCount = std::min(threads, bitmap.height());
  std::vector<Band> bands(static_cast<std::size_t>(bandCount));
  for (int i = 0; i < bandCount; ++i) {
    bands[i].firstRow = static_cast<int>(static_cast<long long>(bitmap.height()) * i / bandCount);
    bands[i].endRow = static_cast<int>(static_cast<long long>(bitmap.height()) * (i + 1) / bandCount);
  }
  std::vector<std::thread> workers;
  for (int i = 1; i < bandCount; ++i) {
    workers.emplace_back(compressBand, std::cref(bitmap), withAlpha, i + 1 == bandCount,
                         std::ref(bands[i]));
  }
  compressBand(bitmap, withAlpha, bandCount == 1, bands[0]);
  for (auto& w : workers) w.join();

  // One zlib stream: its header, the bands' deflate data in order, the combined checksum.
  static constexpr unsigned char kZlibHeader[2] = {0x78, 0x01};
  uLong adler = 1;
  if (!writeChunk(out, "IDAT", kZlibHeader, 2)) return false;
  for (const Band& band : bands) {
    if (!band.ok) return false;
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawLength));
    if (!writeChunk(out, "IDAT", band.compressed.get(), band.compressedSize)) return false;
  }
  std::string checksum;
  putBe32(checksum, static_cast<std::uint32_t>(adler));
  if (!writeChunk(out, "IDAT", reinterpret_cast<const unsigned char*>(checksum.data()), 4)) {
    return false;
  }
  return writeChunk(out, "IEND", nullptr, 0);
}

}  // namespace rw
