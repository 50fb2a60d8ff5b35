/*
 * Writes and reads TIFF pictures through libtiff. Error texts travel through a per-thread string,
 * which the error handler fills and which must be cleared before each file is opened. Writing goes
 * to a temporary file that is committed only after libtiff has closed it without an error. Reading
 * takes any stdio stream through callbacks, checks the header's claims against limits and the
 * stream size, tries one strip or tile, and only then allocates the raster, decodes into it and
 * converts it in place.
 */
#include "platform/tiff_io.h"

#include "platform/file_io.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <cstdio>
#include <vector>

#include "platform/file_io.h"
#include "platform/image_io.h"

namespace rw {
namespace {

// libtiff reports through global handlers; keep the last message for the caller.
thread_local std::string lastTiffError;

// A later message replaces an earlier one, and text beyond 511 characters is cut off.
void recordError(const char* module, const char* format, va_list args) {
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  lastTiffError = std::string(module != nullptr ? module : "TIFF") + ": " + buffer;
}

// Warnings must not reach lastTiffError: writeTiff takes any text found there at the end as a
// failure.
void ignoreWarning(const char*, const char*, va_list) {}

// The static initialiser runs once, even when several threads arrive together. The handlers serve
// the whole process, while the message they store belongs to the calling thread.
void installHandlers() {
  static const bool installed = [] {
    TIFFSetErrorHandler(recordError);
    TIFFSetWarningHandler(ignoreWarning);
    return true;
  }();
  (void)installed;
}

}  // namespace

Status writeTiff(const Bitmap32& bitmap, const std::string& path, int dpi) {
  installHandlers();
  if (bitmap.empty()) return Status::error("Cannot write '" + path + "': the picture is empty.");
  AtomicFileWriter out(path, "picture");
  if (Status s = out.open(); !s) return s;
  const std::string temp = out.releaseToPath();
  auto fail = [&](const std::string& why) { return out.fail(why); };
  // A message left by an earlier picture on this thread would otherwise fail this one after
  // TIFFClose.
  lastTiffError.clear();
  TIFF* tif = TIFFOpen(temp.c_str(), "w");
  if (tif == nullptr) return fail(lastTiffError.empty() ? "cannot create the file" : lastTiffError);
  const auto w = static_cast<std::uint32_t>(bitmap.width());
  const auto h = static_cast<std::uint32_t>(bitmap.height());
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // Samples lie interleaved as R, G, B, matching the row buffer filled below.
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // Level 1 is deflate's fastest. This tag and the predictor belong to the codec, so libtiff knows
  // them only once the compression is set.
  TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
  // Stores each sample as the difference from its left neighbour: 100, 101, 102 becomes 100, 1, 1,
  // which deflates better.
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // The suggested strip height depends on the row size, so width and sample layout must be set
  // before.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  for (std::uint32_t y = 0; y < h; ++y) {
    const Color32* src = bitmap.row(static_cast<int>(y));
    for (std::uint32_t x = 0; x < w; ++x) {
      row[x * 3] = redOf(src[x]);
      row[x * 3 + 1] = greenOf(src[x]);
      row[x * 3 + 2] = blueOf(src[x]);
    }
    // Rows go out strictly from top to bottom, as a compressed strip cannot be written out of
    // order.
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
      // Closed before fail is called, so libtiff no longer holds the file when the writer deals
      // with the failure.
      TIFFClose(tif);
      return fail(lastTiffError.empty() ? "the disk refused the data" : lastTiffError);
    }
  }
  TIFFClose(tif);
  // TIFFClose still writes the last strip and the directory but returns nothing; a failure there
  // shows only in lastTiffError, so this test must stand between closing and committing.
  if (!lastTiffError.empty()) return fail(lastTiffError);
  return out.commit();
}

