/*
 * Finds the sample text and its word list under ShippedDataFolder and loads both through
 * loadTextFile. Both pass through nonEmptyLines, so they have the form that ReadText gives
 * TextLines.
 */
#include "sources/sample_text.h"

#include <algorithm>

#include "sources/text_source.h"

namespace rw {
namespace {

// The lines as ReadText keeps them: empty lines carry no word.
Result<std::vector<std::u32string>> nonEmptyLines(const std::string& path) {
  Result<std::vector<std::u32string>> lines = loadTextFile(path);
  if (lines) std::erase_if(*lines, [](const std::u32string& line) { return line.empty(); });
  return lines;
}

}  // namespace

std::string sampleTextFile(const Workspace& ws) {
  return ws.folders.ShippedDataFolder + "/samples/Lexiweave_E.txt";
}

std::string sampleWordListFile(const Workspace& ws) {
  return ws.folders.ShippedDataFolder + "/samples/Lexiweave_words_E.txt";
}

bool textIsSample(const Workspace& ws) {
  // An empty text does not count as the sample, and the file need not be read.
  if (ws.TextLines.empty()) return false;
  const Result<std::vector<std::u32string>> sample = nonEmptyLines(sampleTextFile(ws));
  return sample && *sample == ws.TextLines;
}

Result<WordList> readSampleWordList(const Workspace& ws) {
  Result<std::vector<std::u32string>> lines = nonEmptyLines(sampleWordListFile(ws));
  if (!lines) return lines.status();
  WordList list;
  list.lines = std::move(*lines);
  // The order holds positions in list.lines, so the lines must be in place first.
  list.byLength = LinesByLengthOf(list.lines);
  return list;
}

}  // namespace rw
