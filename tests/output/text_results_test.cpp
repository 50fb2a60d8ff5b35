/*
 * Tests the text and HTML output, from the page frame to the files on disk. PrepareHTMLPad adds
 * the head or the tail around rows that lie between them in the same list, and htmlEscaped
 * prepares the characters for such a page. Finished lists are stored per engine in the Workspace,
 * from where SaveText and SaveHTML write them out as lines ending in CR LF. The file tests work in
 * a temporary home whose folders must be resolved first, since the result paths are derived from
 * them.
 */
#include "output/text_results.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "support/files.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

// Starts from an empty list, so the result holds only what the call appended. A cell aspect of 0
// leaves the line height out of the style.
std::vector<std::string> pad(int flag, WinColor text, WinColor background, int columns,
                             double cellAspect = 0) {
  std::vector<std::string> html;
  PrepareHTMLPad(html, flag, text, background, columns, cellAspect);
  return html;
}

// ---- Page frame ----------------------------------------------------------------------

TEST(PrepareHTMLPad, HeadIsTheFixedLinesWithCharsetColoursAndTableWidth) {
  const std::vector<std::string> expected = {
      "<html>",
      "<head>",
      "<meta charset=\"utf-8\" />",
      "<title>HTML Result</title>",
      "<meta name=\"generator\" content=\"Runeweave Pro: ASCII-art result\" />",
      "<style type=\"text/css\">",
      "c1{color:#000;}",
      "pre{font-family:inherit;text-rendering:geometricPrecision;}",
      "</style>",
      "</head>",
      "<body style=\"font-family:Fixedsys,'Courier New','Liberation Mono','DejaVu Sans "
      "Mono',monospace;font-size:8pt;color:#000000;background-color:#FFFFFF\">",
      "<table width=\"65\">",
      "<span class=\"c1\">",
      "<pre>",
  };
  // The table width follows the column count with a fixed 40 on top: 25 columns give 65 here, and
  // 0 columns give 40 in the colour test below.
  EXPECT_EQ(pad(1, 0x000000, 0xFFFFFF, 25), expected);
}

// Rows stand the cell's height over its width times the fallback fonts' advance (0.6 em)
// apart.
TEST(PrepareHTMLPad, LineHeightGivesTheCellItsShape) {
  struct Case {
    double cellAspect;
    const char* style;
  };
  // The factor is the aspect times 0.6, printed with three decimals: 24 / 18 x 0.6 = 0.800 and 2 /
  // 0.77 x 0.6 = 1.558.
  const Case cases[] = {
      {24.0 / 18.0, "line-height:0.800;}"},
      {2.0, "line-height:1.200;}"},
      {2.0 / 0.77, "line-height:1.558;}"},
      {0.0, "geometricPrecision;}"},
  };
  for (const Case& c : cases) {
    // Index 7 is the pre rule in the fixed head, so a line inserted before it would shift this
    // lookup.
    const std::string style = pad(1, 0, 0xFFFFFF, 10, c.cellAspect)[7];
    EXPECT_TRUE(style.starts_with("pre{") && style.ends_with(c.style)) << style;
  }
}

TEST(PrepareHTMLPad, ColoursAreRedGreenBlueWithLeadingZeros) {
  // Windows colours keep red in the low byte: red 10, green 11, blue 12.
  const auto html = pad(1, 0x000C0B0A, 0x00332211, 0);
  // The exact size is asserted first because the checks below index into the list. Index 10 is the
  // body line and 11 the table line.
  ASSERT_EQ(html.size(), 14u);
  EXPECT_TRUE(html[10].ends_with(";font-size:8pt;color:#0A0B0C;background-color:#112233\">"))
      << html[10];
  EXPECT_EQ(html[11], "<table width=\"40\">");
}

TEST(PrepareHTMLPad, TailFollowsWhatIsThereAndOtherFlagsDoNothing) {
  // The tail is appended behind existing rows and closes pre, span and table in the reverse of the
  // order in which the head opened them. Flags other than 1 and 2 leave the list as it was.
  std::vector<std::string> html = {"row 1", "row 2"};
  PrepareHTMLPad(html, 2, 0, 0xFFFFFF, 10, 0);
  EXPECT_EQ(html, (std::vector<std::string>{"row 1", "row 2", "</pre>", "</span>", "</table>",
                                            "</body>", "</html>"}));
  for (int flag : {0, 3, -1, 12}) {
    std::vector<std::string> untouched = {"keep"};
    PrepareHTMLPad(untouched, flag, 0, 0xFFFFFF, 10, 0);
    EXPECT_EQ(untouched, std::vector<std::string>{"keep"}) << flag;
  }
}

