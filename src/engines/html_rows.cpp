#include "engines/html_rows.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engines/colors.h"

namespace rw {

namespace {

// Browsers without Fixedsys (every one on Linux and macOS) fall back to these, whose advance
// is 0.6 em; a <pre> takes the browser's monospace face unless it inherits the list, and
// hinting would round the advance to whole pixels (7 for 6.4 at 8 pt) unless told to keep
// the outlines' geometry.
constexpr const char* kFontFamilies =
    "Fixedsys,'Courier New','Liberation Mono','DejaVu Sans Mono',monospace";
constexpr double kFallbackAdvance = 0.6;

std::string preStyle(double cellAspect) {
  std::string style = "pre{font-family:inherit;text-rendering:geometricPrecision;";
  if (cellAspect > 0) {
    // Unitless, so that it scales with the font size wherever the rows set one; to_chars
    // writes a point whatever the locale.
    char number[32];
    const auto end = std::to_chars(number, number + sizeof number, kFallbackAdvance * cellAspect,
                                   std::chars_format::fixed, 3).ptr;
    style.append("line-height:").append(number, end).append(";");
  }
  return style + "}";
}

}  // namespace

void PrepareHTMLPad(std::vector<std::string>& html, int flag, WinColor htmlTextColor,
                    WinColor backgroundColor, int tableColumns, double cellAspect) {
  if (flag == 1) {
    html.insert(html.end(), {
        "<html>",
        "<head>",
        // The rows are UTF-8; a browser left to guess would read them in a legacy code page.
        "<meta charset=\"utf-8\" />",
        "<title>HTML Result</title>",
        "<meta name=\"generator\" content=\"Runeweave Pro: ASCII-art result\" />",
        "<style type=\"text/css\">",
        "c1{color:#000;}",
        preStyle(cellAspect),
        "</style>",
        "</head>",
        "<body style=\"font-family:" + std::string(kFontFamilies) + ";font-size:8pt;color:#" +
            ColorToHex(htmlTextColor) +
            ";background-color:#" + ColorToHex(backgroundColor) + "\">",
        "<table width=\"" + std::to_string(tableColumns + 40) + "\">",
        "<span class=\"c1\">",
        "<pre>",
    });
  } else if (flag == 2) {
    html.insert(html.end(), {"</pre>", "</span>", "</table>", "</body>", "</html>"});
  }
}

void appendHtmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

std::string_view htmlEscapedChar(const char& c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return {&c, 1};
  }
}

char* writeColoredHtml(char* out, WinColor color, std::string_view text) {
  char* p = std::copy(kColorSpanOpen.begin(), kColorSpanOpen.end(), out);
  p = writeColorHex(p, color);
  *p++ = '>';
  p = std::copy(text.begin(), text.end(), p);
  return std::copy(kColorSpanClose.begin(), kColorSpanClose.end(), p);
}

void appendColoredHtml(std::string& out, WinColor color, std::string_view text) {
  const std::size_t at = out.size();
  out.resize(at + kColoredHtmlBytes + text.size());
  writeColoredHtml(out.data() + at, color, text);
}

HtmlCellWriter::HtmlCellWriter(bool colored) : colored_(colored) {
  for (unsigned n = 0; n < tails_.size(); ++n) {
    const char c = static_cast<char>(n);
    std::string piece(htmlEscapedChar(c));
    const bool inColor = colored && c != ' ';
    if (inColor) piece += kColorSpanClose;
    Piece& tail = tails_[n];
    std::copy(piece.begin(), piece.end(), tail.bytes.begin());
    tail.length = static_cast<std::uint8_t>(piece.size());
    tail.at = inColor ? static_cast<std::uint8_t>(kColorSpanOpen.size() + 7) : 0;
  }
}

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendHtmlEscaped(out, text);
  return out;
}

}  // namespace rw
