/*
 * Turns the bytes of an enhanced or a Windows metafile into a bitmap. The header and the chain of
 * records are checked first, in the calling process; a child process then works out the raster
 * size from the picture's frame, has a library convert the drawing to SVG and rasterises that. The
 * pixels come back through shared memory, and failures come back as a Status. drawEmf and drawWmf
 * read header fields without testing the length, so they depend on the checks that
 * decodeEmfPicture and decodeWmfPicture make before them.
 */
#include "platform/metafile_reader.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "platform/dynamic_library.h"
#include "platform/isolated_call.h"
#include "platform/svg_raster.h"

namespace rw {
namespace {

// An inch is 2540 hundredths of a millimetre and 96 pixels, so a frame 5080 wide makes 192 pixels.
constexpr double kHundredthsMmPerPixel = 2540.0 / 96.0;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmfHeader = 1, kEmfEof = 14;
// emfHeaderView reads fields up to byte 84, which a first record of this size covers.
constexpr std::size_t kEmfHeaderMinimum = 88;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// The placeable part comes in front of the ordinary header, so the records start at byte 40 in a
// placeable file and at byte 18 in a plain one.
constexpr std::size_t kPlaceableSize = 22, kWmfHeaderSize = 18;

std::string failure(const std::string& name, const std::string& why) {
  return "Cannot read picture '" + name + "': " + why;
}

// Little-endian, put together byte by byte, so the fields may lie at any alignment. The casts keep
// the top byte from being shifted into the sign bit of an int.
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int32_t i32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }
std::int16_t i16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }

const std::uint8_t* bytesOf(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// The libraries convert into SVG and have no use elsewhere: loaded with the first metafile.
struct Emf2SvgLibrary {
  int (*convert)(char*, size_t, char**, size_t*, generatorOptions*) = nullptr;
};

const Emf2SvgLibrary& emf2svgLibrary() {
  // A static local is initialised once, even with several threads calling. A failed load is kept
  // as well: `convert` then stays null and drawEmf reports it.
  static const Emf2SvgLibrary library = [] {
    Emf2SvgLibrary bound;
    void* handle = openLibrary("libemf2svg.so.1");
    if (handle == nullptr || !bindSymbol(handle, "emf2svg", bound.convert)) return Emf2SvgLibrary{};
    return bound;
  }();
  return library;
}

struct WmfLibrary {
  wmf_error_t (*api_create)(wmfAPI**, unsigned long, wmfAPI_Options*) = nullptr;
  wmf_error_t (*api_destroy)(wmfAPI*) = nullptr;
  wmf_error_t (*mem_open)(wmfAPI*, unsigned char*, long) = nullptr;
  wmf_error_t (*mem_close)(wmfAPI*) = nullptr;
  wmf_error_t (*scan)(wmfAPI*, unsigned long, wmfD_Rect*) = nullptr;
  wmf_error_t (*display_size)(wmfAPI*, unsigned int*, unsigned int*, double, double) = nullptr;
  wmf_error_t (*play)(wmfAPI*, unsigned long, wmfD_Rect*) = nullptr;
  wmfStream* (*stream_create)(wmfAPI*, FILE*) = nullptr;
  void (*stream_destroy)(wmfAPI*, wmfStream*, char**, unsigned long*) = nullptr;
  void (*svg_function)(wmfAPI*) = nullptr;

  // svg_function is the last symbol bound, and a failure at any earlier one returns an empty
  // WmfLibrary, so this one pointer answers for the whole set.
  bool loaded() const { return svg_function != nullptr; }
};

const WmfLibrary& wmfLibrary() {
  static const WmfLibrary library = [] {
    WmfLibrary bound;
    void* handle = openLibrary("libwmf-0.2.so.7");
    if (handle != nullptr && bindSymbol(handle, "wmf_api_create", bound.api_create) &&
        bindSymbol(handle, "wmf_api_destroy", bound.api_destroy) &&
        bindSymbol(handle, "wmf_mem_open", bound.mem_open) &&
        bindSymbol(handle, "wmf_mem_close", bound.mem_close) &&
        bindSymbol(handle, "wmf_scan", bound.scan) &&
        bindSymbol(handle, "wmf_display_size", bound.display_size) &&
        bindSymbol(handle, "wmf_play", bound.play) &&
        bindSymbol(handle, "wmf_stream_create", bound.stream_create) &&
        bindSymbol(handle, "wmf_stream_destroy", bound.stream_destroy) &&
        bindSymbol(handle, "wmf_svg_function", bound.svg_function)) {
      return bound;
    }
    // A fresh object, so that pointers bound before the failure are not left in a half-filled
    // library.
    return WmfLibrary{};
  }();
  return library;
}

// Every record whole, in order, up to the end record.
Status checkEmfRecords(std::string_view bytes, const std::string& name) {
  const std::uint8_t* p = bytesOf(bytes);
  std::size_t at = 0;
  // `at` never passes the end, because a record's size is checked against the bytes left before it
  // is added; the unsigned subtraction therefore cannot wrap.
  for (std::size_t index = 0; bytes.size() - at >= 8; ++index) {
    const std::uint32_t type = u32(p + at), size = u32(p + at + 4);
    // The size is in bytes and counts the 8 bytes of type and size themselves. A smaller value is
    // refused, which also keeps a size of 0 from holding the loop in place. The first record has
    // to be a header long enough for emfHeaderView.
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at ||
        (index == 0 && (type != kEmfHeader || size < kEmfHeaderMinimum))) {
      return Status::error(
          failure(name, "the metafile's record " + std::to_string(index + 1) + " is damaged"));
    }
    // Tested after the size, so the end record must be whole too. Bytes behind it are not looked
    // at.
    if (type == kEmfEof) return Status::ok();
    at += size;
  }
  return Status::error(failure(name, "the metafile is cut short (it has no end record)"));
}

