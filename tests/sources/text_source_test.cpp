/*
 * Checks the path of a text from raw bytes to the workspace: decoding, splitting into lines,
 * dropping empty ones, counting characters and indexing the lines by length. The text can come
 * from a file, the quick text field or the editor, and the tests pin down which source wins and
 * when. TextLines, TextCharCount and LinesByLength describe the same text, so a change to the
 * lines has to be followed by a rebuild of the others. TextEdited decides whether ReadText keeps
 * the present lines or goes back to the file.
 */
#include "sources/text_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/random.h"
#include "support/files.h"
#include "support/test_home.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

using Lines = std::vector<std::u32string>;

struct DecodeCase {
  const char* name;
  // Holds the raw file content. Cases with zero bytes pass an explicit length, since a bare
  // literal would end at the first zero. Some literals are split because a hex escape would
  // otherwise swallow a following letter such as e.
  std::string bytes;
  Lines expected;
};

// The surrogate cases decode D83D DE00: 0x3D x 0x400 + 0x200 + 0x10000 gives 0x1F600, one
// character from two units. Bytes that are not valid UTF-8, such as E9 followed by a line break,
// are read as Windows-1252. CR LF counts as one break, but LF CR as two, which leaves an empty
// line between them.
TEST(DecodeTextLinesTest, ReadsEveryEncodingAndLineEnd) {
  const DecodeCase cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\n\xE2\x82\xAC", {U"Grüße", U"€"}},
      {"UTF-8 without BOM", "caf\xC3\xA9\r\n\xF0\x9F\x98\x80", {U"café", U"😀"}},
      {"UTF-16 LE with surrogate pair",
       std::string("\xFF\xFE" "A\0\xE9\0\r\0\n\0\x3D\xD8\x00\xDE", 14),
       {U"Aé", U"😀"}},
      {"UTF-16 BE with surrogate pair",
       std::string("\xFE\xFF\0A\0\xE9\0\r\0\n\xD8\x3D\xDE\x00", 14),
       {U"Aé", U"😀"}},
      {"UTF-16 LE lone surrogate", std::string("\xFF\xFE\x3D\xD8" "B\0", 6), {U"\uFFFDB"}},
      {"UTF-16 LE odd trailing byte", std::string("\xFF\xFE" "A\0B", 5), {U"A"}},
      {"Windows-1252", "\x80 caf\xE9\r\n\x93quoted\x94", {U"€ café", U"“quoted”"}},
      {"Windows-1252 undefined bytes", "\x81\x8D\x8F\x90\x9D", {U"\u0081\u008D\u008F\u0090\u009D"}},
      {"CR LF", "a\r\nb\r\nc", {U"a", U"b", U"c"}},
      {"LF", "a\nb\nc", {U"a", U"b", U"c"}},
      {"CR", "a\rb\rc", {U"a", U"b", U"c"}},
      {"mixed", "a\r\nb\nc\rd", {U"a", U"b", U"c", U"d"}},
      {"LF CR is two breaks", "a\n\rb", {U"a", U"", U"b"}},
      {"final line break adds no line", "a\r\n", {U"a"}},
      {"blank lines kept here", "a\r\n\r\nb\n\n", {U"a", U"", U"b", U""}},
      {"empty", "", {}},
      {"BOM only", "\xEF\xBB\xBF", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeTextLines(c.bytes), c.expected);
  }
}

