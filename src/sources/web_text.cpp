/*
 * Fetches a web page and reduces it to lines of words. ReadURL gets the body from FetchPage, and
 * webTextLines splits it with visitTextLines and cleans each line with stripWebLine.
 */
#include "sources/web_text.h"

#include "sources/text_source.h"

namespace rw {

std::u32string stripWebLine(std::u32string_view line) {
  std::u32string s(line);
  for (char32_t& c : s) {
    const bool letter = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    // Tag brackets, digits and punctuation become blanks, as do accented letters up to 255;
    // characters above 255 stay.
    if (c >= 1 && c <= 255 && !letter) c = U' ';
  }
  // Each word is searched in what the previous one left, so the order of TagWords can matter.
  // Matches inside longer words are replaced too.
  for (std::u32string_view tag : TagWords) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t from = 0;
    for (std::size_t at = s.find(tag); at != std::u32string::npos; at = s.find(tag, from)) {
      out.append(s, from, at - from);
      out += U' ';
      from = at + tag.size();
    }
    out.append(s, from, std::u32string::npos);
    s = std::move(out);
  }
  std::u32string collapsed;
  collapsed.reserve(s.size());
  for (char32_t c : s) {
    if (c == U' ' && !collapsed.empty() && collapsed.back() == U' ') continue;
    collapsed += c;
  }
  // After collapsing at most one leading blank is left; a trailing one stays.
  if (!collapsed.empty() && collapsed.front() == U' ') collapsed.erase(0, 1);
  return collapsed;
}

std::vector<std::u32string> webTextLines(std::string_view response) {
  std::vector<std::u32string> kept;
  visitTextLines(response, [&kept](std::u32string_view line) {
    std::u32string words = stripWebLine(line);
    // Lines reduced to nothing or to one character are dropped.
    if (words.size() > 1) kept.push_back(std::move(words));
    return kept.size() < kMaxTextLines;
  });
  return kept;
}

Result<std::string> FetchPage(const Workspace& ws, const std::string& address,
                              const FetchLimits& limits) {
  FetchReply reply = fetchUrl(address, limits);
  if (reply.failure != FetchFailure::None) {
    return Status::error(ws.LanguageText[314] + " (" + reply.detail + ")");
  }
  if (reply.status != 200) {
    return Status::error(ws.LanguageText[315] + " (HTTP " + std::to_string(reply.status) + ")");
  }
  return std::move(reply.body);
}

Result<bool> ReadURL(Workspace& ws, const FetchLimits& limits) {
  Result<std::string> page = FetchPage(ws, ws.panel.text("URL"), limits);
  if (!page) return page.status();
  if (page->empty()) return false;
  // The counts are not updated here; ReadText does that after dropping empty lines.
  ws.TextLines = webTextLines(*page);
  return true;
}

}  // namespace rw
