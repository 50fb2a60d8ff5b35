/*
 * Checks that the sample text is recognised by its lines and that the word list for the word art
 * fits that text. The fixture only stores the sample's path, so a test that needs the lines has to
 * call ReadText first.
 */
#include "sources/sample_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engines/word_art.h"
#include "sources/text_source.h"
#include "support/test_home.h"

namespace rw {
namespace {

class SampleTextTest : public test::HomeTest {
 protected:
  SampleTextTest() {
    ws.resolveFolders();
    ws.TextFile = sampleTextFile(ws);
  }
  Workspace ws;
};

TEST_F(SampleTextTest, TheSampleIsKnownByItsContent) {
  ASSERT_TRUE(ReadText(ws, ws.TextFile).isOk());
  EXPECT_TRUE(textIsSample(ws));

  struct Case {
    const char* name;
    // A plain function pointer is enough because none of the lambdas below captures anything.
    void (*change)(std::vector<std::u32string>&);
  };
  const Case changes[] = {
      {"a line edited", [](std::vector<std::u32string>& l) { l[3] += U"!"; }},
      {"a line dropped", [](std::vector<std::u32string>& l) { l.pop_back(); }},
      {"a line added", [](std::vector<std::u32string>& l) { l.push_back(U"more"); }},
      {"no text", [](std::vector<std::u32string>& l) { l.clear(); }},
  };
  const std::vector<std::u32string> sample = ws.TextLines;
  for (const Case& c : changes) {
    SCOPED_TRACE(c.name);
    // Each case starts from the untouched sample, so the changes do not add up.
    ws.TextLines = sample;
    c.change(ws.TextLines);
    EXPECT_FALSE(textIsSample(ws));
  }
}

TEST_F(SampleTextTest, TheWordListHasEnoughSingleWordsForWordArt) {
  const Result<WordList> list = readSampleWordList(ws);
  ASSERT_TRUE(list.isOk()) << list.message();
  EXPECT_GE(static_cast<int>(list->lines.size()), kWordArtMinimumLines);
  for (const std::u32string& word : list->lines) {
    EXPECT_FALSE(word.empty());
    EXPECT_EQ(word.find(U' '), std::u32string::npos);
  }
  EXPECT_EQ(list->byLength, LinesByLengthOf(list->lines));
  // The words are those of the sample's greetings.
  ASSERT_TRUE(ReadText(ws, ws.TextFile).isOk());
  std::u32string sample;
  // The space keeps the end of one line from joining the start of the next into a false match. The
  // words contain no space, so a match lies within one line.
  for (const std::u32string& line : ws.TextLines) sample += line + U" ";
  for (const std::u32string& word : list->lines) {
    EXPECT_NE(sample.find(word), std::u32string::npos);
  }
}

TEST_F(SampleTextTest, AMissingWordListIsReported) {
  // The constructor has already resolved the folders, so this replaces a finished setting with a
  // folder that does not exist.
  ws.folders.ShippedDataFolder = (home.path() / "nowhere").string();
  const Result<WordList> list = readSampleWordList(ws);
  ASSERT_FALSE(list.isOk());
  EXPECT_NE(list.message().find("Lexiweave_words_E.txt"), std::string::npos) << list.message();
}

}  // namespace
}  // namespace rw