// `at` is the offset of the first record and must not lie past the end of `bytes`, or the
// subtraction in the loop would wrap; decodeWmfPicture checks this.
Status checkWmfRecords(std::string_view bytes, std::size_t at, const std::string& name) {
  const std::uint8_t* p = bytesOf(bytes);
  for (std::size_t index = 0; bytes.size() - at >= 6; ++index) {
    // Doubled in 64 bits: in 32 bits a size of 0x80000000 words would wrap to 0. The smallest
    // record has 6 bytes, 4 for the size and 2 for the function number.
    const std::uint64_t size = std::uint64_t(u32(p + at)) * 2;  // in 16-bit words
    if (size < 6 || size > bytes.size() - at) {
      return Status::error(
          failure(name, "the metafile's record " + std::to_string(index + 1) + " is damaged"));
    }
    if (u16(p + at + 4) == 0) return Status::ok();  // the end record
    at += static_cast<std::size_t>(size);
  }
  return Status::error(failure(name, "the metafile is cut short (it has no end record)"));
}

// The header fields that place the drawing.
struct EmfHeaderView {
  double bounds[4];                   // device pixels, inclusive
  double frame[4];                    // 0.01 mm
  double deviceWidth, deviceMmWidth;  // the reference device, in pixels and millimetres

  // Device pixels per 96 dpi pixel (taken as square); 1 for a header without a usable
  // device size.
  double devicePixelsPerPixel() const {
    // Without this test a device size of 0 would lead to a division by 0, here or in drawEmf,
    // which divides by the result.
    if (!(deviceWidth > 0 && deviceMmWidth > 0)) return 1;
    // A device of 3840 pixels over 508 mm has 7.56 pixels per millimetre against 3.78 at 96 dpi,
    // so the ratio is 2.
    const double ratio = deviceWidth / deviceMmWidth / (96 / 25.4);
    return ratio > 0.01 && ratio < 100 ? ratio : 1;
  }
};

// Needs at least 84 readable bytes. The rectangles are stored as left, top, right, bottom; of the
// two device sizes only the widths are read.
EmfHeaderView emfHeaderView(const std::uint8_t* p) {
  EmfHeaderView v{};
  for (int i = 0; i < 4; ++i) {
    v.bounds[i] = i32(p + 8 + 4 * i);
    v.frame[i] = i32(p + 24 + 4 * i);
  }
  v.deviceWidth = i32(p + 72);
  v.deviceMmWidth = i32(p + 80);
  return v;
}

// The converters and librsvg trust their input more than a picture reader may (librsvg
// aborts on some values, libemf2svg resets fontconfig's global state), so they run in a
// child process that hands the finished picture back.
constexpr int kDrawingSeconds = 60;

