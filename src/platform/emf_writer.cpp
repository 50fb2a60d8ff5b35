/*
 * Streams an enhanced metafile as little-endian records, each led by its type and size, and parses
 * such a file back into lists of texts and fills. Each writing call builds a body in Bytes and
 * passes it to record(), which adds the head and keeps the running totals. The constructor writes
 * a header with empty totals and finish() overwrites it in place, so the metafile has to start at
 * the beginning of a seekable stream. Write failures are held back until finish() returns them.
 * readEmf() checks ranges through Reader, tracks the selected objects and text state, and copies
 * that state into each item it returns.
 */
#include "platform/emf_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

#include "platform/utf.h"

namespace rw {
namespace {

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kVersion = 0x00010000;
// The 8-byte record head plus the 100 bytes headerBody() writes before the description, so the
// description starts right here; adding a header field means raising this.
constexpr std::size_t kHeaderFixedSize = 108;  // with both header extensions
constexpr std::size_t kLogFontPanoseSize = 320;
constexpr std::size_t kLogFontSize = 92;
constexpr std::size_t kFaceNameUnits = 32;
// A 96 dpi reference device whose size in millimetres is exact: 1920 x 1440 pixels are
// 20 x 15 inches.
constexpr std::int32_t kDeviceWidth = 1920;
constexpr std::int32_t kDeviceHeight = 1440;
constexpr std::int32_t kDeviceWidthMm = 508;
constexpr std::int32_t kDeviceHeightMm = 381;
constexpr double kHundredthsMmPerPixel = 2540.0 / kEmfDevicePixelsPerInch;

// A growing record body, low byte first whatever the host's byte order. Positions in it are 8 less
// than the format's record offsets, because record() puts the head in front.
class Bytes {
 public:
  void u16(std::uint16_t v) {
    data_.push_back(static_cast<std::uint8_t>(v));
    data_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    u32(bits);
  }
  void u8(std::uint8_t v) { data_.push_back(v); }
  void rect(const EmfRect& r) {
    i32(r.left);
    i32(r.top);
    i32(r.right);
    i32(r.bottom);
  }
  void zeros(std::size_t n) { data_.insert(data_.end(), n, 0); }
  void pad4() { zeros((4 - data_.size() % 4) % 4); }
  std::size_t size() const { return data_.size(); }
  const std::vector<std::uint8_t>& data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

// Code points that UTF-16 cannot hold become one U+FFFD unit; those from 0x10000 up become a
// surrogate pair: 0x1F600 leaves 0xF600, giving 0xD83D and 0xDE00. textOut() relies on exactly
// this unit count per character.
std::u16string toUtf16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Joins a high surrogate with the low one right after it; a surrogate without its partner becomes
// U+FFFD, and the unit after it is looked at on its own.
std::u32string fromUtf16(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

// The description has to be complete before record() is called: its length fixes the header's
// size, which must not change when finish() overwrites the header. Slot 0 of the handle table is
// taken so that 0 is not given out.
EmfWriter::EmfWriter(std::FILE* out, int width, int height, std::string_view creator,
                     std::string_view title)
    : out_(out), width_(std::max(0, width)), height_(std::max(0, height)) {
  description_ = toUtf16(toUtf32(creator));
  description_.push_back(0);
  description_ += toUtf16(toUtf32(title));
  description_.push_back(0);
  description_.push_back(0);
  handlesInUse_.push_back(true);
  record(emr::kHeader, headerBody());
}

// After the first failed write nothing more is written, but the totals go on counting. A record
// that would take the file past 32 bits is dropped and noted in tooLarge_. With a null stream the
// records are just counted.
void EmfWriter::record(std::uint32_t type, const std::vector<std::uint8_t>& body) {
  if (finished_) return;
  const std::uint64_t size = 8 + body.size();
  // The totals are 32-bit: a file beyond them cannot be described by its own header.
  if (size > std::numeric_limits<std::uint32_t>::max() ||
      bytes_ + size > std::numeric_limits<std::uint32_t>::max()) {
    tooLarge_ = true;
    return;
  }
  Bytes head;
  head.u32(type);
  head.u32(static_cast<std::uint32_t>(size));
  if (error_ == 0 && out_ != nullptr) {
    if (std::fwrite(head.data().data(), 1, 8, out_) != 8 ||
        (!body.empty() && std::fwrite(body.data(), 1, body.size(), out_) != body.size())) {
      error_ = errno != 0 ? errno : EIO;
    }
  }
  bytes_ += size;
  ++records_;
}

// Called by the constructor and again by finish(). Only the byte, record and handle totals differ
// between the two, so both results have the same length.
std::vector<std::uint8_t> EmfWriter::headerBody() const {
  Bytes b;
  // Bounds are inclusive pixels, while the frame is a size in 0.01 mm: a width of 100 gives a
  // right bound of 99 and a right frame edge of 2646.
  const EmfRect bounds{0, 0, std::max(0, width_ - 1), std::max(0, height_ - 1)};
  const EmfRect frame{0, 0, static_cast<std::int32_t>(std::lround(width_ * kHundredthsMmPerPixel)),
                      static_cast<std::int32_t>(std::lround(height_ * kHundredthsMmPerPixel))};
  b.rect(bounds);
  b.rect(frame);
  b.u32(kSignature);
  b.u32(kVersion);
  b.u32(static_cast<std::uint32_t>(bytes_));  // nBytes
  b.u32(records_);                            // nRecords
  b.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(handleCount_, 0xFFFF)));
  b.u16(0);
  b.u32(static_cast<std::uint32_t>(description_.size()));
  b.u32(static_cast<std::uint32_t>(kHeaderFixedSize));  // offDescription
  b.u32(0);                                             // nPalEntries
  b.i32(kDeviceWidth);
  b.i32(kDeviceHeight);
  b.i32(kDeviceWidthMm);
  b.i32(kDeviceHeightMm);
  b.u32(0);  // cbPixelFormat
  b.u32(0);  // offPixelFormat
  b.u32(0);  // bOpenGL
  b.i32(kDeviceWidthMm * 1000);
  b.i32(kDeviceHeightMm * 1000);
  for (char16_t c : description_) b.u16(c);
  b.pad4();
  return b.data();
}

// Gives out the lowest free handle and grows the table only when none is free. With 1 to 3 in use
// and 2 deleted, the next call returns 2. handleCount_ is the highest handle so far plus one,
// which counts the reserved slot; deleting does not lower it.
std::uint32_t EmfWriter::takeHandle() {
  auto free = std::find(handlesInUse_.begin() + 1, handlesInUse_.end(), false);
  std::uint32_t handle;
  if (free == handlesInUse_.end()) {
    handle = static_cast<std::uint32_t>(handlesInUse_.size());
    handlesInUse_.push_back(true);
  } else {
    handle = static_cast<std::uint32_t>(free - handlesInUse_.begin());
    *free = true;
  }
  handleCount_ = std::max(handleCount_, handle + 1);
  return handle;
}

std::uint32_t EmfWriter::createFont(const EmfFont& font) {
  const std::uint32_t handle = takeHandle();
  Bytes b;
  b.u32(handle);
  b.i32(font.height);
  b.i32(0);  // width: the face's own
  b.i32(font.escapement);
  b.i32(font.escapement);  // orientation follows the escapement
  b.i32(font.weight);
  b.u8(font.italic ? 1 : 0);
  b.u8(font.underline ? 1 : 0);
  b.u8(font.strikeOut ? 1 : 0);
  b.u8(1);  // DEFAULT_CHARSET
  b.u8(0);  // OUT_DEFAULT_PRECIS
  b.u8(0);  // CLIP_DEFAULT_PRECIS
  b.u8(0);  // DEFAULT_QUALITY
  b.u8(0);  // DEFAULT_PITCH | FF_DONTCARE
  std::u16string face = toUtf16(toUtf32(font.face));
  // Leaves at least one zero unit as the terminator. The zeros below fill the fixed 64-byte field:
  // a 5-unit name takes 10 bytes and 54 zeros.
  if (face.size() > kFaceNameUnits - 1) face.resize(kFaceNameUnits - 1);
  for (char16_t c : face) b.u16(c);
  b.zeros((kFaceNameUnits - face.size()) * 2);
  // Full name, style, version, style size, match, reserved, vendor, culture and PANOSE are
  // left empty, which tells readers to go by the logical font alone.
  b.zeros(kLogFontPanoseSize - kLogFontSize);
  record(emr::kExtCreateFontIndirectW, b.data());
  return handle;
}

std::uint32_t EmfWriter::createSolidBrush(WinColor color) {
  const std::uint32_t handle = takeHandle();
  Bytes b;
  b.u32(handle);
  b.u32(0);  // BS_SOLID
  b.u32(color & 0xFFFFFF);
  b.u32(0);  // hatch
  record(emr::kCreateBrushIndirect, b.data());
  return handle;
}

void EmfWriter::selectObject(std::uint32_t handle) {
  Bytes b;
  b.u32(handle);
  record(emr::kSelectObject, b.data());
}

// Frees the slot for a later create call, whose record then follows this delete in the stream.
// Handle 0 and handles beyond the table change no slot but still get a record.
void EmfWriter::deleteObject(std::uint32_t handle) {
  if (handle > 0 && handle < handlesInUse_.size()) handlesInUse_[handle] = false;
  Bytes b;
  b.u32(handle);
  record(emr::kDeleteObject, b.data());
}

void EmfWriter::setTextColor(WinColor color) {
  Bytes b;
  b.u32(color & 0xFFFFFF);
  record(emr::kSetTextColor, b.data());
}

void EmfWriter::setBkMode(int mode) {
  Bytes b;
  b.u32(static_cast<std::uint32_t>(mode));
  record(emr::kSetBkMode, b.data());
}

void EmfWriter::setTextAlign(std::uint32_t align) {
  Bytes b;
  b.u32(align);
  record(emr::kSetTextAlign, b.data());
}

void EmfWriter::rectangle(const EmfRect& box) {
  Bytes b;
  b.rect(box);
  record(emr::kRectangle, b.data());
}

// The record carries one advance per UTF-16 unit, while the caller gives one per character.
// Missing advances count as 0 and surplus ones are ignored.
void EmfWriter::textOut(int x, int y, std::u32string_view text, std::span<const int> advances,
                        const EmfRect& bounds) {
  const std::u16string units = toUtf16(text);
  // The advance of a character beyond the basic plane goes with its first unit.
  std::vector<std::int32_t> dx;
  dx.reserve(units.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int advance = i < advances.size() ? advances[i] : 0;
    dx.push_back(advance);
    const char32_t c = text[i];
    // The same range for which toUtf16() makes two units; if the tests differed, dx and units
    // would fall out of step.
    if (c >= 0x10000 && c <= 0x10FFFF) dx.push_back(0);
  }
  // Record offset of the string: 8 for the head and 68 for the fields written below, up to and
  // including offDx.
  constexpr std::uint32_t kStringOffset = 76;
  // Whole 4-byte words, matching what pad4() adds below: 3 units are 6 bytes, rounded up to 8, so
  // the advances start at 84.
  const std::size_t stringBytes = (units.size() * 2 + 3) / 4 * 4;
  Bytes b;
  b.rect(bounds);
  b.u32(1);  // GM_COMPATIBLE
  b.f32(static_cast<float>(kHundredthsMmPerPixel));
  b.f32(static_cast<float>(kHundredthsMmPerPixel));
  b.i32(x);
  b.i32(y);
  b.u32(static_cast<std::uint32_t>(units.size()));
  b.u32(kStringOffset);
  b.u32(0);                                                        // no clipping, no opaque box
  b.rect({0, 0, -1, -1});                                          // unused rectangle
  b.u32(static_cast<std::uint32_t>(kStringOffset + stringBytes));  // offDx
  for (char16_t c : units) b.u16(c);
  b.pad4();
  for (std::int32_t d : dx) b.i32(d);
  record(emr::kExtTextOutW, b.data());
}

Status EmfWriter::finish() {
  if (finished_) return Status::error("the metafile is already complete");
  Bytes eof;
  eof.u32(0);   // nPalEntries
  eof.u32(16);  // offPalEntries
  eof.u32(20);  // nSizeLast
  // Goes out while finished_ is still false, since record() ignores calls after that. The end
  // record is then part of the totals in the rewritten header.
  record(emr::kEof, eof.data());
  finished_ = true;
  if (tooLarge_) return Status::error("the metafile would exceed 4 GB");
  if (error_ == 0 && out_ != nullptr) {
    // The header goes out first with empty totals; now they are known.
    const std::vector<std::uint8_t> body = headerBody();
    Bytes head;
    head.u32(emr::kHeader);
    head.u32(static_cast<std::uint32_t>(8 + body.size()));
    // Flushing first brings out errors from buffered records. The new header is as long as the
    // first one, so it covers exactly that record, and the stream is left at its end.
    if (std::fflush(out_) != 0 || std::fseek(out_, 0, SEEK_SET) != 0 ||
        std::fwrite(head.data().data(), 1, 8, out_) != 8 ||
        std::fwrite(body.data(), 1, body.size(), out_) != body.size() ||
        std::fseek(out_, 0, SEEK_END) != 0) {
      error_ = errno != 0 ? errno : EIO;
    }
  }
  if (error_ != 0) return Status::error(std::strerror(error_));
  return Status::ok();
}

// Undoes the frame's rounding: 2646 / 26.458 is about 100.006, which gives 100.
int EmfContents::frameWidthPixels() const {
  return static_cast<int>(std::lround((frame.right - frame.left) / kHundredthsMmPerPixel));
}

int EmfContents::frameHeightPixels() const {
  return static_cast<int>(std::lround((frame.bottom - frame.top) / kHundredthsMmPerPixel));
}

namespace {

// A view of one record, with offsets counted from the record's start as the format does. The
// getters do not check their range, so has() must have passed for the bytes read, and the record
// itself has to lie within bytes_.
class Reader {
 public:
  Reader(std::string_view bytes, std::size_t offset, std::size_t size)
      : bytes_(bytes), offset_(offset), end_(offset + size) {}
  // Subtracts instead of adding so that huge values from the file cannot wrap. In an 84-byte
  // record, at 76 with n 8 passes and n 9 fails.
  bool has(std::size_t at, std::size_t n) const {
    return at <= end_ - offset_ && n <= end_ - offset_ - at;
  }
  std::uint32_t u32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
      v = (v << 8) | static_cast<unsigned char>(bytes_[offset_ + at + static_cast<std::size_t>(i)]);
    }
    return v;
  }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[offset_ + at]) |
                                      (static_cast<unsigned char>(bytes_[offset_ + at + 1]) << 8));
  }
  std::uint8_t u8(std::size_t at) const { return static_cast<unsigned char>(bytes_[offset_ + at]); }
  EmfRect rect(std::size_t at) const { return {i32(at), i32(at + 4), i32(at + 8), i32(at + 12)}; }
  std::u16string utf16(std::size_t at, std::size_t units) const {
    std::u16string s;
    for (std::size_t i = 0; i < units; ++i) s.push_back(static_cast<char16_t>(u16(at + 2 * i)));
    return s;
  }

 private:
  std::string_view bytes_;
  std::size_t offset_;
  std::size_t end_;
};

