/*
 * Brings text from files, web pages, the editor and the quick-text field into TextLines. Bytes are
 * decoded to UTF-32 and split by visitTextLines, and decodeTextLines collects the lines up to the
 * limit. Whatever replaces TextLines must be followed by updateTextCounts, because TextCharCount
 * and LinesByLength describe exactly those lines. TextEdited makes ReadText keep the editor's text
 * instead of loading the file.
 */
#include "sources/text_source.h"

#include <algorithm>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/utf.h"
#include "sources/web_text.h"

namespace rw {
namespace {

// Only this much of a text file is read: far more than a text of kMaxTextLines lines of
// ordinary length, and little enough that decoding it stays within a modest memory budget.
constexpr std::size_t kMaxTextFileBytes = 16u * 1024 * 1024;

std::u32string fromUtf16(std::string_view bytes, bool bigEndian) {
  std::u32string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
  };
  // Needs two bytes for each unit, so an odd last byte is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A surrogate pair joins into one character: D83D DE00 gives 10000 + F400 + 200 = 1F600
        // (hex).
        out += 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner becomes the replacement character, so no half of a pair
    // reaches the text.
    out += (u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : u;
  }
  return out;
}

void visitLines(std::u32string_view text, const std::function<bool(std::u32string_view)>& visit) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' || text[i] == U'\n') {
      if (!visit(text.substr(start, i - start))) return;
      // CR LF is one break; without this step it would add an empty line after each line.
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      start = i + 1;
    }
  }
  // Only text after the last break is a further line: "a", CR LF gives one line, not two.
  if (start < text.size()) visit(text.substr(start));
}

bool isUtf16(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

void visitTextLines(std::string_view bytes,
                    const std::function<bool(std::u32string_view)>& visit) {
  // The views passed to `visit` point into this local string, so a visitor must copy what it
  // keeps.
  std::u32string text;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = toUtf32(bytes.substr(3));
  } else if (bytes.starts_with("\xFF\xFE")) {
    text = fromUtf16(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    text = fromUtf16(bytes.substr(2), true);
  } else if (isValidUtf8(bytes)) {
    // Tested after the byte-order marks and before Windows-1252, the fallback that takes whatever
    // bytes are left.
    text = toUtf32(bytes);
  } else {
    text = fromWindows1252(bytes);
  }
  visitLines(text, visit);
}

std::vector<std::u32string> decodeTextLines(std::string_view bytes) {
  std::vector<std::u32string> lines;
  visitTextLines(bytes, [&lines](std::u32string_view line) {
    lines.emplace_back(line);
    // Tested after adding, so the line that reaches kMaxTextLines is kept and is the last.
    return lines.size() < kMaxTextLines;
  });
  return lines;
}

std::vector<int> LinesByLengthOf(const std::vector<std::u32string>& lines) {
  const int last = static_cast<int>(lines.size()) - 1;
  // Element 0 exists even for an empty text, so the result has one element for no line and for one
  // line alike.
  std::vector<int> order(static_cast<std::size_t>(std::max(0, last) + 1), 0);
  if (last < 1) return order;
  std::vector<std::size_t> length(static_cast<std::size_t>(last) + 1, 0);
  for (int p = 1; p <= last; ++p) {
    length[p] = lines[p].size();
    order[p] = p;
  }
  // Shell sort with the gaps 1, 4, 13, 40, ... over positions 1..last; an entry moves down
  // while the one a gap below is strictly longer.
  const int count = last;
  // With 20 positions the gap grows 1, 4, 13 and stops, as 40 is too large; dividing by 3 then
  // runs 13, 4, 1 and ends at 0.
  int gap = 1;
  while (gap * 3 + 1 <= count) gap = gap * 3 + 1;
  for (; gap >= 1; gap /= 3) {
    for (int i = gap + 1; i <= last; ++i) {
      const std::size_t len = length[i];
      const int index = order[i];
      int j = i;
      // Lengths and positions move together, so length[j] stays the length of line order[j]. For
      // lengths 5, 2, 5 at positions 1 to 3 the order becomes 2, 1, 3.
      while (j - gap >= 1 && length[j - gap] > len) {
        length[j] = length[j - gap];
        order[j] = order[j - gap];
        j -= gap;
      }
      length[j] = len;
      order[j] = index;
    }
  }
  return order;
}

void BuildLinesByLength(Workspace& ws) { ws.LinesByLength = LinesByLengthOf(ws.TextLines); }

void updateTextCounts(Workspace& ws) {
  long long chars = 0;
  for (const auto& line : ws.TextLines) chars += static_cast<long long>(line.size());
  ws.TextCharCount = chars;
  BuildLinesByLength(ws);
}

Result<std::vector<std::u32string>> loadTextFile(const std::string& path) {
  Result<ReadableFile> in = openRegularFile(path);
  if (!in) return Status::error("Cannot open the text file '" + path + "': " + in.message() + ".");
  const bool truncated = in->size > kMaxTextFileBytes;
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(in->size, kMaxTextFileBytes)),
                    '\0');
  // Fewer bytes than expected count as a failure, so a partly filled buffer is not taken for text.
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), in->file.get()) != bytes.size()) {
    return Status::error("Cannot read the text file '" + path + "'.");
  }
  if (truncated && !isUtf16(bytes)) {
    // Ending on a whole line keeps a character cut in two from making valid UTF-8 look like
    // another encoding.
    const std::size_t lastBreak = bytes.find_last_of("\r\n");
    if (lastBreak != std::string::npos) bytes.resize(lastBreak + 1);
  }
  std::vector<std::u32string> lines = decodeTextLines(bytes);
  // UTF-16 cannot be cut at a break byte as above, since 0A may be half of another character such
  // as U+010A. Its last line is dropped after decoding instead.
  if (truncated && lines.size() < kMaxTextLines && !lines.empty() && isUtf16(bytes)) {
    lines.pop_back();  // cut off in the middle
  }
  return lines;
}

