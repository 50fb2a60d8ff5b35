#include "platform/image_io.h"

#include "platform/file_io.h"
#include "platform/parallel.h"
#include "platform/png_parallel.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

// libjpeg's headers expect <cstdio> first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>  // for the strategy constant only

#include "platform/ico_io.h"
#include "platform/metafile_reader.h"
#include "platform/tiff_io.h"

// The raster's 0xAARRGGBB words are B, G, R, A bytes in memory, which lets the codecs read
// and write rows in place (libpng's BGR order, libjpeg-turbo's JCS_EXT_BGRA).
static_assert(std::endian::native == std::endian::little,
              "image_io assumes a little-endian host for in-place row conversion");

namespace rw {
namespace {

constexpr const char* kDamaged = "file is damaged or not a supported format";

std::string readError(const std::string& path, const std::string& why) {
  return "Cannot read picture '" + path + "': " + why;
}

std::string writeError(const std::string& path, const std::string& why) {
  return "Cannot write picture '" + path + "': " + why;
}

std::string damaged(const std::string& path, const char* format, const char* detail) {
  std::string why = kDamaged;
  if (format) {
    why += " (";
    why += format;
    if (detail && *detail) {
      why += ": ";
      why += detail;
    }
    why += ")";
  }
  return readError(path, why);
}

// Refuses sizes before a single pixel is allocated.
Status checkSize(const std::string& path, std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0)
    return Status::error(
        readError(path, "invalid picture size " + std::to_string(w) + " x " + std::to_string(h)));
  if (w > kMaxImagePixels || h > kMaxImagePixels || w * h > kMaxImagePixels)
    return Status::error(readError(path, "the picture is too large (" + std::to_string(w) + " x " +
                                             std::to_string(h) +
                                             " pixels; at most 400 megapixels are supported)"));
  return Status::ok();
}

// `filled` is for decoders that may leave pixels unwritten (run-length BMP).
Status allocate(const std::string& path, Bitmap32& out, int w, int h, bool filled = false) {
  try {
    if (filled) {
      out.setSize(w, h, 0);
    } else {
      out.setSizeUnfilled(w, h);
    }
  } catch (const std::bad_alloc&) {
    out.release();
    return Status::error(readError(path, "not enough memory for a " + std::to_string(w) + " x " +
                                             std::to_string(h) + " picture"));
  }
  return Status::ok();
}

bool readAt(FILE* f, std::uint64_t offset, void* buffer, std::size_t size) {
  if (offset > static_cast<std::uint64_t>(LONG_MAX)) return false;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(buffer, 1, size, f) == size;
}

// ---------------------------------------------------------------------------------------
// PNG reading. Everything libpng may jump out of lives in a context owned by the caller,
// and the functions that call setjmp hold no C++ objects of their own.

struct PngReadContext {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[256] = {};
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0, passes = 1;