std::string recordName(std::size_t index, std::uint32_t type) {
  return "record " + std::to_string(index + 1) + " (type " + std::to_string(type) + ")";
}

}  // namespace

Result<EmfContents> readEmf(std::string_view bytes) {
  EmfContents out;
  std::map<std::uint32_t, EmfFont> fonts;
  std::map<std::uint32_t, WinColor> brushes;
  // Copies, not handles: deleting or replacing an object leaves the selected font or brush in
  // force.
  std::optional<EmfFont> font;
  std::optional<WinColor> brush;
  WinColor textColor = 0;
  int bkMode = 2;  // OPAQUE until told otherwise
  std::size_t at = 0;
  bool ended = false;
  for (std::size_t index = 0; at < bytes.size(); ++index) {
    if (ended) return Status::error("data after the end record");
    if (bytes.size() - at < 8) return Status::error("a record header runs past the end");
    const Reader head(bytes, at, 8);
    const std::uint32_t type = head.u32(0);
    const std::uint32_t size = head.u32(4);
    const std::string name = recordName(index, type);
    // Also keeps the loop moving, as a size of 0 would not advance the position.
    if (size < 8 || size % 4 != 0) return Status::error(name + " has a bad size");
    if (size > bytes.size() - at) return Status::error(name + " runs past the end");
    const Reader r(bytes, at, size);
    if (index == 0 && type != emr::kHeader) return Status::error("the first record is no header");
    out.types.push_back(type);
    switch (type) {
      case emr::kHeader: {
        if (index != 0) return Status::error(name + ": a second header");
        // 88 bytes are the header without its extensions, so headers shorter than the 108 bytes
        // written above are read as well.
        if (!r.has(0, 88)) return Status::error(name + " is too short");
        out.bounds = r.rect(8);
        out.frame = r.rect(24);
        if (r.u32(40) != kSignature) return Status::error("no EMF signature");
        out.bytes = r.u32(48);
        out.recordCount = r.u32(52);
        out.handleCount = r.u16(56);
        const std::uint32_t units = r.u32(60);
        const std::uint32_t offset = r.u32(64);
        out.deviceWidth = r.i32(72);
        out.deviceHeight = r.i32(76);
        out.millimetresWidth = r.i32(80);
        out.millimetresHeight = r.i32(84);
        if (units > 0) {
          // The offset must not point into the fixed fields. The count is widened before doubling,
          // since in 32 bits 0x80000000 units would double to 0.
          if (offset < 88 || !r.has(offset, static_cast<std::size_t>(units) * 2)) {
            return Status::error(name + ": the description lies outside the header");
          }
          out.description = r.utf16(offset, units);
        }
        break;
      }
      case emr::kExtCreateFontIndirectW: {
        // Only the handle and the logical font are needed, 104 bytes. The logical font starts at
        // 12, so its face at 28 is read at 40.
        if (!r.has(0, 12 + kLogFontSize)) return Status::error(name + " is too short");
        EmfFont f;
        f.height = r.i32(12);
        f.escapement = r.i32(20);
        f.weight = r.i32(28);
        f.italic = r.u8(32) != 0;
        f.underline = r.u8(33) != 0;
        f.strikeOut = r.u8(34) != 0;
        std::u16string face = r.utf16(40, kFaceNameUnits);
        // Without a zero unit find() returns npos, and the minimum keeps all 32 units.
        face.resize(std::min(face.find(u'\0'), face.size()));
        f.face = toUtf8(fromUtf16(face));
        fonts[r.u32(8)] = f;
        break;
      }
      case emr::kCreateBrushIndirect: {
        if (!r.has(0, 24)) return Status::error(name + " is too short");
        brushes[r.u32(8)] = r.u32(16);
        break;
      }
      case emr::kSelectObject: {
        if (!r.has(0, 12)) return Status::error(name + " is too short");
        const std::uint32_t handle = r.u32(8);
        // No record creates these, so they are in neither map; the font and brush stay as they
        // were.
        if (handle & 0x80000000u) break;  // stock objects
        if (auto f = fonts.find(handle); f != fonts.end()) {
          font = f->second;
        } else if (auto b = brushes.find(handle); b != brushes.end()) {
          brush = b->second;
        } else {
          return Status::error(name + " selects the unknown object " + std::to_string(handle));
        }
        break;
      }
      case emr::kDeleteObject: {
        if (!r.has(0, 12)) return Status::error(name + " is too short");
        const std::uint32_t handle = r.u32(8);
        if (fonts.erase(handle) + brushes.erase(handle) == 0) {
          return Status::error(name + " deletes the unknown object " + std::to_string(handle));
        }
        break;
      }
      case emr::kSetTextColor:
        if (!r.has(0, 12)) return Status::error(name + " is too short");
        textColor = r.u32(8);
        break;
      case emr::kSetBkMode:
        if (!r.has(0, 12)) return Status::error(name + " is too short");
        bkMode = r.i32(8);
        break;
      case emr::kRectangle:
        if (!r.has(0, 24)) return Status::error(name + " is too short");
        if (!brush) return Status::error(name + " fills with no brush selected");
        out.fills.push_back({r.rect(8), *brush});
        break;
      case emr::kExtTextOutW: {
        if (!r.has(0, 76)) return Status::error(name + " is too short");
        EmfTextOut t;
        t.x = r.i32(36);
        t.y = r.i32(40);
        const std::uint32_t units = r.u32(44);
        const std::uint32_t stringOffset = r.u32(48);
        const std::uint32_t dxOffset = r.u32(72);
        if (!r.has(stringOffset, static_cast<std::size_t>(units) * 2)) {
          return Status::error(name + ": the text lies outside the record");
        }
        if (dxOffset != 0 && !r.has(dxOffset, static_cast<std::size_t>(units) * 4)) {
          return Status::error(name + ": the advances lie outside the record");
        }
        t.text = fromUtf16(r.utf16(stringOffset, units));
        if (dxOffset != 0) {
          // Kept per UTF-16 unit, not per character: a character beyond the basic plane is one
          // entry in the text but two here, its advance and, as textOut() writes it, 0. The range
          // check above keeps the 32-bit offset from wrapping.
          for (std::uint32_t i = 0; i < units; ++i) t.advances.push_back(r.i32(dxOffset + 4 * i));
        }
        if (!font) return Status::error(name + " writes text with no font selected");
        t.font = *font;
        t.color = textColor;
        t.bkMode = bkMode;
        out.texts.push_back(std::move(t));
        break;
      }
      case emr::kEof:
        // The check at the top of the loop then rejects any bytes that follow.
        ended = true;
        break;
      default:
        break;
    }
    at += size;
  }
  // Empty input ends here too, as the loop does not run.
  if (!ended) return Status::error("no end record");
  if (out.bytes != bytes.size()) {
    return Status::error("the header counts " + std::to_string(out.bytes) +
                         " bytes, the file has " + std::to_string(bytes.size()));
  }
  if (out.recordCount != out.types.size()) {
    return Status::error("the header counts " + std::to_string(out.recordCount) +
                         " records, the file has " + std::to_string(out.types.size()));
  }
  return out;
}

}  // namespace rw