Status ReadText(Workspace& ws, const std::string& path, std::string* webMessage) {
  // Kept rather than returned at once, because a web page may still supply the text when the file
  // cannot be read.
  Status fileStatus = Status::ok();
  if (!ws.TextEdited) {
    Result<std::vector<std::u32string>> lines = loadTextFile(path);
    if (lines) {
      ws.TextLines = std::move(*lines);
    } else {
      fileStatus = lines.status();
    }
  }
  if (ws.panel.checked("URLBox") && !ws.WebTextKept) {
    Result<bool> web = ReadURL(ws);
    // An unreadable page and an empty one both fall back to the file, but only the first has a
    // message to pass on.
    if (!web || !*web) {
      if (!web && webMessage != nullptr) *webMessage = web.message();
      // The file's text stays as loaded; its counts must still describe it, or the word
      // picker would index lines that are not there.
      if (fileStatus) updateTextCounts(ws);
      return fileStatus;
    }
  } else if (!fileStatus) {
    return fileStatus;
  }
  // Must come before the counts: removing lines shifts the positions that LinesByLength refers to.
  std::erase_if(ws.TextLines, [](const std::u32string& line) { return line.empty(); });
  updateTextCounts(ws);
  return Status::ok();
}

Status OpenTextFile(Workspace& ws, const std::string& path) {
  // Cleared first, or ReadText would keep the edited text and not load the file.
  ws.TextEdited = false;
  Status s = ReadText(ws, path);
  // TextFile names the new file only once it was read, so after a failure it still names the
  // former one.
  if (s) ws.TextFile = path;
  return s;
}

std::string nrCharReadout(const Workspace& ws) {
  return ws.LanguageText[106] + ": " + std::to_string(ws.TextCharCount);
}

TextEditorContent ShowText(Workspace& ws) {
  TextEditorContent c;
  c.caption = ws.LanguageText[193];
  // The break after the last line adds no line when the editor's text returns through
  // decodeTextLines.
  for (const std::u32string& line : ws.TextLines) c.text += toUtf8(line) + "\r\n";
  c.info = ws.LanguageText[244] + ": " + std::to_string(ws.TextLastIndex()) + "\r\n" +
           ws.LanguageText[243] + ": " + std::to_string(ws.TextCharCount);
  ws.TextEditorOpen = true;
  return c;
}

void UpdateEditedText(Workspace& ws, std::string_view editorText) {
  ws.TextEdited = true;
  ws.TextLines = decodeTextLines(editorText);
  updateTextCounts(ws);
  ws.TextEditorOpen = false;
}

std::string saveEditedTextQuestion(const Workspace& ws) {
  return ws.LanguageText[259] + "\n" + ws.LanguageText[260];
}

Status SaveEditedText(Workspace& ws, std::string_view editorText, bool save) {
  ws.TextEdited = false;
  ws.TextLines = decodeTextLines(editorText);
  // The text is taken over and counted before anything is saved, so it stays in TextLines even
  // when there is no file or writing fails.
  updateTextCounts(ws);
  ws.TextEditorOpen = false;
  if (!save) return Status::ok();
  if (ws.TextFile.empty()) return Status::error("There is no text file to save the text to.");
  return writeFileAtomically(ws.TextFile, joinCrLf(ws.TextLines.data(), ws.TextLines.size()));
}

Status UseQuickText(Workspace& ws) {
  const std::string& quick = ws.panel.text("QuickEdit");
  std::vector<std::u32string> lines = decodeTextLines(quick);
  // Only a field without any character gives no lines; a single line break gives one empty line
  // and counts as a quick text.
  if (lines.empty()) {
    ws.panel.setValue("QuickBox", 0);
    return ReadText(ws, ws.TextFile);
  }
  ws.TextLines = std::move(lines);
  // TextLastIndex follows TextLines, so LinesByLength must too: a stale index from a longer
  // file text would send the word picker past the end of the quick text.
  updateTextCounts(ws);
  return Status::ok();
}

}  // namespace rw