  ~PngReadContext() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void pngReadFailed(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<PngReadContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->error, sizeof ctx->error, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void pngQuietWarning(png_structp, png_const_charp) {}

bool pngReadHeader(PngReadContext& c) {
  if (setjmp(png_jmpbuf(c.png))) return false;
  png_init_io(c.png, c.file);
  png_read_info(c.png, c.info);
  png_get_IHDR(c.png, c.info, &c.width, &c.height, &c.bitDepth, &c.colorType, &c.interlace, nullptr,
               nullptr);
  return true;
}

// Everything becomes 8-bit B, G, R, A in memory.
bool pngSetTransforms(PngReadContext& c) {
  if (setjmp(png_jmpbuf(c.png))) return false;
  if (c.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(c.png);
  if (c.colorType == PNG_COLOR_TYPE_GRAY && c.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(c.png);
  if (png_get_valid(c.png, c.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(c.png);
  if (c.bitDepth == 16) png_set_scale_16(c.png);
  if (c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(c.png);
  if (!(c.colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(c.png, c.info, PNG_INFO_tRNS))
    png_set_filler(c.png, 0xff, PNG_FILLER_AFTER);
  png_set_bgr(c.png);
  c.passes = png_set_interlace_handling(c.png);
  png_read_update_info(c.png, c.info);
  if (png_get_rowbytes(c.png, c.info) != static_cast<std::size_t>(c.width) * 4)
    png_error(c.png, "unexpected row layout");
  return true;
}

bool pngReadPixels(PngReadContext& c, Bitmap32& out) {
  if (setjmp(png_jmpbuf(c.png))) return false;
  const int h = out.height();
  // Interlaced passes refine rows already in the raster, so each pass reads in place.
  for (int pass = 0; pass < c.passes; ++pass)
    for (int y = 0; y < h; ++y)
      png_read_row(c.png, reinterpret_cast<png_bytep>(out.row(y)), nullptr);
  return true;
}

Result<Bitmap32> readPng(FILE* file, std::uint64_t fileSize, const std::string& path) {
  PngReadContext c;
  c.file = file;
  c.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &c, pngReadFailed, pngQuietWarning);
  if (!c.png) return Status::error(readError(path, "not enough memory"));
  c.info = png_create_info_struct(c.png);
  if (!c.info) return Status::error(readError(path, "not enough memory"));
  // Our own size limit applies; libpng's default cap would refuse some legal sizes first.
  png_set_user_limits(c.png, 0x7fffffff, 0x7fffffff);

  if (!pngReadHeader(c)) return Status::error(damaged(path, "PNG", c.error));
  if (Status s = checkSize(path, c.width, c.height); !s) return s;
  // Deflate cannot shrink data by more than about 1032:1, so a tiny file claiming a huge
  // picture is damaged; say so before allocating the raster.
  const int channels = png_get_channels(c.png, c.info);
  const std::uint64_t rawRow =
      (static_cast<std::uint64_t>(c.width) * channels * c.bitDepth + 7) / 8;
  if ((rawRow + 1) * c.height / 1032 > fileSize)
    return Status::error(damaged(path, "PNG", "the file is too short for its picture size"));
  if (!pngSetTransforms(c)) return Status::error(damaged(path, "PNG", c.error));

  Bitmap32 out;
  if (Status s = allocate(path, out, static_cast<int>(c.width), static_cast<int>(c.height)); !s)
    return s;
  if (!pngReadPixels(c, out)) return Status::error(damaged(path, "PNG", c.error));
  return out;
}

// ---------------------------------------------------------------------------------------
// JPEG reading.

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int savedErrno;
};

[[noreturn]] void jpegFailed(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  err->savedErrno = errno;
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// libjpeg treats a file that ends early as a warning and pads the picture with grey; a
// truncated file is damaged here. Other warnings (stray bytes, odd markers) are tolerated.
void jpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpegFailed(cinfo);
  if (level < 0) cinfo->err->num_warnings++;
}

void jpegQuietOutput(j_common_ptr) {}

void initJpegErrors(JpegErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegFailed;
  err.pub.emit_message = jpegMessage;
  err.pub.output_message = jpegQuietOutput;
  err.message[0] = '\0';
  err.savedErrno = 0;
}

// A progressive file may hold any number of scans, each a pass over the whole picture; a
// hostile one with thousands would keep the decoder busy for minutes. Real encoders write
// about ten.
constexpr int kMaxJpegScans = 500;

void jpegLimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor ||
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans)
    return;
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, "more than %d progressive scans", kMaxJpegScans);
  std::longjmp(err->jump, 1);
}

struct JpegReadContext {
  JpegErrorManager err;
  jpeg_progress_mgr progress;
  jpeg_decompress_struct cinfo;
  bool created = false;
  bool cmyk = false;
  bool adobeInverted = false;
  std::vector<JSAMPLE> scratch;  // CMYK rows

  ~JpegReadContext() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// `keepMarkers` keeps the Exif segments, which only the first decoder of a split needs.
bool jpegReadHeader(JpegReadContext& c, FILE* file, bool keepMarkers = true) {
  c.cinfo.err = &c.err.pub;
  if (setjmp(c.err.jump)) return false;
  jpeg_create_decompress(&c.cinfo);
  c.created = true;
  c.progress = {};
  c.progress.progress_monitor = jpegLimitScans;
  c.cinfo.progress = &c.progress;
  jpeg_stdio_src(&c.cinfo, file);
  // Kept for the Exif orientation; each saved marker is at most 64 KB of the file itself.
  if (keepMarkers) jpeg_save_markers(&c.cinfo, JPEG_APP0 + 1, 0xffff);
  jpeg_read_header(&c.cinfo, TRUE);
  c.cmyk = c.cinfo.jpeg_color_space == JCS_CMYK || c.cinfo.jpeg_color_space == JCS_YCCK;
  // Adobe applications store CMYK inverted (0 = full ink) and mark it with their APP14.
  c.adobeInverted = c.cmyk && c.cinfo.saw_Adobe_marker;
  c.cinfo.out_color_space = c.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_calc_output_dimensions(&c.cinfo);
  return true;
}

// Decodes output rows [first, last); the rows above `first` are passed over, which costs
// only their Huffman decoding.
bool jpegReadPixels(JpegReadContext& c, Bitmap32& out, int first, int last) {
  if (setjmp(c.err.jump)) return false;
  jpeg_start_decompress(&c.cinfo);
  if (c.cinfo.output_width != static_cast<JDIMENSION>(out.width()) ||
      c.cinfo.output_height != static_cast<JDIMENSION>(out.height()) ||
      c.cinfo.output_components != 4)
    ERREXIT(&c.cinfo, JERR_BAD_LENGTH);
  if (first > 0 && jpeg_skip_scanlines(&c.cinfo, static_cast<JDIMENSION>(first)) !=
                       static_cast<JDIMENSION>(first))
    ERREXIT(&c.cinfo, JERR_INPUT_EMPTY);
  while (c.cinfo.output_scanline < static_cast<JDIMENSION>(last)) {
    const int y = static_cast<int>(c.cinfo.output_scanline);
    JSAMPROW row = c.cmyk ? c.scratch.data() : reinterpret_cast<JSAMPROW>(out.row(y));
    // The stdio source never suspends, so no progress means the data is unusable.
    if (jpeg_read_scanlines(&c.cinfo, &row, 1) != 1) ERREXIT(&c.cinfo, JERR_INPUT_EMPTY);
    if (!c.cmyk) continue;
    Color32* dst = out.row(y);
    const JSAMPLE* s = c.scratch.data();
    for (int x = 0; x < out.width(); ++x, s += 4) {
      unsigned cy = s[0], m = s[1], ye = s[2], k = s[3];
      if (!c.adobeInverted) {
        cy = 255 - cy;
        m = 255 - m;
        ye = 255 - ye;
        k = 255 - k;
      }
      // Here each value is 255 - ink, so a channel is (255 - ink) * (255 - black) / 255.
      dst[x] = argb(255, (cy * k + 127) / 255, (m * k + 127) / 255, (ye * k + 127) / 255);
    }
  }
  return true;
}

// Huffman coding spends at least one bit on every 8 x 8 block of the first component, so a
// file with fewer bits than that cannot hold the picture its header claims; refusing it
// here spares the memory and time of decoding grey padding. (Arithmetic coding can go
// below a bit per block: those files are only caught when their data ends early.)
bool jpegDataCanHoldPicture(const jpeg_decompress_struct& cinfo, std::uint64_t fileSize) {
  if (cinfo.arith_code) return true;
  const std::uint64_t blocks = static_cast<std::uint64_t>(cinfo.image_width / 8) *
                               static_cast<std::uint64_t>(cinfo.image_height / 8);
  return blocks <= fileSize * 8;
}

// Costs of libjpeg-turbo in nanoseconds per compressed bit, output pixel and 8 x 8 block;
// only their ratios decide where a picture is split.
constexpr double kJpegPerBit = 1.3, kJpegPerPixel = 1.1, kJpegPerBlock = 9.0;

// Large baseline pictures decode on two threads: a second decoder passes over the top part's
// Huffman data and decodes the rest while the first decodes the top. With H the Huffman time
// and P the rest (transforms, upsampling, colour), both take equally long when the top holds
// (H + P) / (H + 2P) of the rows. Returns 0 where a second decoder would save too little for
// its start (3 ms), or where only one thread may run.
int jpegSplitRow(const jpeg_decompress_struct& cinfo, std::uint64_t fileSize) {
  if (parallel::threads() < 2 || cinfo.progressive_mode || cinfo.buffered_image) return 0;
  double blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    blocks += static_cast<double>(cinfo.comp_info[i].width_in_blocks) *
              cinfo.comp_info[i].height_in_blocks;
  }
  const double huffman = kJpegPerBit * 8.0 * static_cast<double>(fileSize);
  const double rest = kJpegPerPixel * static_cast<double>(cinfo.output_width) * cinfo.output_height +
                      kJpegPerBlock * blocks;
  const double topShare = (huffman + rest) / (huffman + 2 * rest);
  if ((huffman + rest) * (1 - topShare) < 3e6) return 0;
  // Whole rows of MCUs, so that neither decoder transforms blocks it then throws away.
  const int band = cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size;
  const int bands = static_cast<int>((cinfo.output_height + band - 1) / band);
  const int row = static_cast<int>(std::lround(topShare * bands)) * band;
  return row < static_cast<int>(cinfo.output_height) ? row : 0;
}

bool jpegMakeScratch(JpegReadContext& c, int width) {
  if (!c.cmyk) return true;
  try {
    c.scratch.resize(static_cast<std::size_t>(width) * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The second decoder reads the file through a stream of its own.
bool jpegStartSecond(JpegReadContext& second, FILE* file) {
  initJpegErrors(second.err);
  return jpegReadHeader(second, file, false);
}

enum class SplitOutcome { Done, Failed, NotSplit };

// Rows from `split` on come from a second decoder, the rest from the first, both at once.
// NotSplit when the second decoder could not be set up (a stream in memory, no memory): the
// caller decodes alone.
SplitOutcome jpegReadSplit(JpegReadContext& c, FILE* file, Bitmap32& out, int split,
                           std::string& failure) {
  const FilePtr again = reopenForReading(file);
  JpegReadContext second;
  if (!again || !jpegStartSecond(second, again.get()) || !jpegMakeScratch(second, out.width()))
    return SplitOutcome::NotSplit;
  bool done[2] = {false, false};
  parallel::forChunks(2, 1, [&](std::size_t part, std::size_t) {
    done[part] = part == 0 ? jpegReadPixels(c, out, 0, split) : jpegReadPixels(second, out, split, out.height());
  });
  if (done[0] && done[1]) return SplitOutcome::Done;
  failure = done[0] ? second.err.message : c.err.message;
  return SplitOutcome::Failed;
}

// `way` null lets the picture's size and data decide how it is decoded.
Result<Bitmap32> readJpeg(FILE* file, std::uint64_t fileSize, const std::string& path,
                          const JpegDecodeWay* way = nullptr) {
  JpegReadContext c;
  initJpegErrors(c.err);
  if (!jpegReadHeader(c, file)) return Status::error(damaged(path, "JPEG", c.err.message));
  if (Status s = checkSize(path, c.cinfo.output_width, c.cinfo.output_height); !s) return s;
  if (!jpegDataCanHoldPicture(c.cinfo, fileSize)) {
    return Status::error(damaged(path, "JPEG", "the file is far too short for the picture it claims"));
  }
  const int w = static_cast<int>(c.cinfo.output_width);
  const int h = static_cast<int>(c.cinfo.output_height);
  Bitmap32 out;
  if (Status s = allocate(path, out, w, h); !s) return s;
  if (!jpegMakeScratch(c, w)) return Status::error(readError(path, "not enough memory"));
  const int split = way == nullptr ? jpegSplitRow(c.cinfo, fileSize) : std::clamp(way->splitRow, 0, h);
  SplitOutcome outcome = SplitOutcome::NotSplit;
  std::string failure;
  if (split > 0 && split < h) outcome = jpegReadSplit(c, file, out, split, failure);
  if (outcome == SplitOutcome::Failed) return Status::error(damaged(path, "JPEG", failure.c_str()));
  if (outcome == SplitOutcome::NotSplit && !jpegReadPixels(c, out, 0, h))
    return Status::error(damaged(path, "JPEG", c.err.message));
  int orientation = 1;
  for (jpeg_saved_marker_ptr m = c.cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    orientation = exifOrientation(m->data, m->data_length);
    if (orientation != 1) break;
  }
  if (!applyExifOrientation(out, orientation))
    return Status::error(readError(path, "not enough memory"));
  return out;
}

// ---------------------------------------------------------------------------------------
// BMP reading and writing.

constexpr int kBmpFileHeader = 14;
constexpr int kBmpInfoHeader = 40;
// writeBmp32 marks its files in the file header's two reserved words, which every other
// reader ignores, so that a raster whose alpha is 0 everywhere still reads back exactly.
constexpr std::uint16_t kExactAlphaMark1 = 0x5752;  // "RW"
constexpr std::uint16_t kExactAlphaMark2 = 0x4132;  // "2A"

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// One colour channel described by a bit mask, scaled to 0..255.
struct MaskChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit MaskChannel(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    const int bits = std::bit_width(m >> shift);
    max = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
  }
  unsigned operator()(std::uint32_t pixel) const {
    if (!mask) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<unsigned>((v * 255 + max / 2) / max);
  }
};

struct BmpInfo {
  std::int64_t width = 0, height = 0;
  bool topDown = false;
  int bpp = 0;
  std::uint32_t compression = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t dataSize = 0;
  std::uint32_t masks[4] = {};
  bool hasMasks = false;
  bool exactAlpha = false;
  std::vector<Color32> palette;
};

enum BmpCompression : std::uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitfields = 3,
  kBiAlphaBitfields = 6
};

// Parses the headers and palette; on failure `why` says what is wrong.
bool parseBmpHeaders(FILE* f, std::uint64_t fileSize, BmpInfo& info, std::string& why) {
  std::uint8_t fh[kBmpFileHeader + 4];
  if (!readAt(f, 0, fh, sizeof fh)) {
    why = "the header is incomplete";
    return false;
  }
  info.dataOffset = le32(fh + 10);
  info.exactAlpha = le16(fh + 6) == kExactAlphaMark1 && le16(fh + 8) == kExactAlphaMark2;
  const std::uint32_t headerSize = le32(fh + 14);
  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    why = "unsupported header size " + std::to_string(headerSize);
    return false;
  }
  std::uint8_t ih[124] = {};
  if (!readAt(f, kBmpFileHeader, ih, headerSize)) {
    why = "the header is incomplete";
    return false;
  }
  std::uint64_t paletteOffset = kBmpFileHeader + headerSize;
  int paletteEntrySize = 4;
  std::uint32_t colorsUsed = 0;
  if (core) {
    info.width = le16(ih + 4);
    info.height = le16(ih + 6);
    info.bpp = le16(ih + 10);
    paletteEntrySize = 3;
  } else {
    info.width = static_cast<std::int32_t>(le32(ih + 4));
    const std::int32_t h = static_cast<std::int32_t>(le32(ih + 8));
    info.topDown = h < 0;
    info.height = info.topDown ? -static_cast<std::int64_t>(h) : h;
    info.bpp = le16(ih + 14);
    info.compression = le32(ih + 16);
    info.dataSize = le32(ih + 20);
    colorsUsed = le32(ih + 32);
    if (info.compression == kBiBitfields || info.compression == kBiAlphaBitfields) {
      info.hasMasks = true;
      const int count = info.compression == kBiAlphaBitfields ? 4 : 3;
      if (headerSize >= 52) {
        for (int i = 0; i < 4 && 40 + 4 * i + 4 <= static_cast<int>(headerSize); ++i)
          info.masks[i] = le32(ih + 40 + 4 * i);
        if (info.compression == kBiBitfields && headerSize < 56) info.masks[3] = 0;
      } else {
        std::uint8_t m[16];
        if (!readAt(f, paletteOffset, m, 4 * count)) {
          why = "the colour masks are missing";
          return false;
        }
        for (int i = 0; i < count; ++i) info.masks[i] = le32(m + 4 * i);
        paletteOffset += 4 * count;
      }
    }
  }

  const int bpp = info.bpp;
  const std::uint32_t comp = info.compression;
  const bool known =
      (comp == kBiRgb &&
       (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) ||
      (comp == kBiRle8 && bpp == 8) || (comp == kBiRle4 && bpp == 4) ||
      ((comp == kBiBitfields || comp == kBiAlphaBitfields) && (bpp == 16 || bpp == 32));
  if (!known) {
    why = "unsupported kind (" + std::to_string(bpp) + " bits per pixel, compression " +
          std::to_string(comp) + ")";
    return false;
  }
  if (info.hasMasks && !(info.masks[0] | info.masks[1] | info.masks[2])) {
    why = "the colour masks are empty";
    return false;
  }
  if (info.dataOffset >= fileSize || info.dataOffset < paletteOffset) {
    why = "the pixel data offset is invalid";
    return false;
  }

  if (bpp <= 8) {
    std::uint32_t count = 1u << bpp;
    if (colorsUsed > 0 && colorsUsed < count) count = colorsUsed;
    // Entries that the file does not hold stay black; indices beyond the palette too.
    const std::uint64_t available = (info.dataOffset - paletteOffset) / paletteEntrySize;
    const std::uint32_t stored =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(stored) * paletteEntrySize);
    if (stored && !readAt(f, paletteOffset, raw.data(), raw.size())) {
      why = "the palette is incomplete";
      return false;
    }
    info.palette.assign(std::size_t(1) << bpp, argb(255, 0, 0, 0));
    for (std::uint32_t i = 0; i < stored; ++i) {
      const std::uint8_t* e = raw.data() + i * paletteEntrySize;
      info.palette[i] = argb(255, e[2], e[1], e[0]);
    }
  }
  return true;
}

// Palette indices of an RLE picture, one byte per pixel in file row order.
bool decodeBmpRle(FILE* f, std::uint64_t fileSize, const BmpInfo& info,
                  std::vector<std::uint8_t>& indices) {
  std::uint64_t size = fileSize - info.dataOffset;
  if (info.dataSize > 0 && info.dataSize < size) size = info.dataSize;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  if (!readAt(f, info.dataOffset, data.data(), data.size())) return false;
  const std::size_t w = static_cast<std::size_t>(info.width);
  const std::size_t h = static_cast<std::size_t>(info.height);
  indices.assign(w * h, 0);
  const bool rle4 = info.compression == kBiRle4;
  std::size_t x = 0, y = 0, i = 0;
  auto put = [&](std::uint8_t index) {
    if (x < w && y < h) indices[y * w + x] = index;
    ++x;
  };
  while (y < h) {
    if (i + 2 > data.size()) return false;
    const unsigned count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      for (unsigned k = 0; k < count; ++k)
        put(rle4 ? static_cast<std::uint8_t>((k & 1) ? value & 15 : value >> 4)
                 : static_cast<std::uint8_t>(value));
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (i + 2 > data.size()) return false;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {
      const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
      if (i + bytes > data.size()) return false;
      for (unsigned k = 0; k < value; ++k)
        put(rle4 ? static_cast<std::uint8_t>((k & 1) ? data[i + k / 2] & 15 : data[i + k / 2] >> 4)
                 : data[i + k]);
      i += bytes + (bytes & 1);
    }
  }
  return true;
}

// Two bytes of RLE paint at most 255 pixels. Skip codes and an early end can cover more,
// so only data far shorter than that (by a factor of eight) marks a file that merely claims
// a huge picture.
bool rleDataCanHoldPicture(const BmpInfo& info, std::uint64_t fileSize) {
  std::uint64_t size = fileSize > info.dataOffset ? fileSize - info.dataOffset : 0;
  if (info.dataSize > 0 && info.dataSize < size) size = info.dataSize;
  const std::uint64_t pixels = static_cast<std::uint64_t>(info.width) * info.height;
  return pixels <= size / 2 * 255 * 8;
}

Result<Bitmap32> readBmp(FILE* f, std::uint64_t fileSize, const std::string& path) {
  BmpInfo info;
  std::string why;
  if (!parseBmpHeaders(f, fileSize, info, why))
    return Status::error(damaged(path, "BMP", why.c_str()));
  if (Status s = checkSize(path, info.width, info.height); !s) return s;
  const int w = static_cast<int>(info.width);
  const int h = static_cast<int>(info.height);
  const int bpp = info.bpp;
  const bool rle = info.compression == kBiRle8 || info.compression == kBiRle4;
  const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bpp + 31) / 32) * 4;
  if (rle && !rleDataCanHoldPicture(info, fileSize)) {
    return Status::error(damaged(path, "BMP", "the compressed data is far too short for the picture"));
  }
  if (!rle) {
    // The last row may lack its padding; anything shorter is a truncated file.
    const std::uint64_t needed = stride * (h - 1) + (static_cast<std::uint64_t>(w) * bpp + 7) / 8;
    if (info.dataOffset + needed > fileSize)
      return Status::error(damaged(path, "BMP", "the file is shorter than its pixel data"));
  }

  Bitmap32 out;
  if (Status s = allocate(path, out, w, h, true); !s) return s;
  auto rowOf = [&](int fileRow) { return out.row(info.topDown ? fileRow : h - 1 - fileRow); };

  if (rle) {
    std::vector<std::uint8_t> indices;
    try {
      if (!decodeBmpRle(f, fileSize, info, indices))
        return Status::error(damaged(path, "BMP", "the compressed pixel data ends early"));
    } catch (const std::bad_alloc&) {
      return Status::error(readError(path, "not enough memory"));
    }
    for (int r = 0; r < h; ++r) {
      Color32* dst = rowOf(r);
      const std::uint8_t* src = indices.data() + static_cast<std::size_t>(r) * w;
      for (int x = 0; x < w; ++x) dst[x] = info.palette[src[x]];
    }
    return out;
  }

  std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
  if (std::fseek(f, static_cast<long>(info.dataOffset), SEEK_SET) != 0)
    return Status::error(damaged(path, "BMP", "cannot reach the pixel data"));
  const bool plain32 = bpp == 32 && !info.hasMasks;
  std::uint32_t masks[4] = {info.masks[0], info.masks[1], info.masks[2], info.masks[3]};
  if (bpp == 16 && !info.hasMasks) {
    masks[0] = 0x7c00;
    masks[1] = 0x03e0;
    masks[2] = 0x001f;
  }
  const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  const bool alphaFromFile = plain32 || (info.hasMasks && masks[3] != 0);
  std::uint32_t alphaSeen = 0;

  for (int r = 0; r < h; ++r) {
    const std::size_t got = std::fread(row.data(), 1, row.size(), f);
    if (got < row.size()) {
      if (r < h - 1 || got < (static_cast<std::size_t>(w) * bpp + 7) / 8)
        return Status::error(damaged(path, "BMP", "the file is shorter than its pixel data"));
    }
    Color32* dst = rowOf(r);
    const std::uint8_t* s = row.data();
    switch (bpp) {
      case 1:
        for (int x = 0; x < w; ++x) dst[x] = info.palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        for (int x = 0; x < w; ++x) dst[x] = info.palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
      case 8:
        for (int x = 0; x < w; ++x) dst[x] = info.palette[s[x]];
        break;
      case 24:
        for (int x = 0; x < w; ++x, s += 3) dst[x] = argb(255, s[2], s[1], s[0]);
        break;
      case 32:
        if (plain32) {
          std::memcpy(dst, s, static_cast<std::size_t>(w) * 4);
          for (int x = 0; x < w; ++x) alphaSeen |= dst[x];
          break;
        }
        for (int x = 0; x < w; ++x, s += 4) {
          const std::uint32_t p = le32(s);
          const unsigned a = alphaFromFile ? alpha(p) : 255;
          alphaSeen |= Color32(a) << 24;
          dst[x] = argb(a, red(p), green(p), blue(p));
        }
        break;
      case 16:
        for (int x = 0; x < w; ++x, s += 2) {
          const std::uint32_t p = le16(s);
          const unsigned a = alphaFromFile ? alpha(p) : 255;
          alphaSeen |= Color32(a) << 24;
          dst[x] = argb(a, red(p), green(p), blue(p));
        }
        break;
    }
  }
  // Many writers leave the alpha bytes of a 32-bit BMP at 0; such a picture is opaque.
  if (alphaFromFile && !info.exactAlpha && (alphaSeen >> 24) == 0) {
    Color32* p = out.data();
    for (std::size_t i = 0, n = out.pixelCount(); i < n; ++i) p[i] |= 0xff000000u;
  }
  return out;
}


Status checkWritable(const Bitmap32& bitmap, const std::string& path) {
  if (bitmap.empty()) return Status::error(writeError(path, "the picture is empty"));
  return Status::ok();
}

// --- PNG writing

struct PngWriteContext {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[256] = {};
  int savedErrno = 0;