class TextSourceTest : public test::HomeTest {
 protected:
  std::string writeText(const std::string& name, const std::string& bytes) {
    const fs::path path = home.path() / name;
    // Binary mode keeps the line ends as given on platforms that would translate them. The
    // temporary stream closes at the end of the statement, so the file is complete before its path
    // is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // LinesByLength must name each line 1..TextLastIndex once, never line 0, shortest first.
  void expectLinesByLengthValid() {
    // This is the number of lines minus one: 0 for a single line and -1 for an empty text, and in
    // both cases nothing is indexed. A failed ASSERT here ends only this helper, not the test that
    // called it.
    const int last = ws.TextLastIndex();
    if (last < 1) {
      EXPECT_LE(ws.LinesByLength.size(), 1u) << "no line is indexed";
      return;
    }
    // Positions count from 1, so there is one slot more than there are indexed lines. Slot 0 is
    // filler and its value is not checked.
    ASSERT_EQ(ws.LinesByLength.size(), static_cast<std::size_t>(last) + 1);
    std::vector<int> seen(ws.LinesByLength.begin() + 1, ws.LinesByLength.end());
    std::sort(seen.begin(), seen.end());
    // Once sorted, the entries must read 1, 2, 3 and so on. A duplicate, a zero or an index past
    // the text breaks that run, so the length check below can use the entries as indexes.
    for (int p = 1; p <= last; ++p) ASSERT_EQ(seen[static_cast<std::size_t>(p - 1)], p);
    for (int p = 2; p <= last; ++p) {
      // Equal lengths are accepted in either order, so the sort need not be stable.
      ASSERT_LE(ws.TextLines[static_cast<std::size_t>(ws.LinesByLength[p - 1])].size(),
                ws.TextLines[static_cast<std::size_t>(ws.LinesByLength[p])].size())
          << "position " << p;
    }
  }

  Workspace ws;
};

TEST_F(TextSourceTest, DropsEmptyLinesAndCountsTheRest) {
  const std::string file = writeText("t.txt", "A\r\n\r\n\r\nB\r\n");
  ASSERT_TRUE(ReadText(ws, file));
  EXPECT_EQ(ws.TextLines, (Lines{U"A", U"B"}));
  EXPECT_EQ(ws.TextLastIndex(), 1);
  EXPECT_EQ(ws.TextCharCount, 2);
  ASSERT_EQ(ws.LinesByLength.size(), 2u);
  EXPECT_EQ(ws.LinesByLength[1], 1);
}

TEST_F(TextSourceTest, CountsCharactersNotBytes) {
  const std::string file = writeText("t.txt", "Grüße\n€😀\n");
  ASSERT_TRUE(ReadText(ws, file));
  // Five characters in the first line and two in the second. Line breaks do not count, and the
  // emoji counts as one.
  EXPECT_EQ(ws.TextCharCount, 7);
}

TEST_F(TextSourceTest, ASingleLineIndexesNothing) {
  const std::string file = writeText("t.txt", "only one line\n");
  ASSERT_TRUE(ReadText(ws, file));
  EXPECT_EQ(ws.TextLastIndex(), 0);
  EXPECT_EQ(ws.TextCharCount, 13);
  expectLinesByLengthValid();
}

TEST_F(TextSourceTest, AnEmptyFileGivesAnEmptyText) {
  // A leftover line shows that an empty file replaces the old text instead of being skipped.
  ws.TextLines = {U"old"};
  const std::string file = writeText("t.txt", "\r\n\r\n");
  ASSERT_TRUE(ReadText(ws, file));
  EXPECT_TRUE(ws.TextLines.empty());
  EXPECT_EQ(ws.TextLastIndex(), -1);
  EXPECT_EQ(ws.TextCharCount, 0);
  expectLinesByLengthValid();
}

TEST_F(TextSourceTest, LinesByLengthOrdersByLengthAndNeverIndexesTheFirstLine) {
  // The first line is the shortest of all, yet it must not appear.
  ws.TextLines = {U"", U"ccc", U"a", U"dddd", U"bb", U"eeeee", U"x", U"yy"};
  BuildLinesByLength(ws);
  expectLinesByLengthValid();
  EXPECT_EQ(ws.LinesByLength[1] == 2 || ws.LinesByLength[1] == 6, true);
  EXPECT_EQ(ws.LinesByLength[7], 5);

  // Many lines, so that every gap of the sort is used.
  RandomGenerator random(2024);
  ws.TextLines.clear();
  for (int i = 0; i < 3000; ++i) ws.TextLines.emplace_back(random(60) + 1, U'w');
  BuildLinesByLength(ws);
  expectLinesByLengthValid();

  // Already sorted and reverse sorted.
  ws.TextLines.clear();
  for (int i = 0; i < 500; ++i) ws.TextLines.emplace_back(500 - i, U'r');
  BuildLinesByLength(ws);
  expectLinesByLengthValid();
  // The lengths fall from 500 to 1, so the last line, index 499, has one character and must move
  // to the front.
  EXPECT_EQ(ws.LinesByLength[1], 499);
}

TEST_F(TextSourceTest, AMissingFileReportsAndKeepsTheText) {
  const std::string file = writeText("t.txt", "first\nsecond third\n");
  ASSERT_TRUE(ReadText(ws, file));
  const Lines before = ws.TextLines;
  // A copy of the index, because a failed read must leave it matching the kept lines.
  const auto byLength = ws.LinesByLength;

  const std::string missing = (home.path() / "gone.txt").string();
  const Status status = ReadText(ws, missing);
  ASSERT_FALSE(status);
  EXPECT_NE(status.message().find("gone.txt"), std::string::npos) << status.message();
  EXPECT_EQ(ws.TextLines, before);
  // Still 5 + 12 characters from the first read.
  EXPECT_EQ(ws.TextCharCount, 17);
  EXPECT_EQ(ws.LinesByLength, byLength);

  // A folder in place of the file is no text either, and is not called a huge file.
  const Status folder = ReadText(ws, home.path().string());
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.message().find(home.path().string()), std::string::npos) << folder.message();
  EXPECT_EQ(folder.message().find("too large"), std::string::npos) << folder.message();
  EXPECT_EQ(ws.TextLines, before);
}