// Runs `draw` in the child and copies its picture out. What the child allocates is not visible to
// the parent, so size and pixels travel through the shared block; an error travels as the Status
// that runIsolated returns.
Result<Bitmap32> drawInChild(const std::string& name,
                             const std::function<Result<Bitmap32>()>& draw) {
  constexpr std::size_t kHeader = 16;  // width and height, then the pixels
  const std::size_t largest = std::size_t(kMaxMetafileSide) * kMaxMetafileSide * sizeof(Color32);
  // Only the pages the child writes take memory.
  SharedMemory shared(kHeader + largest);
  if (!shared.valid()) return Status::error(failure(name, "not enough memory"));
  auto* size = static_cast<std::int32_t*>(shared.data());
  auto* pixels = reinterpret_cast<Color32*>(static_cast<char*>(shared.data()) + kHeader);
  const Status drawn = runIsolated(
      [&]() -> Status {
        Result<Bitmap32> picture = draw();
        if (!picture) return picture.status();
        // The shared block has room for a square of the largest side, so a bigger picture has to
        // be refused before the copy.
        if (picture->width() > kMaxMetafileSide || picture->height() > kMaxMetafileSide) {
          return Status::error(failure(name, "the metafile converter failed"));
        }
        size[0] = picture->width();
        size[1] = picture->height();
        std::memcpy(pixels, picture->data(), picture->pixelCount() * sizeof(Color32));
        return Status::ok();
      },
      kDrawingSeconds, failure(name, "the metafile converter"));
  if (!drawn) return drawn;
  // The size is checked again on this side, since it was written by another process and decides
  // how much is allocated and copied below.
  if (size[0] < 1 || size[1] < 1 || size[0] > kMaxMetafileSide || size[1] > kMaxMetafileSide) {
    return Status::error(failure(name, "the metafile converter failed"));
  }
  Bitmap32 out;
  try {
    out.setSizeUnfilled(size[0], size[1]);
  } catch (const std::bad_alloc&) {
    return Status::error(failure(name, "not enough memory"));
  }
  std::memcpy(out.data(), pixels, out.pixelCount() * sizeof(Color32));
  return out;
}

Result<Bitmap32> drawEmf(std::string_view bytes, const std::string& name);
Result<Bitmap32> drawWmf(std::string_view bytes, bool placeable, const std::string& name);

}  // namespace

// The signature occupies bytes 40 to 43, hence the minimum of 44.
bool looksLikeEmf(const std::uint8_t* m, std::size_t n) {
  return n >= 44 && u32(m) == kEmfHeader && u32(m + 40) == kEmfSignature;
}

// The placeable key is enough by itself. A plain header is recognised by its type (1 or 2), its
// length of 9 words, which is 18 bytes, and its version.
bool looksLikeWmf(const std::uint8_t* m, std::size_t n) {
  if (n >= 4 && u32(m) == kPlaceableKey) return true;
  return n >= 6 && (u16(m) == 1 || u16(m) == 2) && u16(m + 2) == 9 &&
         (u16(m + 4) == 0x100 || u16(m + 4) == 0x300);
}

Result<std::pair<int, int>> metafileRasterSize(double frameWidth, double frameHeight,
                                               const std::string& name) {
  const double w = std::round(frameWidth), h = std::round(frameHeight);
  // Written as a negation so that a NaN is refused too. The sides are already rounded: 0.4 fails,
  // while 0.5 has become 1.
  if (!(w >= 1 && h >= 1)) return Status::error(failure(name, "the metafile's frame has no area"));
  // Refused before the conversion to int below, and kept apart from frames that are merely large,
  // which are scaled down.
  if (w > kAbsurdMetafileSide || h > kAbsurdMetafileSide) {
    return Status::error(failure(
        name, "the metafile's frame of " + std::to_string(std::llround(w)) + " x " +
                  std::to_string(std::llround(h)) + " pixels is too large to be a real picture"));
  }
  // One factor for both sides keeps the proportions: a frame twice the permitted width is halved
  // in height as well. Frames that fit keep a factor of 1. A very thin picture may round to 0 on
  // its short side, which is raised to 1.
  const double scale = std::min(1.0, kMaxMetafileSide / std::max(w, h));
  return std::pair{std::max(1, static_cast<int>(std::lround(w * scale))),
                   std::max(1, static_cast<int>(std::lround(h * scale)))};
}

Result<Bitmap32> decodeEmfPicture(std::string_view bytes, const std::string& name) {
  if (!looksLikeEmf(bytesOf(bytes), bytes.size())) {
    return Status::error(failure(name, "not an enhanced metafile"));
  }
  if (Status s = checkEmfRecords(bytes, name); !s) return s;
  return drawInChild(name, [&] { return drawEmf(bytes, name); });
}

