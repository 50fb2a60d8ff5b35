// The rows of the HTML results: the page frame around the engines' rows and the escaping of
// the characters a browser would read as markup.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap32.h"

namespace rw {

// flag 1 appends the page head, flag 2 the page tail, anything else nothing. The table is
// `tableColumns` + 40 characters wide.
void PrepareHTMLPad(std::vector<std::string>& html, int flag, WinColor htmlTextColor,
                    WinColor backgroundColor, int tableColumns);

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
constexpr std::size_t kColoredHtmlBytes = 26;
char* writeColoredHtml(char* out, WinColor color, std::string_view text);

}  // namespace rw