TEST_F(TextSourceTest, ReadsOnlyTheStartOfAHugeFile) {
  const fs::path huge = home.path() / "huge.txt";
  std::ofstream(huge) << "first line\nsecond\n";
  fs::resize_file(huge, 300ull * 1024 * 1024);  // sparse: costs no disk and no time
  ASSERT_TRUE(ReadText(ws, huge.string()));
  // The added bytes read as zeros and follow the second line break, so they cannot alter the first
  // two lines, but they may form further ones.
  ASSERT_GE(ws.TextLines.size(), 2u);
  EXPECT_EQ(ws.TextLines[0], U"first line");
  EXPECT_EQ(ws.TextLines[1], U"second");
  EXPECT_LE(ws.TextCharCount, 16ll * 1024 * 1024) << "the rest of the file is never read";
}

TEST_F(TextSourceTest, AnEditedTextIsKeptButStillLosesItsEmptyLines) {
  const std::string file = writeText("t.txt", "from the file\n");
  ws.TextLines = {U"edited", U"", U"xy"};
  // Set by hand here, this flag makes ReadText ignore the file's content while it still cleans and
  // counts the lines.
  ws.TextEdited = true;
  ASSERT_TRUE(ReadText(ws, file));
  EXPECT_EQ(ws.TextLines, (Lines{U"edited", U"xy"}));
  EXPECT_EQ(ws.TextCharCount, 8);
  expectLinesByLengthValid();

  // An edited text does not even need its file.
  ASSERT_TRUE(ReadText(ws, (home.path() / "gone.txt").string()));
  EXPECT_EQ(ws.TextLines, (Lines{U"edited", U"xy"}));
}

TEST_F(TextSourceTest, StopsReadingAtTheLineLimit) {
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes.append("line ").append(std::to_string(i)).append("\r\n");
  const std::string file = writeText("long.txt", bytes);
  ASSERT_TRUE(ReadText(ws, file));
  // Line numbers start at 0, so 32767 lines end with number 32766 and the remaining 7233 lines of
  // the file are dropped.
  ASSERT_EQ(ws.TextLines.size(), 32767u);
  EXPECT_EQ(ws.TextLines.back(), U"line 32766");
  EXPECT_EQ(ws.TextLastIndex(), 32766);
  expectLinesByLengthValid();
}

TEST_F(TextSourceTest, EmptyQuickTextSwitchesItOffAndReadsTheFile) {
  ws.TextFile = writeText("t.txt", "from\n\nthe file\n");
  ws.panel.setValue("QuickBox", 1);
  ws.panel.setText("QuickEdit", "");
  ASSERT_TRUE(UseQuickText(ws));
  // The box has to go off as well, so that the panel agrees with the text now in use, which comes
  // from the file.
  EXPECT_FALSE(ws.panel.checked("QuickBox"));
  EXPECT_EQ(ws.TextLines, (Lines{U"from", U"the file"}));
  EXPECT_EQ(ws.TextCharCount, 12);
}

TEST_F(TextSourceTest, EmptyQuickTextWithAMissingFileReportsAndKeepsTheText) {
  ws.TextFile = (home.path() / "gone.txt").string();
  ws.TextLines = {U"kept"};
  ws.panel.setValue("QuickBox", 1);
  EXPECT_FALSE(UseQuickText(ws));
  // The box is cleared although reading the file failed, so the switch does not depend on the
  // result.
  EXPECT_FALSE(ws.panel.checked("QuickBox"));
  EXPECT_EQ(ws.TextLines, (Lines{U"kept"}));
}