namespace {

// libtiff reads through these, so one decoder serves files and memory alike.
struct TiffStream {
  // Borrowed from the caller, never closed here.
  FILE* file;
  std::uint64_t size;
};

tmsize_t streamRead(thandle_t h, void* buffer, tmsize_t n) {
  auto* s = static_cast<TiffStream*>(h);
  // A negative count cast to size_t would turn into a huge read.
  if (n <= 0) return 0;
  return static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<std::size_t>(n), s->file));
}
tmsize_t streamWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t streamSeek(thandle_t h, toff_t offset, int whence) {
  auto* s = static_cast<TiffStream*>(h);
  // toff_t is unsigned and off_t signed: an offset of 2^63 taken from a damaged file would turn
  // negative in the cast.
  if (offset > static_cast<toff_t>(std::numeric_limits<off_t>::max())) return static_cast<toff_t>(-1);
  if (fseeko(s->file, static_cast<off_t>(offset), whence) != 0) return static_cast<toff_t>(-1);
  // libtiff expects the new absolute position back, as from lseek, not fseeko's 0.
  const off_t at = ftello(s->file);
  return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
}
// The stream belongs to whoever called readTiffStream, so TIFFClose must leave it open.
int streamClose(thandle_t) { return 0; }
toff_t streamSize(thandle_t h) { return static_cast<TiffStream*>(h)->size; }
// 0 means that no mapping is available; libtiff then uses streamRead.
int noMap(thandle_t, void**, toff_t*) { return 0; }
void noUnmap(thandle_t, void*, toff_t) {}

std::string tiffReadError(const std::string& path, const std::string& why) {
  return "Cannot read picture '" + path + "': " + why;
}

}  // namespace

