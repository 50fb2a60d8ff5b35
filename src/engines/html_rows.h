// The rows of the HTML results: the page frame around the engines' rows and the escaping of
// the characters a browser would read as markup.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engines/colors.h"
#include "platform/bitmap32.h"

namespace rw {

// flag 1 appends the page head, flag 2 the page tail, anything else nothing. The table is
// `tableColumns` + 40 characters wide. `cellAspect` is the height over the width of the
// picture's part that one character of the rows stands for; the page sets its lines that far
// apart, in the fallback fonts, so that it has the picture's shape in a browser (0: the
// browser's own line height).
void PrepareHTMLPad(std::vector<std::string>& html, int flag, WinColor htmlTextColor,
                    WinColor backgroundColor, int tableColumns, double cellAspect);

// HTML-escapes &, < and > (the rows carry characters a browser would read as markup).
std::string htmlEscaped(std::string_view text);
void appendHtmlEscaped(std::string& out, std::string_view text);
// One character escaped: an entity, or a view of `c` itself.
std::string_view htmlEscapedChar(const char& c);

// <font color=RRGGBB>text</font> with `text` already escaped, appended at once: a coloured
// result writes one for every character cell.
void appendColoredHtml(std::string& out, WinColor color, std::string_view text);
// The same written at `out`, which has room for kColoredHtmlBytes + text.size() bytes; gives
// the end of what it wrote.
inline constexpr std::string_view kColorSpanOpen = "<font color=", kColorSpanClose = "</font>";
constexpr std::size_t kColoredHtmlBytes = kColorSpanOpen.size() + 6 + 1 + kColorSpanClose.size();
char* writeColoredHtml(char* out, WinColor color, std::string_view text);

// The HTML of one cell of an ASCII row, escaped: <font color=RRGGBB>c</font> on a coloured
// page, the bare character on a black-and-white one; a blank cell (a space) is never
// coloured. A coloured page writes this for every cell of hundreds of thousands, so each is
// a few wide stores of ready-made pieces instead of copies of a length known only at run time.
class HtmlCellWriter {
 public:
  explicit HtmlCellWriter(bool colored);
  // The most one cell takes ("&amp;" coloured), and the room the stores need past the end.
  static constexpr std::size_t kLongestCell = kColoredHtmlBytes + 5;
  static constexpr std::size_t kSlack = 32;
  // Writes the cell of `c` (printable ASCII or a space) in `color` at `out`, which has room
  // for kLongestCell + kSlack bytes; gives the end of the cell.
  char* write(char* out, char c, Color32 color) const {
    const Piece& tail = tails_[static_cast<unsigned char>(c) & 0x7Fu];
    if (colored_) {
      constexpr std::size_t kHex = kColorSpanOpen.size();
      std::memcpy(out, kOpen.data(), kOpen.size());
      std::memcpy(out + kHex, kHexDigitPairs[(color >> 16) & 0xFFu].data(), 2);
      std::memcpy(out + kHex + 2, kHexDigitPairs[(color >> 8) & 0xFFu].data(), 2);
      std::memcpy(out + kHex + 4, kHexDigitPairs[color & 0xFFu].data(), 2);
      out[kHex + 6] = '>';
    }
    std::memcpy(out + tail.at, tail.bytes.data(), tail.bytes.size());
    return out + tail.at + tail.length;
  }

 private:
  // What follows the colour: the escaped character and the closing tag.
  struct Piece {
    std::array<char, 16> bytes{};
    std::uint8_t length = 0;
    std::uint8_t at = 0;  // where it goes in the cell
  };
  // The opening tag up to the colour, as one wide store.
  static constexpr std::array<char, 16> kOpen = [] {
    std::array<char, 16> open{};
    for (std::size_t i = 0; i < kColorSpanOpen.size(); ++i) open[i] = kColorSpanOpen[i];
    return open;
  }();
  bool colored_;
  std::array<Piece, 128> tails_{};
};

}  // namespace rw