TEST_F(TextSourceTest, QuickTextKeepsItsEmptyLines) {
  ws.TextFile = writeText("t.txt", "not used\n");
  ws.panel.setValue("QuickBox", 1);
  ws.panel.setText("QuickEdit", "Hello\r\n\r\nworld\r\n\r\nagain");
  ASSERT_TRUE(UseQuickText(ws));
  EXPECT_TRUE(ws.panel.checked("QuickBox"));
  // Unlike ReadText, the quick text path keeps blank lines, since they are part of what was typed.
  EXPECT_EQ(ws.TextLines, (Lines{U"Hello", U"", U"world", U"", U"again"}));
}

TEST_F(TextSourceTest, QuickTextLeavesTheLineIndexConsistentWithTheText) {
  // The word art picks words through LinesByLength; after the quick text replaced a long
  // file text by a short one, no index may point past the new text (nor miss its lines).
  std::string bytes;
  // The lengths run from 1 to 7 and repeat. The resulting index names lines up to 99, far beyond
  // the four lines of the quick text that follows.
  for (int i = 0; i < 100; ++i) bytes += std::string(static_cast<std::size_t>(i % 7 + 1), 'w') + "\n";
  ws.TextFile = writeText("t.txt", bytes);
  ASSERT_TRUE(ReadText(ws, ws.TextFile));
  ASSERT_EQ(ws.TextLines.size(), 100u);

  ws.panel.setValue("QuickBox", 1);
  ws.panel.setText("QuickEdit", "one\ntwo two\n\nthree");
  ASSERT_TRUE(UseQuickText(ws));
  ASSERT_EQ(ws.TextLines.size(), 4u);
  expectLinesByLengthValid();
  // The empty line adds nothing to the count but still has a place in the index.
  EXPECT_EQ(ws.TextCharCount, 3 + 7 + 0 + 5);

  // And the other way round: a short file text, then a long quick text.
  ws.TextLines = {U"a", U"b"};
  BuildLinesByLength(ws);
  std::string quick;
  for (int i = 0; i < 50; ++i) quick.append("q").append(std::to_string(i)).append("\n");
  ws.panel.setText("QuickEdit", quick);
  ASSERT_TRUE(UseQuickText(ws));
  ASSERT_EQ(ws.TextLines.size(), 50u);
  expectLinesByLengthValid();
}

TEST_F(TextSourceTest, ShowTextFillsTheEditorWithTheTextAndItsCounts) {
  ws.TextLines = {U"Grüße", U"ab"};
  // Assigning TextLines does not update the counts, and the readouts below depend on them.
  updateTextCounts(ws);
  const TextEditorContent c = ShowText(ws);
  EXPECT_TRUE(ws.TextEditorOpen);
  EXPECT_EQ(c.caption, ws.LanguageText[193]);
  EXPECT_EQ(c.text, "Grüße\r\nab\r\n");
  EXPECT_EQ(c.info, "Number of lines: 1\r\nNumber of characters: 7");
  EXPECT_EQ(c.clientWidth, 400);
  EXPECT_EQ(c.clientHeight, 600);
  EXPECT_EQ(nrCharReadout(ws), "Nr. of characters: 7");
}

TEST_F(TextSourceTest, AnUpdatedEditIsKeptByReadTextUntilAFileIsOpened) {
  ws.TextFile = writeText("t.txt", "from the file\n");
  ASSERT_TRUE(ReadText(ws, ws.TextFile));
  ShowText(ws);
  UpdateEditedText(ws, "edited\r\n\r\nlonger line\r\n");
  EXPECT_TRUE(ws.TextEdited);
  EXPECT_FALSE(ws.TextEditorOpen);
  // Taken over as typed; the counts follow at once.
  EXPECT_EQ(ws.TextLines, (Lines{U"edited", U"", U"longer line"}));
  // 6 + 0 + 11: the blank line is kept at this point and adds no characters.
  EXPECT_EQ(ws.TextCharCount, 17);
  expectLinesByLengthValid();

  // A run re-reads the text: the edit stays (without its empty line), the file is not read.
  ASSERT_TRUE(ReadText(ws, ws.TextFile));
  EXPECT_EQ(ws.TextLines, (Lines{U"edited", U"longer line"}));

  // Opening a text file drops the edit.
  ASSERT_TRUE(OpenTextFile(ws, ws.TextFile));
  // With the flag cleared, later reads take the file again.
  EXPECT_FALSE(ws.TextEdited);
  EXPECT_EQ(ws.TextLines, (Lines{U"from the file"}));
}