  ~PngWriteContext() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

void pngWriteFailed(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<PngWriteContext*>(png_get_error_ptr(png));
  ctx->savedErrno = errno;
  std::snprintf(ctx->error, sizeof ctx->error, "%s", message ? message : "");
  png_longjmp(png, 1);
}

bool pngWriteAll(PngWriteContext& c, const Bitmap32& bitmap, int dpi, int level, bool opaque) {
  if (setjmp(png_jmpbuf(c.png))) return false;
  png_init_io(c.png, c.file);
  png_set_IHDR(c.png, c.info, static_cast<png_uint_32>(bitmap.width()),
               static_cast<png_uint_32>(bitmap.height()), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dpi > 0) {
    const auto perMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
    png_set_pHYs(c.png, c.info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  // The Up filter with zlib's run-length strategy is about as fast as storing and, on photos,
  // smooth upscales and flat art alike, smaller than level 1; higher levels trade time for
  // size, and from 6 on libpng picks the best filter per row.
  if (level == 1) {
    png_set_compression_strategy(c.png, Z_RLE);
    png_set_filter(c.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  } else {
    png_set_filter(c.png, PNG_FILTER_TYPE_BASE,
                   level == 0  ? PNG_FILTER_NONE
                   : level < 6 ? PNG_FILTER_UP
                               : PNG_ALL_FILTERS);
  }
  png_set_compression_level(c.png, level);
  png_set_compression_buffer_size(c.png, 1 << 18);
  png_write_info(c.png, c.info);
  png_set_bgr(c.png);
  if (opaque) png_set_filler(c.png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < bitmap.height(); ++y)
    png_write_row(c.png, reinterpret_cast<png_const_bytep>(bitmap.row(y)));
  png_write_end(c.png, c.info);
  return true;
}

bool allOpaque(const Bitmap32& bitmap) {
  const Color32* p = bitmap.data();
  Color32 all = 0xff000000u;
  for (std::size_t i = 0, n = bitmap.pixelCount(); i < n; ++i) all &= p[i];
  return all == 0xff000000u;
}

// --- JPEG writing

struct JpegWriteContext {
  JpegErrorManager err;
  jpeg_compress_struct cinfo;
  bool created = false;

  ~JpegWriteContext() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

bool jpegWriteAll(JpegWriteContext& c, FILE* file, const Bitmap32& bitmap, int quality, int dpi) {
  c.cinfo.err = &c.err.pub;
  if (setjmp(c.err.jump)) return false;
  jpeg_create_compress(&c.cinfo);
  c.created = true;
  jpeg_stdio_dest(&c.cinfo, file);
  c.cinfo.image_width = static_cast<JDIMENSION>(bitmap.width());
  c.cinfo.image_height = static_cast<JDIMENSION>(bitmap.height());
  c.cinfo.input_components = 4;
  c.cinfo.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  // Fine coloured detail (small glyphs) suffers from halved chroma; at high quality keep
  // full colour resolution, as common encoders do from quality 90 on.
  if (quality >= 90) {
    c.cinfo.comp_info[0].h_samp_factor = 1;
    c.cinfo.comp_info[0].v_samp_factor = 1;
  }
  c.cinfo.write_JFIF_header = TRUE;
  c.cinfo.density_unit = dpi > 0 ? 1 : 0;
  const UINT16 density = static_cast<UINT16>(dpi > 0 ? std::min(dpi, 65535) : 1);
  c.cinfo.X_density = density;
  c.cinfo.Y_density = density;
  jpeg_start_compress(&c.cinfo, TRUE);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    // libjpeg reads the rows without changing them.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        const_cast<Color32*>(bitmap.row(static_cast<int>(c.cinfo.next_scanline))));
    jpeg_write_scanlines(&c.cinfo, &row, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

// --- BMP writing

Status writeBmp(const Bitmap32& bitmap, const std::string& path, int dpi, int bpp) {
  if (Status s = checkWritable(bitmap, path); !s) return s;
  const int w = bitmap.width(), h = bitmap.height();
  const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bpp + 31) / 32) * 4;
  const std::uint64_t dataSize = stride * static_cast<std::uint64_t>(h);
  const std::uint64_t fileSize = kBmpFileHeader + kBmpInfoHeader + dataSize;
  if (fileSize > 0xffffffffu)
    return Status::error(writeError(path, "the picture is too large for a BMP file"));

  std::uint8_t header[kBmpFileHeader + kBmpInfoHeader] = {};
  header[0] = 'B';
  header[1] = 'M';
  put32(header + 2, static_cast<std::uint32_t>(fileSize));
  if (bpp == 32) {
    put16(header + 6, kExactAlphaMark1);
    put16(header + 8, kExactAlphaMark2);
  }
  put32(header + 10, kBmpFileHeader + kBmpInfoHeader);
  std::uint8_t* ih = header + kBmpFileHeader;
  put32(ih, kBmpInfoHeader);
  put32(ih + 4, static_cast<std::uint32_t>(w));
  put32(ih + 8, static_cast<std::uint32_t>(h));
  put16(ih + 12, 1);
  put16(ih + 14, static_cast<std::uint32_t>(bpp));
  put32(ih + 16, kBiRgb);
  put32(ih + 20, static_cast<std::uint32_t>(dataSize));
  const std::uint32_t perMetre =
      dpi > 0 ? static_cast<std::uint32_t>(std::lround(dpi / 0.0254)) : 0;
  put32(ih + 24, perMetre);
  put32(ih + 28, perMetre);

  AtomicFileWriter out(path, "picture");
  if (Status s = out.open(); !s) return s;
  FILE* f = out.file();
  if (std::fwrite(header, 1, sizeof header, f) != sizeof header)
    return out.fail("", errno ? errno : EIO);
  std::vector<std::uint8_t> row(bpp == 24 ? static_cast<std::size_t>(stride) : 0, 0);
  for (int y = h - 1; y >= 0; --y) {
    const Color32* src = bitmap.row(y);
    std::size_t written;
    if (bpp == 32) {
      written = std::fwrite(src, 4, static_cast<std::size_t>(w), f) * 4;
    } else {
      std::uint8_t* d = row.data();
      for (int x = 0; x < w; ++x, d += 3) {
        d[0] = blueOf(src[x]);
        d[1] = greenOf(src[x]);
        d[2] = redOf(src[x]);
      }
      written = std::fwrite(row.data(), 1, row.size(), f);
    }
    if (written != stride) return out.fail("", errno ? errno : EIO);
  }
  return out.commit();
}

// ---------------------------------------------------------------------------------------
// Exif orientation.

// A small bounded reader over the TIFF structure inside an Exif segment.
struct ExifReader {
  const std::uint8_t* p;
  std::size_t size;
  bool bigEndian;
  bool u16(std::size_t at, std::uint32_t& v) const {
    if (at > size || size - at < 2) return false;
    v = bigEndian ? (std::uint32_t(p[at]) << 8 | p[at + 1]) : (p[at] | std::uint32_t(p[at + 1]) << 8);
    return true;
  }
  bool u32(std::size_t at, std::uint32_t& v) const {
    std::uint32_t a = 0, b = 0;
    if (!u16(at, a) || !u16(at + 2, b)) return false;
    v = bigEndian ? (a << 16 | b) : (b << 16 | a);
    return true;
  }
};

// Metafiles are converted whole; even with pictures inside, real ones stay far below this.
constexpr std::uint64_t kMaxMetafileBytes = 256u << 20;

Result<Bitmap32> readMetafile(FILE* file, std::uint64_t fileSize, const std::string& path,
                              Result<Bitmap32> (*decode)(std::string_view, const std::string&)) {
  if (fileSize > kMaxMetafileBytes) {
    return Status::error(readError(path, "the metafile is too large"));
  }
  std::string bytes(static_cast<std::size_t>(fileSize), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    return Status::error(readError(path, std::strerror(errno ? errno : EIO)));
  }
  return decode(bytes, path);
}

Result<Bitmap32> decodeStream(FILE* file, std::uint64_t fileSize, const std::string& path,
                              std::string* warning = nullptr) {
  std::uint8_t magic[44] = {};
  const std::size_t got = std::fread(magic, 1, sizeof magic, file);
  std::rewind(file);
  try {
    switch (detectImageFormat(magic, got)) {
      case ImageFormat::Png: return readPng(file, fileSize, path);
      case ImageFormat::Jpeg: return readJpeg(file, fileSize, path);
      case ImageFormat::Bmp: return readBmp(file, fileSize, path);
      case ImageFormat::Ico: return readIcoStream(file, fileSize, path, warning);
      case ImageFormat::Tiff: return readTiffStream(file, fileSize, path);
      case ImageFormat::Emf: return readMetafile(file, fileSize, path, &decodeEmfPicture);
      case ImageFormat::Wmf: return readMetafile(file, fileSize, path, &decodeWmfPicture);
      case ImageFormat::Unknown: break;
    }
  } catch (const std::bad_alloc&) {
    return Status::error(readError(path, "not enough memory"));
  }
  return Status::error(readError(path, kDamaged));
}

}  // namespace

ImageFormat detectImageFormat(const std::uint8_t* m, std::size_t n) {
  if (n >= 8 && png_sig_cmp(const_cast<png_bytep>(m), 0, 8) == 0) return ImageFormat::Png;
  if (n >= 3 && m[0] == 0xff && m[1] == 0xd8 && m[2] == 0xff) return ImageFormat::Jpeg;
  if (n >= 2 && m[0] == 'B' && m[1] == 'M') return ImageFormat::Bmp;
  // Icons (type 1) and cursors (type 2), with at least one entry.
  if (n >= 6 && m[0] == 0 && m[1] == 0 && (m[2] == 1 || m[2] == 2) && m[3] == 0 &&
      (m[4] | m[5]) != 0)
    return ImageFormat::Ico;
  // Classic and big TIFF, either byte order.
  if (n >= 4 && ((m[0] == 'I' && m[1] == 'I' && (m[2] == 42 || m[2] == 43) && m[3] == 0) ||
                 (m[0] == 'M' && m[1] == 'M' && m[2] == 0 && (m[3] == 42 || m[3] == 43))))
    return ImageFormat::Tiff;
  if (looksLikeEmf(m, n)) return ImageFormat::Emf;
  if (looksLikeWmf(m, n)) return ImageFormat::Wmf;
  return ImageFormat::Unknown;
}

int exifOrientation(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 6;  // "Exif\0\0"
  if (data == nullptr || size < kHeader + 8 || std::memcmp(data, "Exif\0\0", kHeader) != 0)
    return 1;
  ExifReader r{data + kHeader, size - kHeader, false};
  if (r.p[0] == 'M' && r.p[1] == 'M') {
    r.bigEndian = true;
  } else if (!(r.p[0] == 'I' && r.p[1] == 'I')) {
    return 1;
  }
  std::uint32_t magic = 0, ifd = 0, count = 0;
  if (!r.u16(2, magic) || magic != 42 || !r.u32(4, ifd) || !r.u16(ifd, count)) return 1;
  // The entry count is bounded by the segment itself (12 bytes each).
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(ifd) + 2 + 12 * static_cast<std::size_t>(i);
    std::uint32_t tag = 0, type = 0, n = 0, value = 0;
    if (!r.u16(at, tag) || !r.u16(at + 2, type) || !r.u32(at + 4, n) || !r.u16(at + 8, value))
      return 1;
    if (tag != 0x0112) continue;
    if (type != 3 || n != 1 || value < 1 || value > 8) return 1;
    return static_cast<int>(value);
  }
  return 1;
}

bool applyExifOrientation(Bitmap32& raster, int orientation) {
  const int w = raster.width(), h = raster.height();
  if (orientation < 2 || orientation > 8 || raster.empty()) return true;
  if (orientation <= 4) {
    // Mirrors and the half turn keep the size and work in place.
    if (orientation != 4) {
      for (int y = 0; y < h; ++y) std::reverse(raster.row(y), raster.row(y) + w);
    }
    if (orientation != 2) {
      for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(raster.row(y), raster.row(y) + w, raster.row(h - 1 - y));
    }
    return true;
  }
  Bitmap32 out;
  try {
    out.setSize(h, w);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Output pixel (x, y) of the h x w result comes from stored pixel (sx, sy).
  for (int y = 0; y < w; ++y) {
    Color32* dst = out.row(y);
    for (int x = 0; x < h; ++x) {
      int sx = 0, sy = 0;
      switch (orientation) {
        case 5: sx = y; sy = x; break;                   // transpose
        case 6: sx = y; sy = h - 1 - x; break;           // quarter turn clockwise
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;   // transverse
        default: sx = w - 1 - y; sy = x; break;          // 8: quarter turn anticlockwise
      }
      dst[x] = raster.pixel(sx, sy);
    }
  }
  raster = std::move(out);
  return true;
}

Result<Bitmap32> readImageMemory(const void* data, std::size_t size, const std::string& name) {
  if (size == 0 || data == nullptr) return Status::error(readError(name, kDamaged));
  // fmemopen gives the decoders the same stream they read files through; it never writes.
  FilePtr file(fmemopen(const_cast<void*>(data), size, "rb"));
  if (!file) return Status::error(readError(name, std::strerror(errno)));
  return decodeStream(file.get(), size, name);
}

Result<Bitmap32> readImageFile(const std::string& path, std::string* warning) {
  Result<ReadableFile> opened = openRegularFile(path);
  if (!opened) return Status::error(readError(path, opened.message()));
  return decodeStream(opened->file.get(), opened->size, path, warning);
}

Result<Bitmap32> readJpegFileWay(const std::string& path, const JpegDecodeWay& way) {
  Result<ReadableFile> opened = openRegularFile(path);
  if (!opened) return Status::error(readError(path, opened.message()));
  return readJpeg(opened->file.get(), opened->size, path, &way);
}

Status writePng(const Bitmap32& bitmap, const std::string& path, int dpi, int compressionLevel,
                bool keepAlpha) {
  if (Status s = checkWritable(bitmap, path); !s) return s;
  const bool opaque = !keepAlpha || allOpaque(bitmap);
  AtomicFileWriter out(path, "picture");
  if (Status s = out.open(); !s) return s;
  // Large results at the fast level are compressed by our own deflate, in bands on every
  // core; the bytes follow the same filter and strategy as libpng's path below, which the
  // plain path takes instead.
  constexpr std::int64_t kParallelFromPixels = 1'000'000;
  if (compressionLevel == kFastPngCompression && !parallel::plain() &&
      static_cast<std::int64_t>(bitmap.width()) * bitmap.height() >= kParallelFromPixels) {
    if (!writePngParallel(bitmap, out.file(), dpi, !opaque)) return out.fail("", errno ? errno : EIO);
    return out.commit();
  }
  PngWriteContext c;
  c.file = out.file();
  c.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c, pngWriteFailed, pngQuietWarning);
  if (!c.png) return out.fail("not enough memory");
  c.info = png_create_info_struct(c.png);
  if (!c.info) return out.fail("not enough memory");
  if (!pngWriteAll(c, bitmap, dpi, std::clamp(compressionLevel, 0, 9), opaque))
    return std::ferror(out.file()) && c.savedErrno ? out.fail("", c.savedErrno) : out.fail(c.error);
  return out.commit();
}

Status writeJpeg(const Bitmap32& bitmap, const std::string& path, int quality, int dpi) {
  if (Status s = checkWritable(bitmap, path); !s) return s;
  AtomicFileWriter out(path, "picture");
  if (Status s = out.open(); !s) return s;
  JpegWriteContext c;
  initJpegErrors(c.err);
  if (!jpegWriteAll(c, out.file(), bitmap, std::clamp(quality, 1, 100), dpi))
    return std::ferror(out.file()) && c.err.savedErrno ? out.fail("", c.err.savedErrno)
                                                       : out.fail(c.err.message);
  return out.commit();
}

Status writeBmp32(const Bitmap32& bitmap, const std::string& path, int dpi) {
  return writeBmp(bitmap, path, dpi, 32);
}

Status writeBmp24(const Bitmap32& bitmap, const std::string& path, int dpi) {
  return writeBmp(bitmap, path, dpi, 24);
}

}  // namespace rw
