// Text from a web page: one bounded HTTP GET, the markup and everything but letters
// stripped, one line of words per line of the page.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"
#include "platform/http_fetch.h"
#include "platform/result.h"

namespace rw {

// Removed from every line, in this order, wherever they occur (inside words too).
inline constexpr std::array<std::u32string_view, 24> TagWords = {
    U"script", U"body", U"html", U"div", U"br",   U"http", U"www",  U"tr",
    U"td",     U"href", U"head", U"meta", U"link", U"css",  U"class", U"table",
    U"img",    U"alt",  U"nbsp", U"h1",  U"h2",   U"h3",   U"UL",   U"LI"};

// One response line as it is kept: characters 1..255 other than ASCII letters become spaces,
// the TagWords become spaces, runs of spaces shrink to one and one leading space goes.
std::u32string stripWebLine(std::u32string_view line);

// The lines of a response (UTF-8 when valid, else Windows-1252) that stay after stripping:
// those longer than one character, up to kMaxTextLines of them.
std::vector<std::u32string> webTextLines(std::string_view response);

// The body of a 200 response. A request that fails gives language text 314, any other
// status language text 315, each followed by the reason in brackets.
Result<std::string> FetchPage(const Workspace& ws, const std::string& address,
                              const FetchLimits& limits = {});

// Replaces TextLines by the words of the page named in the URL field. False (TextLines
// unchanged) when the page was empty; an error (TextLines unchanged) when it could not be read.
Result<bool> ReadURL(Workspace& ws, const FetchLimits& limits = {});

}  // namespace rw
