// Enhanced metafiles (EMF) of text: a writer for the records the vector export needs (fonts,
// brushes, text colour, transparent text, filled rectangles, Unicode text-out), streamed to
// an open file, and a reader that walks any EMF's records and plays back the text state,
// for checking what was written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

namespace emr {
inline constexpr std::uint32_t kHeader = 1;
inline constexpr std::uint32_t kEof = 14;
inline constexpr std::uint32_t kSetBkMode = 18;
inline constexpr std::uint32_t kSetTextAlign = 22;
inline constexpr std::uint32_t kSetTextColor = 24;
inline constexpr std::uint32_t kSelectObject = 37;
inline constexpr std::uint32_t kCreateBrushIndirect = 39;
inline constexpr std::uint32_t kDeleteObject = 40;
inline constexpr std::uint32_t kRectangle = 43;
inline constexpr std::uint32_t kExtCreateFontIndirectW = 82;
inline constexpr std::uint32_t kExtTextOutW = 84;
}  // namespace emr

inline constexpr std::uint32_t kEmfNullPen = 0x80000008;  // stock object NULL_PEN
inline constexpr int kEmfTransparent = 1;                 // background mode
inline constexpr int kEmfDevicePixelsPerInch = 96;        // the reference device

struct EmfRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const EmfRect&) const = default;
};

struct EmfFont {
  std::string face;             // UTF-8; at most 31 UTF-16 units are stored
  std::int32_t height = 0;      // negative: the em (character height) in pixels
  std::int32_t escapement = 0;  // tenths of a degree, counter-clockwise
  std::int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const EmfFont&) const = default;
};

// Writes one metafile to `out` (a seekable stream the caller owns and closes). Object
// handles are given out from 1 and reused once deleted. Every record is whole and 4-byte
// aligned; finish() writes the end record and fills in the header's totals.
class EmfWriter {
 public:
  // The frame is `width` x `height` pixels of a 96 dpi reference device. The description
  // is creator NUL title NUL NUL, as the header field is defined.
  EmfWriter(std::FILE* out, int width, int height, std::string_view creator,
            std::string_view title);

  std::uint32_t createFont(const EmfFont& font);
  std::uint32_t createSolidBrush(WinColor color);
  void selectObject(std::uint32_t handle);
  void deleteObject(std::uint32_t handle);
  void setTextColor(WinColor color);
  void setBkMode(int mode);
  void setTextAlign(std::uint32_t align);
  void rectangle(const EmfRect& box);
  // Text with its reference point at (x, y) (where the text alignment says); `advances` give
  // the distance from each character to the next (one per character), `bounds` the
  // device rectangle the text covers.
  void textOut(int x, int y, std::u32string_view text, std::span<const int> advances,
               const EmfRect& bounds);

  Status finish();

 private:
  std::vector<std::uint8_t> headerBody() const;
  void record(std::uint32_t type, const std::vector<std::uint8_t>& body);
  std::uint32_t takeHandle();

  std::FILE* out_;
  int width_;
  int height_;
  std::u16string description_;
  std::uint64_t bytes_ = 0;
  std::uint32_t records_ = 0;
  std::vector<bool> handlesInUse_;  // index 0 is reserved
  std::uint32_t handleCount_ = 1;
  int error_ = 0;
  bool tooLarge_ = false;
  bool finished_ = false;
};

// What a metafile holds, read back record by record.
struct EmfTextOut {
  int x = 0;
  int y = 0;
  std::u32string text;
  std::vector<int> advances;
  WinColor color = 0;  // the text colour in force
  EmfFont font;        // the font selected
  int bkMode = 0;      // the background mode in force
};

struct EmfFill {
  EmfRect box;
  WinColor color = 0;
};

struct EmfContents {
  EmfRect bounds;
  EmfRect frame;  // 0.01 mm
  std::uint32_t bytes = 0;
  std::uint32_t recordCount = 0;
  std::uint16_t handleCount = 0;
  std::u16string description;
  std::int32_t deviceWidth = 0;
  std::int32_t deviceHeight = 0;
  std::int32_t millimetresWidth = 0;
  std::int32_t millimetresHeight = 0;
  std::vector<std::uint32_t> types;  // every record's type, in order
  std::vector<EmfTextOut> texts;
  std::vector<EmfFill> fills;

  // The frame converted back to reference-device pixels.
  int frameWidthPixels() const;
  int frameHeightPixels() const;
};

// Walks the records of `bytes`: every record's size must be a positive multiple of 4 that
// fits the file, the header's byte and record totals must match, the last record must be
// the end record, and objects must be created before they are selected. Any breach is an
// error naming the record.
Result<EmfContents> readEmf(std::string_view bytes);

}  // namespace rw