TEST_F(TextSourceTest, SavingAnEditWritesTheFileOnlyWhenConfirmed) {
  ws.TextFile = writeText("t.txt", "old text\n");
  ASSERT_TRUE(ReadText(ws, ws.TextFile));
  EXPECT_FALSE(saveEditedTextQuestion(ws).empty());

  // "No": used now, but the next ReadText goes back to the file.
  ShowText(ws);
  ASSERT_TRUE(SaveEditedText(ws, "not saved\nsecond\n", false));
  // The flag stays off, so the unsaved lines last only until the next ReadText.
  EXPECT_FALSE(ws.TextEdited);
  EXPECT_FALSE(ws.TextEditorOpen);
  EXPECT_EQ(ws.TextLines, (Lines{U"not saved", U"second"}));
  expectLinesByLengthValid();
  ASSERT_TRUE(ReadText(ws, ws.TextFile));
  EXPECT_EQ(ws.TextLines, (Lines{U"old text"}));

  // "Yes": the file holds the edit, CR LF after every line, UTF-8 without a byte-order mark.
  ASSERT_TRUE(SaveEditedText(ws, "saved €\nagain", true));
  // Compares bytes, not lines: the euro sign takes three bytes in UTF-8, and the last line gains
  // the CR LF it was typed without.
  EXPECT_EQ(test::readFile(ws.TextFile), "saved \xE2\x82\xAC\r\nagain\r\n");
  ASSERT_TRUE(ReadText(ws, ws.TextFile));
  EXPECT_EQ(ws.TextLines, (Lines{U"saved €", U"again"}));

  // Without a text file there is nowhere to save; the text is still taken over.
  ws.TextFile.clear();
  // The failure concerns the saving alone. The new lines are in use and the editor is closed all
  // the same, so a caller must not take it to mean that nothing changed.
  EXPECT_FALSE(SaveEditedText(ws, "nowhere\n", true));
  EXPECT_EQ(ws.TextLines, (Lines{U"nowhere"}));
  EXPECT_FALSE(ws.TextEditorOpen);
}

TEST_F(TextSourceTest, OpeningAMissingFileKeepsTheTextAndTheFileName) {
  ws.TextFile = writeText("t.txt", "kept\n");
  ASSERT_TRUE(ReadText(ws, ws.TextFile));
  const std::string before = ws.TextFile;
  EXPECT_FALSE(OpenTextFile(ws, (home.path() / "gone.txt").string()));
  // The name must change only after a successful read, otherwise the next run would look for a
  // file that was never opened.
  EXPECT_EQ(ws.TextFile, before);
  EXPECT_EQ(ws.TextLines, (Lines{U"kept"}));
}

TEST_F(TextSourceTest, ReadsUtf16AndWindows1252Files) {
  // The length of 14 is the mark plus six two-byte units, and it has to be adjusted whenever the
  // literal changes.
  const std::string utf16le("\xFF\xFE" "A\0\r\0\n\0\r\0\n\0\xE9\0", 14);
  ASSERT_TRUE(ReadText(ws, writeText("le.txt", utf16le)));
  EXPECT_EQ(ws.TextLines, (Lines{U"A", U"é"}));
  const std::string utf16be("\xFE\xFF\0B\0\n\x20\xAC", 8);
  ASSERT_TRUE(ReadText(ws, writeText("be.txt", utf16be)));
  EXPECT_EQ(ws.TextLines, (Lines{U"B", U"€"}));
  // EF would begin a three-byte UTF-8 sequence, but a plain v follows, so the bytes are taken as
  // Windows-1252, where 80 is the euro sign.
  ASSERT_TRUE(ReadText(ws, writeText("ansi.txt", "na\xEFve\r\n\x80 5\r\n")));
  EXPECT_EQ(ws.TextLines, (Lines{U"naïve", U"€ 5"}));
  EXPECT_EQ(ws.TextCharCount, 8);
}

}  // namespace
}  // namespace rw
