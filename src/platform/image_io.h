// Picture files: reading PNG, JPEG, BMP, ICO, TIFF, EMF and WMF into a Bitmap32, and writing
// PNG, JPEG and BMP.
// Readers recognise the format from the file's content, never from its name. Writers go
// through a temporary file beside the target that replaces it only when complete, so a
// failed write never leaves a half-written file or damages an existing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// Pictures larger than this (width x height) are refused before any pixel memory is taken.
inline constexpr std::int64_t kMaxImagePixels = 400'000'000;

// Default PNG compression: large results must save quickly. Level 1 is zlib's run-length
// mode over the Up filter, which is fast and, on photos and flat art alike, smaller
// than deflate level 1; 2..9 are zlib's levels (all filters tried from 6 on); 0 stores.
inline constexpr int kFastPngCompression = 1;

// Decodes PNG (every colour type and depth, interlaced or not, with or without
// transparency), JPEG (grey, colour, CMYK; turned upright by its Exif orientation), BMP
// (1/4/8-bit palette, plain or RLE; 16, 24 and 32 bits; bottom-up or top-down), ICO and CUR
// (the largest entry, PNG or BMP), TIFF (first page) and the Windows metafiles EMF and WMF
// (drawn on white at their frame's size, see metafile_reader.h). Pictures without alpha come back
// opaque. A 32-bit BMP keeps its alpha bytes unless all of them are 0, which marks a writer
// that did not fill them; files written by writeBmp32 always keep their alpha exactly.
// A damaged file that could still be read (an icon with cut entries) puts what was passed
// over into `warning`, when given.
Result<Bitmap32> readImageFile(const std::string& path, std::string* warning = nullptr);

// Large baseline JPEGs are decoded by two decoders at once, the second from a row part-way
// down; the pixels are the same as from one decoder. This reads a JPEG split at a given row
// instead (0 or the height: one decoder), to compare.
struct JpegDecodeWay {
  int splitRow = 0;
};
Result<Bitmap32> readJpegFileWay(const std::string& path, const JpegDecodeWay& way);

// The same decoders over bytes in memory; `name` only labels the messages.
Result<Bitmap32> readImageMemory(const void* data, std::size_t size, const std::string& name);

enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Ico, Tiff, Emf, Wmf };
// The format the first bytes announce (44 are needed to tell all of them apart; 8 for all
// but EMF).
ImageFormat detectImageFormat(const std::uint8_t* magic, std::size_t size);

// The Exif orientation (1..8) in a JPEG APP1 segment's payload (starting "Exif\0\0"); 1 when
// the segment holds none or is damaged.
int exifOrientation(const std::uint8_t* data, std::size_t size);
// Turns a raster stored in Exif orientation `orientation` upright. Returns false (raster
// unchanged) only when memory runs out.
bool applyExifOrientation(Bitmap32& raster, int orientation);

// 8-bit RGBA (RGB when every pixel is opaque, which reads back the same) with a pHYs
// chunk for `dpi` (none when dpi <= 0). compressionLevel is 0..9 as described above.
// keepAlpha false writes the colour channels only, as picture exports do.
Status writePng(const Bitmap32& bitmap, const std::string& path, int dpi = 300,
                int compressionLevel = kFastPngCompression, bool keepAlpha = true);

// Baseline JPEG; alpha is dropped. The JFIF header carries `dpi` dots per inch.
Status writeJpeg(const Bitmap32& bitmap, const std::string& path, int quality = 95, int dpi = 300);

// 32-bit BMP (BITMAPINFOHEADER, bottom-up, BGRA) holding every alpha byte as it is in the
// raster; readImageFile gives back exactly the same raster.
Status writeBmp32(const Bitmap32& bitmap, const std::string& path, int dpi = 300);

// 24-bit BMP (BITMAPINFOHEADER, bottom-up), the usual picture export; alpha is dropped.
Status writeBmp24(const Bitmap32& bitmap, const std::string& path, int dpi = 300);

}  // namespace rw
