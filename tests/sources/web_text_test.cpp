/*
 * Checks the way from a web address to the lines of text in ws. stripWebLine cleans one line,
 * webTextLines splits and decodes a page, FetchPage downloads it, ReadURL stores its lines, and
 * ReadText chooses between page and file. The network tests run against a TestHttpServer on this
 * machine, whose handler decides what each request gets. Failure messages start with LanguageText
 * 315 for an error status and with 314 for the timeout, redirect and address failures.
 */
#include "sources/web_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sources/text_source.h"
#include "support/http_server.h"
#include "support/test_home.h"

namespace rw {
namespace {

using Lines = std::vector<std::u32string>;
using test::TestHttpServer;

// The expected values follow from four steps: characters that are not letters become spaces, each
// tag word becomes a space, runs of spaces shrink to one, and a leading space goes. So "<br>"
// turns into spaces only, then one space, then nothing, while "tdiv" keeps the space left by "div"
// and ends as "t ".
TEST(StripWebLineTest, KeepsOnlyLettersAndRemovesTheTagWords) {
  struct Case {
    const char* name;
    std::u32string in;
    std::u32string out;
  } cases[] = {
      {"punctuation and digits become spaces, the trailing one stays", U"Hello, world 2024!",
       U"Hello world "},
      {"a br tag leaves nothing", U"<br>", U""},
      {"tags are cut out of words", U"brown", U"own"},
      {"the search is case-sensitive", U"BR Br UL ul", U"BR Br ul"},
      // "div" comes before "td" in the list: removing it first leaves no "td" to find.
      {"the list order decides", U"tdiv", U"t "},
      {"img before alt", U"imgalt", U"" },
      {"h1 never matches: its digit is gone first", U"h1", U"h "},
      {"accented letters of the 8-bit range become spaces", U"café olé", U"caf ol "},
      {"characters above 255 stay", U"Ωmega →", U"Ωmega →"},
      {"only one leading space goes", U"  x", U"x"},
      {"markup of a paragraph, tr cut out of intro", U"<p class=\"intro\">Dear reader</p>",
       U"p in o Dear reader p "},
  };
  for (const Case& c : cases) {
    // Names the failing row, since all rows share the one EXPECT_EQ below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stripWebLine(c.in), c.out);
  }
}

TEST(WebTextLinesTest, KeepsLinesLongerThanOneCharacter) {
  // The literal is split before the last "e" because a hex escape takes in every hex digit that
  // follows it. The sharp s is a letter of the 8-bit range, so it turns into a space.
  const std::string page =
      "<html>\r\n<body>\r\nHello, world 2024!\r\n<br>\r\nA\r\n\r\n</body></html>\n"
      "Gro\xC3\x9F" "e\n";
  // The tag lines come out empty and "A" has a single character, so none of them is kept.
  EXPECT_EQ(webTextLines(page), (Lines{U"Hello world ", U"Gro e"}));
  // Not UTF-8: read as Windows-1252, where 0xE9 is é, which becomes a space.
  EXPECT_EQ(webTextLines("caf\xE9 noir\n"), (Lines{U"caf noir"}));
  EXPECT_TRUE(webTextLines("").empty());
}

class WebTextTest : public test::HomeTest {
 protected:
  // Clients differ in which spelling they read, so both are set. The last argument, 1, replaces a
  // value that is already there, and the setting lasts for the rest of the process.
  void SetUp() override {
    // A proxy from the environment would stand between the client and 127.0.0.1.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
  }
  std::string writeText(const std::string& bytes) {
    const auto path = home.path() / "t.txt";
    // Binary mode keeps the line ends exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  Workspace ws;
};

TEST_F(WebTextTest, ReadsTheWordsOfAPage) {
  TestHttpServer server([](const std::string&) {
    return TestHttpServer::response(
        200, "<html><body>\r\nHello, world 2024!\r\n<br>\r\n</body></html>\r\n",
        "Content-Type: text/html\r\n");
  });
  ws.panel.setText("URL", server.url("/page.html"));
  ws.TextLines = {U"old"};
  Result<bool> read = ReadURL(ws);
  ASSERT_TRUE(read) << read.message();
  // The result has two layers: whether reading worked at all, and whether it gave new text. Here
  // both are true and the old line is replaced, not added to.
  EXPECT_TRUE(*read);
  EXPECT_EQ(ws.TextLines, (Lines{U"Hello world "}));

  // ReadText with URLBox: the page replaces the file's text, and the counts follow.
  ws.panel.setValue("URLBox", 1);
  std::string webMessage;
  ASSERT_TRUE(ReadText(ws, writeText("one\ntwo\n"), &webMessage));
  EXPECT_EQ(webMessage, "");
  EXPECT_EQ(ws.TextLines, (Lines{U"Hello world "}));
  // "Hello world " has 12 characters with its trailing space; the file's "one" and "two" would
  // have given 6.
  EXPECT_EQ(ws.TextCharCount, 12);
}

TEST_F(WebTextTest, AnEmptyPageLeavesTheTextAlone) {
  TestHttpServer server([](const std::string&) { return TestHttpServer::response(200, ""); });
  ws.panel.setText("URL", server.url("/"));
  ws.TextLines = {U"kept"};
  Result<bool> read = ReadURL(ws);
  ASSERT_TRUE(read) << read.message();
  // A page without text is no error, but the false tells the caller that TextLines was not
  // touched.
  EXPECT_FALSE(*read);
  EXPECT_EQ(ws.TextLines, (Lines{U"kept"}));
}

TEST_F(WebTextTest, AnErrorStatusIsText315AndTheFileTextStays) {
  TestHttpServer server(
      [](const std::string&) { return TestHttpServer::response(404, "<h1>Not found</h1>"); });
  ws.panel.setText("URL", server.url("/missing"));
  ws.TextLines = {U"kept"};
  Result<bool> read = ReadURL(ws);
  ASSERT_FALSE(read);
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(read.message().rfind(ws.LanguageText[315], 0), 0u) << read.message();
  EXPECT_NE(read.message().find("404"), std::string::npos) << read.message();
  EXPECT_EQ(ws.TextLines, (Lines{U"kept"}));

  // Through ReadText: the run goes on with the file's text as loaded, empty lines included,
  // and the counts describe that text (no stale line index).
  ws.panel.setValue("URLBox", 1);
  std::string webMessage;
  // ReadText still succeeds when the page fails; the reason comes back through webMessage alone.
  ASSERT_TRUE(ReadText(ws, writeText("A\n\nBB\n"), &webMessage));
  EXPECT_EQ(webMessage, read.message());
  EXPECT_EQ(ws.TextLines, (Lines{U"A", U"", U"BB"}));
  // "A" and "BB" make 3 characters. The empty line adds none but still has its entry in
  // LinesByLength.
  EXPECT_EQ(ws.TextCharCount, 3);
  EXPECT_EQ(ws.LinesByLength.size(), 3u);
}

TEST_F(WebTextTest, AServerThatNeverAnswersTimesOut) {
  // An empty reply makes the server hold the connection open, so only the client's own time limit
  // can end the wait.
  TestHttpServer server([](const std::string&) { return std::string(); });
  ws.panel.setText("URL", server.url("/slow"));
  FetchLimits limits;
  limits.totalTimeoutMs = 1000;
  Result<bool> read = ReadURL(ws, limits);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.message().rfind(ws.LanguageText[314], 0), 0u) << read.message();
  // The request did arrive, and it was not sent a second time after the timeout.
  EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(WebTextTest, RedirectsAreBoundedAndStayOnHttp) {
  TestHttpServer loop([](const std::string&) {
    return TestHttpServer::response(302, "", "Location: /again\r\n");
  });
  Result<std::string> page = FetchPage(ws, loop.url("/start"));
  ASSERT_FALSE(page);
  EXPECT_EQ(page.message().rfind(ws.LanguageText[314], 0), 0u) << page.message();
  // The first request plus one for each redirect allowed; the next Location is no longer followed.
  EXPECT_EQ(loop.requestCount(), 1 + FetchLimits{}.maxRedirects);

  TestHttpServer toFile([](const std::string&) {
    return TestHttpServer::response(302, "", "Location: file:///etc/passwd\r\n");
  });
  page = FetchPage(ws, toFile.url("/"));
  ASSERT_FALSE(page);
  EXPECT_EQ(page.message().rfind(ws.LanguageText[314], 0), 0u) << page.message();

  // One redirect to a page is followed.
  TestHttpServer once([](const std::string& line) {
    // The space after /final ends the path, so a longer path with the same beginning would not
    // match.
    if (line.rfind("GET /final ", 0) == 0) return TestHttpServer::response(200, "Arrived here");
    return TestHttpServer::response(301, "", "Location: /final\r\n");
  });
  page = FetchPage(ws, once.url("/first"));
  ASSERT_TRUE(page) << page.message();
  EXPECT_EQ(*page, "Arrived here");
}

TEST_F(WebTextTest, OtherSchemesAreRefusedBeforeConnecting) {
  TestHttpServer server([](const std::string&) { return TestHttpServer::response(200, "x"); });
  const std::string port = std::to_string(server.port());
  for (const std::string& address : std::vector<std::string>{
           "ftp://127.0.0.1:" + port + "/", "file:///etc/passwd", "gopher://127.0.0.1:" + port,
        "127.0.0.1:" + port, "", "http://", "http:///path", "http://127.0.0.1:" + port + "/a b"}) {
    SCOPED_TRACE(address);
    Result<std::string> page = FetchPage(ws, address);
    ASSERT_FALSE(page);
    EXPECT_EQ(page.message().rfind(ws.LanguageText[314], 0), 0u) << page.message();
  }
  // The server also counts a connection that closes without sending a request, so zero means more
  // than that no page was asked for.
  EXPECT_EQ(server.requestCount(), 0);
  // The scheme is matched without regard to case, and https is accepted as well as http.
  EXPECT_TRUE(isFetchableAddress("HTTPS://example.org/x"));
}

TEST_F(WebTextTest, APageOverTheSizeCapIsRefused) {
  const std::string big(5000, 'a');
  // The handler holds `big` by reference from the server's thread. `big` is declared first, so it
  // outlives the server, whose destructor joins that thread.
  TestHttpServer server([&](const std::string&) { return TestHttpServer::response(200, big); });
  FetchLimits limits;
  limits.maxBytes = 1000;
  Result<std::string> page = FetchPage(ws, server.url("/big"), limits);
  ASSERT_FALSE(page);
  EXPECT_NE(page.message().find("larger than 1000 bytes"), std::string::npos) << page.message();
  // The limit is inclusive: a page of exactly maxBytes bytes still passes.
  limits.maxBytes = 5000;
  page = FetchPage(ws, server.url("/big"), limits);
  ASSERT_TRUE(page) << page.message();
  EXPECT_EQ(page->size(), 5000u);
}

}  // namespace
}  // namespace rw