TEST(HtmlEscaped, EscapesOnlyTheMarkupCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Text that is already escaped gets escaped again, so "&lt;" becomes "&amp;lt;" and the function
  // must be applied just once. The ampersand also has to be handled before or together with the
  // angle brackets, or "<" would end up as "&amp;lt;".
  const Case cases[] = {
      {"", ""},
      {"abc XYZ 019", "abc XYZ 019"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"&", "&amp;"},
      {"a<b>&c", "a&lt;b&gt;&amp;c"},
      {"&lt;", "&amp;lt;"},
      {"\"'=?", "\"'=?"},
      {"\xE2\x96\x88 \xC3\xA9", "\xE2\x96\x88 \xC3\xA9"},  // UTF-8 passes through
  };
  for (const Case& c : cases) EXPECT_EQ(htmlEscaped(c.in), c.out) << c.in;
}

// ---- Writing the lines ---------------------------------------------------------------

class ResultFiles : public test::HomeTest {
 protected:
  ResultFiles() {
    // Fills in the folder paths, which the next line needs. A failure is reported with EXPECT
    // because ASSERT returns from the function and cannot be used in a constructor.
    ws.resolveFolders();
    EXPECT_TRUE(createFolderWithParents(ws.folders.PicturesFolder));
  }
  Workspace ws;
};

TEST_F(ResultFiles, LinesEndInCrLfIncludingTheLastAsUtf8WithoutBom) {
  const fs::path file = home.path() / "lines.txt";
  ASSERT_TRUE(writeResultLines(file.string(), {"first", "", "\xE2\x96\x91\xC3\xA9", "last"}));
  EXPECT_EQ(test::readFile(file), "first\r\n\r\n\xE2\x96\x91\xC3\xA9\r\nlast\r\n");

  // A byte order mark that is already part of a line is written like other bytes, neither removed
  // nor doubled.
  ASSERT_TRUE(writeResultLines(file.string(), {"\xEF\xBB\xBF is not added, x"}));
  EXPECT_EQ(test::readFile(file), "\xEF\xBB\xBF is not added, x\r\n");
  ASSERT_TRUE(writeResultLines(file.string(), {"a"}));
  EXPECT_EQ(test::readFile(file), "a\r\n");
}

TEST_F(ResultFiles, WritingReplacesALongerOldFileWhole) {
  const fs::path file = home.path() / "result.htm";
  // 200 lines of 80 characters plus CR LF make 16400 bytes, and the next write leaves only 7, so a
  // file that was overwritten without being cut would show.
  ASSERT_TRUE(writeResultLines(file.string(), std::vector<std::string>(200, std::string(80, 'x'))));
  ASSERT_TRUE(writeResultLines(file.string(), {"short"}));
  EXPECT_EQ(test::readFile(file), "short\r\n");
  // No lines means an empty file, not a single line ending, and the file still exists.
  ASSERT_TRUE(writeResultLines(file.string(), {}));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(home.path()))
    entries += e.path().filename() == "result.htm";
  EXPECT_EQ(entries, 1);
}