Result<Bitmap32> readTiffStream(FILE* file, std::uint64_t size, const std::string& path) {
  installHandlers();
  lastTiffError.clear();
  const std::string damaged = "file is damaged or not a supported format (TIFF)";
  // libtiff keeps a pointer to this, so it must outlive the handle. Locals are destroyed in
  // reverse order, which makes the closer below run first.
  TiffStream stream{file, size};
  // "m": no memory mapping, the stream may be memory already.
  TIFF* tif = TIFFClientOpen(path.c_str(), "rm", &stream, streamRead, streamWrite, streamSeek,
                             streamClose, streamSize, noMap, noUnmap);
  if (tif == nullptr) return Status::error(tiffReadError(path, damaged));
  struct Closer {
    TIFF* t;
    ~Closer() { TIFFClose(t); }
  } closer{tif};
  // TIFFGetField leaves its target untouched when the tag is missing, so the zeros turn a missing
  // size into a refusal.
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  if (w == 0 || h == 0) {
    return Status::error(tiffReadError(path, "invalid picture size " + std::to_string(w) + " x " +
                                                 std::to_string(h)));
  }
  // Widening to 64 bits keeps 65536 x 65536 from wrapping to 0. The limits on each side keep the
  // later casts to int in range.
  if (static_cast<std::int64_t>(w) * h > kMaxImagePixels || w > 0x7fffffffu || h > 0x7fffffffu) {
    return Status::error(tiffReadError(
        path, "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
                  " pixels; at most 400 megapixels are supported)"));
  }
  char emsg[1024] = {};
  if (!TIFFRGBAImageOK(tif, emsg)) {
    return Status::error(tiffReadError(path, damaged + (emsg[0] ? std::string(": ") + emsg : "")));
  }
  // libtiff sizes its decoding buffer from the header alone: a few hundred bytes claiming
  // thousands of samples per pixel in one strip would make it ask for gigabytes. Real files
  // need at most a few times the raster's own size per strip or tile.
  std::uint16_t samples = 1;
  // Both start at 1, the value TIFF prescribes when the tag is absent.
  std::uint16_t bits = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (samples == 0 || samples > 16 || bits == 0 || bits > 32) {
    return Status::error(tiffReadError(path, damaged + ": unsupported sample layout"));
  }
  const bool tiled = TIFFIsTiled(tif) != 0;
  const std::uint64_t block = tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
  // The larger of 64 MiB and 16 bytes per pixel: 1000 x 1000 would give 16000000, so 64 MiB holds,
  // while 5000 x 5000 allows 400000000 bytes.
  const std::uint64_t blockLimit = std::max<std::uint64_t>(64ull << 20, 16ull * w * h);
  if (block == 0 || block > blockLimit) {
    return Status::error(tiffReadError(path, damaged + ": its strips or tiles are implausibly large"));
  }
  // Every strip or tile must lie inside the file; checked before the raster is allocated.
  const std::uint32_t blocks = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  for (std::uint32_t i = 0; i < blocks; ++i) {
    int failed = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &failed);
    const std::uint64_t count = TIFFGetStrileByteCountWithErr(tif, i, &failed);
    // Written as a subtraction because offset + count could wrap; the test before it keeps the
    // difference from going below zero. With size 1000, offset 900 and count 200, 200 > 100
    // refuses the file.
    if (failed != 0 || offset > size || count > size - offset) {
      return Status::error(tiffReadError(path, damaged + ": the file is shorter than its pixel data"));
    }
  }
  // A picture of many strips or tiles whose first one does not decode is refused before
  // the whole raster is allocated (a few bytes may claim hundreds of megapixels).
  try {
    std::uint32_t rows = h, tileWidth = w;
    if (tiled) {
      TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &rows);
    } else {
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    }
    // Rows per strip default to the largest 32-bit number, meaning one strip for everything.
    rows = std::min(rows, h);
    const std::uint64_t probePixels = std::uint64_t(tileWidth) * rows;
    // When one block covers the whole picture, a trial would need as much memory as the raster and
    // decode everything twice.
    if (probePixels > 0 && probePixels < std::uint64_t(w) * h) {
      std::vector<std::uint32_t> probe(static_cast<std::size_t>(probePixels));
      // The last argument makes libtiff stop at the first error and return 0 instead of carrying
      // on.
      const int ok = tiled ? TIFFReadRGBATileExt(tif, 0, 0, probe.data(), 1)
                           : TIFFReadRGBAStripExt(tif, 0, probe.data(), 1);
      if (ok == 0) {
        return Status::error(tiffReadError(
            path, damaged + (lastTiffError.empty() ? "" : ": " + lastTiffError)));
      }
    }
  } catch (const std::bad_alloc&) {
    return Status::error(tiffReadError(path, "not enough memory"));
  }
  Bitmap32 out;
  try {
    out.setSize(static_cast<int>(w), static_cast<int>(h));
  } catch (const std::bad_alloc&) {
    return Status::error(tiffReadError(path, "not enough memory"));
  }
  // libtiff fills 32-bit words R, G, B, A from the low byte up; convert them in place.
  static_assert(sizeof(Color32) == sizeof(std::uint32_t));
  // Stop at the first damaged strip: a partly grey picture is no picture.
  if (TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<std::uint32_t*>(out.data()),
                                ORIENTATION_TOPLEFT, 1) == 0) {
    return Status::error(tiffReadError(
        path, damaged + (lastTiffError.empty() ? "" : ": " + lastTiffError)));
  }
  Color32* p = out.data();
  for (std::size_t i = 0, n = out.pixelCount(); i < n; ++i) {
    const std::uint32_t v = p[i];
    const unsigned a = TIFFGetA(v);
    unsigned r = TIFFGetR(v), g = TIFFGetG(v), b = TIFFGetB(v);
    // libtiff hands out alpha premultiplied; the raster keeps colours straight.
    if (a != 255 && a != 0) {
      // Adding a / 2 rounds to nearest: r = 64 at a = 128 gives (16320 + 64) / 128 = 128. The cap
      // handles colours above their alpha: 200 at 100 would give 510. Alpha 0 is left out because
      // it would divide by zero.
      r = std::min(255u, (r * 255 + a / 2) / a);
      g = std::min(255u, (g * 255 + a / 2) / a);
      b = std::min(255u, (b * 255 + a / 2) / a);
    }
    p[i] = argb(a, r, g, b);
  }
  return out;
}

Result<Bitmap32> readTiff(const std::string& path) {
  Result<ReadableFile> opened = openRegularFile(path);
  if (!opened) return Status::error(tiffReadError(path, opened.message()));
  // `opened` holds the file until the read has returned.
  return readTiffStream(opened->file.get(), opened->size, path);
}

}  // namespace rw
