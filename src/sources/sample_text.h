// The sample text that comes with the program, and the word list that word art writes while
// the sample is the text: the sample greets in whole sentences, word art wants one word per
// line.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

std::string sampleTextFile(const Workspace& ws);
std::string sampleWordListFile(const Workspace& ws);

// Whether TextLines hold the sample text as shipped: compared by content, so an edit, a
// quick text or a web page that replaced it counts as the user's own text.
bool textIsSample(const Workspace& ws);

// The word list, one word per line, with its length order (as LinesByLength).
struct WordList {
  std::vector<std::u32string> lines;
  std::vector<int> byLength;
};
Result<WordList> readSampleWordList(const Workspace& ws);

}  // namespace rw