Result<Bitmap32> decodeWmfPicture(std::string_view bytes, const std::string& name) {
  const std::uint8_t* p = bytesOf(bytes);
  if (!looksLikeWmf(p, bytes.size())) return Status::error(failure(name, "not a Windows metafile"));
  // Reading four bytes is fine here, as looksLikeWmf has accepted nothing shorter.
  const bool placeable = u32(p) == kPlaceableKey;
  const std::size_t headerAt = placeable ? kPlaceableSize : 0;
  // The length test has to come first: it keeps p + headerAt inside the data and the subtraction
  // from wrapping. The header behind the placeable part is then tested like a plain one. Bytes 14
  // and 15 hold the units per inch, by which drawWmf divides.
  if (bytes.size() < headerAt + kWmfHeaderSize ||
      !looksLikeWmf(p + headerAt, bytes.size() - headerAt) || (placeable && u16(p + 14) == 0)) {
    return Status::error(failure(name, "the metafile's header is damaged"));
  }
  if (Status s = checkWmfRecords(bytes, headerAt + kWmfHeaderSize, name); !s) return s;
  return drawInChild(name, [&] { return drawWmf(bytes, placeable, name); });
}

namespace {

Result<Bitmap32> drawEmf(std::string_view bytes, const std::string& name) {
  // The frame (0.01 mm) is the picture; a writer that left it empty still filled in the
  // bounds, in pixels of its device. The converter draws in device pixels from the bounds'
  // corner, which the header's device size in pixels and millimetres turns into 96 dpi.
  const std::uint8_t* p = bytesOf(bytes);
  const EmfHeaderView header = emfHeaderView(p);
  double w = (header.frame[2] - header.frame[0]) / kHundredthsMmPerPixel;
  double h = (header.frame[3] - header.frame[1]) / kHundredthsMmPerPixel;
  const double devicePerPixel = header.devicePixelsPerPixel();
  SvgPlacement placement{0, 0, 1 / devicePerPixel};
  if (w >= 1 && h >= 1) {
    // The distance from the frame's corner to the bounds' corner, in 96 dpi pixels. With 2 device
    // pixels per pixel, a bounds left of 200 lies at 100 and a frame left of 1270 at 48, so the
    // drawing starts at x = 52.
    placement.x = header.bounds[0] / devicePerPixel - header.frame[0] / kHundredthsMmPerPixel;
    placement.y = header.bounds[1] / devicePerPixel - header.frame[1] / kHundredthsMmPerPixel;
  } else {
    // The bounds include their last pixel, hence the 1: from 0 to 99 is 100 device pixels. The
    // placement stays at 0, 0, as the bounds are now the picture.
    w = (header.bounds[2] - header.bounds[0] + 1) / devicePerPixel;
    h = (header.bounds[3] - header.bounds[1] + 1) / devicePerPixel;
  }
  Result<std::pair<int, int>> size = metafileRasterSize(w, h, name);
  if (!size) return size.status();
  // A frame drawn smaller than its size (beyond the largest picture) scales the drawing too.
  const double shrink = size->first / std::round(w);
  // The factor uses the same rounding as metafileRasterSize, so it is exactly 1 for a frame that
  // was not reduced. That function has also refused a width that rounds to 0, which rules out a
  // division by 0.
  placement = {placement.x * shrink, placement.y * shrink, placement.scale * shrink};

  const Emf2SvgLibrary& emf2svg = emf2svgLibrary();
  if (emf2svg.convert == nullptr)
    return Status::error(failure(name, "libemf2svg is not installed"));
  std::string input(bytes);  // the library takes its input as writable
  generatorOptions options{};
  options.nameSpace = const_cast<char*>("");
  options.svgDelimiter = true;
  options.emfplus = true;
  char* svg = nullptr;
  std::size_t svgSize = 0;
  const int converted = emf2svg.convert(input.data(), input.size(), &svg, &svgSize, &options);
  // Takes ownership before the result is tested, so the text is freed on the error path too. It
  // lives until rasteriseSvg, which gets a view of it, has returned.
  std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
  if (converted == 0 || svg == nullptr || svgSize == 0) {
    return Status::error(failure(name, "the metafile's drawing could not be read"));
  }
  return rasteriseSvg(std::string_view(svg, svgSize), size->first, size->second, placement, name);
}

Result<Bitmap32> drawWmf(std::string_view bytes, bool placeable, const std::string& name) {
  const std::uint8_t* p = bytesOf(bytes);
  const WmfLibrary& wmf = wmfLibrary();
  if (!wmf.loaded()) return Status::error(failure(name, "libwmf is not installed"));
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf.svg_function;
  // WMF_OPT_FUNCTION makes the library take its output device from options.function, which is the
  // SVG one here.
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  const wmf_error_t created = wmf.api_create(&api, flags, &options);
  auto destroy = [&wmf](wmfAPI* a) {
    if (a != nullptr) wmf.api_destroy(a);
  };
  // Set up before `created` is tested, so an API object left by a failed start is destroyed as
  // well; a null one is skipped.
  std::unique_ptr<wmfAPI, decltype(destroy)> guard(api, destroy);
  if (created != wmf_E_None) return Status::error(failure(name, "libwmf could not start"));

  std::string input(bytes);  // read in place by the library
  wmfD_Rect box{};
  // The scan needs the opened data and is skipped if opening fails. It fills `box` with the
  // drawing's extent, which a plain file keeps for playing and a placeable one replaces below.
  if (wmf.mem_open(api, reinterpret_cast<unsigned char*>(input.data()),
                   static_cast<long>(input.size())) != wmf_E_None ||
      wmf.scan(api, 0, &box) != wmf_E_None) {
    return Status::error(failure(name, "the metafile's drawing could not be read"));
  }
  // A placeable file names its frame in units of `inch` per inch; libwmf plays in points.
  double w = 0, h = 0;
  if (placeable) {
    const int inch = u16(p + 14);  // never 0: refused before the child started
    // The corners are signed and subtracted as doubles, so they cannot overflow. With 1440 units
    // per inch, a frame from 0 to 2880 is 192 pixels wide and its box 144 points. Reversed corners
    // give a negative size, which metafileRasterSize refuses.
    const double left = i16(p + 6), top = i16(p + 8), right = i16(p + 10), bottom = i16(p + 12);
    w = (right - left) * 96.0 / inch;
    h = (bottom - top) * 96.0 / inch;
    box.TL = {static_cast<float>(left * 72.0 / inch), static_cast<float>(top * 72.0 / inch)};
    box.BR = {static_cast<float>(right * 72.0 / inch), static_cast<float>(bottom * 72.0 / inch)};
  } else {
    // A plain file has no frame of its own, so libwmf derives the size from the scan, at 96 dpi in
    // both directions. If the values stay 0, metafileRasterSize reports a frame without area.
    unsigned int dw = 0, dh = 0;
    wmf.display_size(api, &dw, &dh, 96, 96);
    w = dw;
    h = dh;
  }
  Result<std::pair<int, int>> size = metafileRasterSize(w, h, name);
  if (!size) return size.status();

  wmf_svg_t* device = WMF_SVG_GetData(api);
  device->out = wmf.stream_create(api, nullptr);  // into memory
  if (device->out == nullptr) return Status::error(failure(name, "not enough memory"));
  device->Description = const_cast<char*>("");
  // The box, the size and the stream must be in place before play, which writes the SVG from them.
  device->bbox = box;
  device->width = static_cast<unsigned>(size->first);
  device->height = static_cast<unsigned>(size->second);
  // Pictures inside the metafile go into the SVG itself, never into files beside it.
  device->flags |= WMF_SVG_INLINE_IMAGES;
  const wmf_error_t played = wmf.play(api, 0, &box);
  char* svg = nullptr;
  unsigned long svgSize = 0;
  // Closing the stream hands over the finished text. This and mem_close come before `played` is
  // tested, so a failed run is tidied up in the same way.
  wmf.stream_destroy(api, device->out, &svg, &svgSize);
  // Copied into a string of its own, so that rasteriseSvg does not work on the library's buffer. A
  // missing text becomes an empty string, which counts as a failure below.
  const std::string document = svg != nullptr ? std::string(svg, svgSize) : std::string();
  wmf.mem_close(api);
  if (played != wmf_E_None || document.empty()) {
    return Status::error(failure(name, "the metafile's drawing could not be read"));
  }
  // libwmf draws the frame at the size it was given.
  return rasteriseSvg(document, size->first, size->second, SvgPlacement{}, name);
}

}  // namespace

}  // namespace rw
