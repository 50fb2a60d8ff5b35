#include "platform/tiff_io.h"

#include <sys/stat.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/file_io.h"
#include "platform/image_io.h"

namespace rw {
namespace {

// libtiff reports through global handlers; keep the last message for the caller.
thread_local std::string lastTiffError;

void recordError(const char* module, const char* format, va_list args) {
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  lastTiffError = std::string(module != nullptr ? module : "TIFF") + ": " + buffer;
}

void ignoreWarning(const char*, const char*, va_list) {}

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
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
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
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
      TIFFClose(tif);
      return fail(lastTiffError.empty() ? "the disk refused the data" : lastTiffError);
    }
  }
  TIFFClose(tif);
  if (!lastTiffError.empty()) return fail(lastTiffError);
  return out.commit();
}

Result<Bitmap32> readTiff(const std::string& path) {
  installHandlers();
  lastTiffError.clear();
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) {
    return Status::error("Cannot read picture '" + path + "': file is damaged or not a supported format");
  }
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  if (w == 0 || h == 0 || static_cast<std::int64_t>(w) * h > kMaxImagePixels) {
    TIFFClose(tif);
    return Status::error("Cannot read picture '" + path + "': the picture is too large or empty");
  }
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
  if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 0) {
    TIFFClose(tif);
    return Status::error("Cannot read picture '" + path + "': file is damaged or not a supported format");
  }
  TIFFClose(tif);
  Bitmap32 out(static_cast<int>(w), static_cast<int>(h));
  Color32* dst = out.data();
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];  // ABGR as TIFFGet* macros read it
    dst[i] = argb(TIFFGetA(p), TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
  }
  return out;
}

}  // namespace rw