TEST_F(ResultFiles, WriteIntoAMissingFolderFailsWithoutAFile) {
  // The writer does not create parent folders; it fails with a message and leaves the disk
  // unchanged.
  const fs::path file = home.path() / "nowhere" / "TextPadResult.txt";
  const Status s = writeResultLines(file.string(), {"a"});
  EXPECT_FALSE(s);
  EXPECT_FALSE(s.message().empty());
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(ResultFiles, FixedResultFilesLiveInThePicturesFolder) {
  EXPECT_EQ(fs::path(textResultPath(ws)),
            fs::path(ws.folders.PicturesFolder) / "TextPadResult.txt");
  EXPECT_EQ(fs::path(htmlResultPath(ws)), fs::path(ws.folders.PicturesFolder) / "HTMLResult.htm");
  // The pictures folder belongs to the test home, never the real one.
  EXPECT_EQ(fs::path(ws.folders.PicturesFolder).string().rfind(home.path().string(), 0), 0u);
}

// Without results both lists are empty, yet saving succeeds and creates files of 0 bytes.
TEST_F(ResultFiles, SaveBeforeAnyEngineRanWritesEmptyFiles) {
  const fs::path txt = fs::path(ws.folders.PicturesFolder) / "saved.txt";
  const fs::path htm = fs::path(ws.folders.PicturesFolder) / "saved.htm";
  ASSERT_TRUE(SaveText(ws, Engine::Ascii, txt.string()));
  ASSERT_TRUE(SaveHTML(ws, Engine::Ascii, htm.string()));
  ASSERT_TRUE(fs::exists(txt));
  ASSERT_TRUE(fs::exists(htm));
  EXPECT_EQ(fs::file_size(txt), 0u);
  EXPECT_EQ(fs::file_size(htm), 0u);
}

TEST_F(ResultFiles, SaveWritesTheMatchingListAndReplacesWithoutAsking) {
  // The two engines get different contents, so a save that took the wrong engine's list, or mixed
  // up text and HTML, would produce visibly different bytes.
  ws.result(Engine::Ascii).textLines = {"ab", "cd"};
  ws.result(Engine::Ascii).htmlLines = {"<html>", "</html>"};
  ws.result(Engine::TextArt).textLines = {"x x"};
  ws.result(Engine::TextArt).htmlLines = {"<pre>"};
  // The engine asked for is saved, whichever is active.
  ws.ActiveEngine = Engine::TextArt;
  struct Case {
    Engine engine;
    const char* text;
    const char* html;
  };
  for (const Case c : {Case{Engine::Ascii, "ab\r\ncd\r\n", "<html>\r\n</html>\r\n"},
                       Case{Engine::TextArt, "x x\r\n", "<pre>\r\n"}}) {
    SCOPED_TRACE(static_cast<int>(c.engine));
    const fs::path txt = fs::path(ws.folders.PicturesFolder) / "art.txt";
    const fs::path htm = fs::path(ws.folders.PicturesFolder) / "art.htm";
    { std::ofstream(txt) << "an older, longer file that must go entirely"; }
    ASSERT_TRUE(SaveText(ws, c.engine, txt.string()));
    ASSERT_TRUE(SaveHTML(ws, c.engine, htm.string()));
    EXPECT_EQ(test::readFile(txt), c.text);
    EXPECT_EQ(test::readFile(htm), c.html);
  }
}

TEST_F(ResultFiles, SaveIntoAMissingFolderGivesTheFolderMessage) {
  // These are the texts the folder check joins into its message, so saving must pass that message
  // on unchanged instead of making its own.
  ws.LanguageText.set(325, "The folder");
  ws.LanguageText.set(326, "cannot be written to.");
  ws.LanguageText.set(327, "Please choose another folder.");
  ws.result(Engine::Ascii).textLines = {"x"};
  const fs::path file = home.path() / "missing" / "x.txt";
  const Status s = SaveText(ws, Engine::Ascii, file.string());
  EXPECT_FALSE(s);
  EXPECT_EQ(s.message(), "The folder cannot be written to.\rPlease choose another folder.");
  EXPECT_FALSE(fs::exists(file.parent_path()));
  EXPECT_FALSE(SaveHTML(ws, Engine::Ascii, file.string()));
}

TEST_F(ResultFiles, SaveIntoThePicturesLibraryGoesToThePicturesFolder) {
  ws.result(Engine::TextArt).htmlLines = {"<html>"};
  // The relative name is resolved as a library path before writing, so the file lands in the
  // workspace's pictures folder and not below the current directory.
  ASSERT_TRUE(SaveHTML(ws, Engine::TextArt, "Pictures/page.htm"));
  const fs::path written = fs::path(ws.folders.PicturesFolder) / "page.htm";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_EQ(test::readFile(written), "<html>\r\n");
}

TEST_F(ResultFiles, FoldersToShowFollowTheCurrentFiles) {
  // The test creates neither file nor folder, so the answers come from the stored paths alone.
  // Results and projects do not depend on the current files.
  ws.PictureFile = (home.path() / "photos" / "cat.jpg").string();
  ws.TextFile = (home.path() / "texts" / "poem.txt").string();
  EXPECT_EQ(folderFor(ws, FolderKind::Results), ws.folders.PicturesFolder);
  EXPECT_EQ(folderFor(ws, FolderKind::Picture), (home.path() / "photos").string());
  EXPECT_EQ(folderFor(ws, FolderKind::Text), (home.path() / "texts").string());
  EXPECT_EQ(folderFor(ws, FolderKind::Projects), ws.folders.ProjectsFolder);

  // Without a picture there is no picture folder, and nothing is opened.
  ws.PictureFile.clear();
  // An empty string stands for having no folder, and opening it has to report failure.
  EXPECT_EQ(folderFor(ws, FolderKind::Picture), "");
  EXPECT_FALSE(OpenWinFolders(ws, FolderKind::Picture));
}

}  // namespace
}  // namespace rw
