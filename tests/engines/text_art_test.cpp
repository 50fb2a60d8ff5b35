/*
 * Checks the engine that draws a short writing in a large "macro" font and replaces its inked
 * pixels with characters of a small "micro" font. The fixture sets panel values, calls
 * StartWordText through run(), and the tests then read the text rows, HTML rows, placed list and
 * picture left in the workspace's text art result. Expected values are mostly measured with the
 * same TextRenderer and fonts the panel selects, so the panel must be set before macroFont() or
 * microFont() is asked. The last tests cover filling the two font lists and choosing their start
 * entries.
 */
#include "engines/text_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "engines/colors.h"
#include "platform/numbers.h"
#include "platform/utf.h"
#include "support/files.h"
#include "support/pixels.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

using test::kWhite;
// Lines of the HTML page around the engine's rows: the head ends with <pre> and the tail begins
// with </pre>. A change to the page frame must be followed here, or htmlRows() cuts in the wrong
// place.
constexpr std::size_t kHeadLines = 14;
constexpr std::size_t kTailLines = 5;

// Which pixels of a glyph drawn at (0, 0) are inked, on a mask of the given width.
std::vector<std::vector<bool>> inkOf(TextRenderer& text, FontSpec font, char32_t c, int width) {
  // Black on the white bitmap, so that ink can be told from ground whatever colour the caller's
  // font carries.
  font.color = 0;
  const int height = text.textHeight(font);
  Bitmap32 b(width, height, kWhite);
  text.drawAliased(b, font, 0, 0, std::u32string_view(&c, 1));
  std::vector<std::vector<bool>> ink(static_cast<std::size_t>(height),
                                     std::vector<bool>(static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    // Alpha is masked out and anything other than pure white counts as ink. The result is indexed
    // row first, then column.
    for (int x = 0; x < width; ++x) ink[y][x] = (b.pixel(x, y) & 0x00FFFFFFu) != 0x00FFFFFFu;
  }
  return ink;
}

class TextArtTest : public test::HomeTest {
 protected:
  // The generator is seeded before the lists are filled because filling draws random start
  // entries; useFonts then replaces those with fixed fonts.
  TextArtTest() {
    ws.resolveFolders();
    ws.random.seed(31337);
    ws.TextArtFonts = FillTextArtFontLists(
        ws.panel, ws.random,
        {"DejaVu Sans", "DejaVu Sans Mono", "Liberation Mono", "Liberation Sans"});
    useFonts("Liberation Sans", 12, "Liberation Mono", 8);
  }

  // Looks the names up in the filled list, since the boxes hold indexes. The two tests are
  // independent, so one family can serve as both fonts, and a name not in the list leaves its box
  // as it was.
  void useFonts(const std::string& macro, int macroSize, const std::string& micro, int microSize) {
    for (std::size_t i = 0; i < families.size(); ++i) {
      if (families[i] == macro) ws.panel.setValue("MacroBox", static_cast<int>(i));
      if (families[i] == micro) ws.panel.setValue("MicroBox", static_cast<int>(i));
    }
    ws.panel.setValue("MacroSizeBar", macroSize);
    ws.panel.setValue("MicroSizeBar", microSize);
  }

  FontSpec macroFont() const {
    FontSpec f;
    f.face = families[static_cast<std::size_t>(ws.panel.value("MacroBox"))];
    f.size = ws.panel.value("MacroSizeBar");
    f.bold = ws.panel.checked("BoldBox");
    f.italic = ws.panel.checked("ItalicBox");
    return f;
  }
  // Starts from the macro font, so bold and italic apply to both fonts; only face and size differ.
  FontSpec microFont() const {
    FontSpec f = macroFont();
    f.face = families[static_cast<std::size_t>(ws.panel.value("MicroBox"))];
    f.size = ws.panel.value("MicroSizeBar");
    return f;
  }

  // A run's answer with the picture of the text art's result after it.
  struct TextArtRun {
    // False as well when the run failed, since run() then returns a default TextArtRun.
    bool ran = false;  // made a new result
    std::optional<std::string> declined;
    bool quiet = false;
    std::string warning;
    Bitmap32 picture;
  };

  // Puts the writing into the panel, runs the engine and gathers its answer. The picture is
  // copied, so it stays comparable after a later run replaces the result. Rows and placed list are
  // not copied: read them through art() before running again.
  TextArtRun run(const std::string& writing, const EngineOutputs& outputs = {}) {
    ws.panel.setText("ASCIIText", writing);
    RunContext silent;
    Result<EngineRun> r = StartWordText(ws, silent, text, outputs);
    EXPECT_TRUE(r.isOk()) << r.message();
    // Reading the value of a failed Result is avoided here; the expectation above has already
    // recorded the failure.
    if (!r.isOk()) return {};
    // A run either makes its result or says why it did not.
    EXPECT_NE(r->completed, r->declined.has_value());
    return {r->completed && !r->declined, r->declined, r->quiet, r->warning, art().picture};
  }

  EngineResult& art() { return ws.result(Engine::TextArt); }
  const EngineResult& art() const { return ws.result(Engine::TextArt); }

  // The engine's rows, without the page frame.
  std::vector<std::string> htmlRows() const {
    // The length test protects the iterator arithmetic below. A bare page of 14 + 5 = 19 lines
    // passes it and gives no rows.
    const auto& html = art().htmlLines;
    if (html.size() < kHeadLines + kTailLines) return {};
    return {html.begin() + kHeadLines, html.end() - kTailLines};
  }

  Workspace ws;
  TextRenderer text;
  // Bound to the workspace's own list, so it sees the families the constructor assigns later. It
  // must stay declared after ws, which has to exist when the reference is bound.
  const std::vector<std::string>& families = ws.TextArtFonts;
};

TEST_F(TextArtTest, EveryInkedMacroPixelBecomesOneMicroCharacter) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "own characters" : "fixed character");
    ws.panel.setValue(own ? "OwnChrRadio" : "UseXChrRadio", 1);
    const TextArtRun r = run("A");
    ASSERT_TRUE(r.ran);
    const FontSpec macro = macroFont();
    const int w = text.textWidth(macro, U"A");
    const int h = text.textHeight(macro);
    // The mask is as wide as an "M", and the loop below reads columns 0 to w - 1, so the letter
    // tested may not be wider than that.
    const auto ink = inkOf(text, macro, U'A', text.textWidth(macro, U"M"));
    ASSERT_EQ(art().textLines.size(), static_cast<std::size_t>(h));
    int inked = 0;
    for (int y = 0; y < h; ++y) {
      const std::string& line = art().textLines[y];
      ASSERT_EQ(line.size(), static_cast<std::size_t>(w));
      for (int x = 0; x < w; ++x) {
        EXPECT_EQ(line[x], ink[y][x] ? (own ? 'A' : 'x') : ' ') << x << "," << y;
        inked += ink[y][x];
      }
    }
    ASSERT_GT(inked, 10);
    // Neither "A", "x" nor the space needs escaping, so the HTML rows equal the plain ones here.
    EXPECT_EQ(htmlRows(), art().textLines);

    const int cw = 7;  // the micro font's "M"
    const int ch = 9;  // its text height 12 / 1.4, rounded
    EXPECT_EQ(r.picture.width(), w * cw);
    EXPECT_EQ(r.picture.height(), h * ch);
    // Blank pixels are not recorded: the list holds one entry per inked pixel, while the text rows
    // hold a space for the others.
    ASSERT_EQ(art().placed.PlacedCount(), static_cast<std::size_t>(inked));
    EXPECT_EQ(ws.placed.PlacedCount(), 0u);  // the working list went to the result
    for (const TPlaced& p : art().placed.entries()) {
      EXPECT_EQ(p.X % cw, 0);
      EXPECT_EQ(p.Y % ch, 0);
      EXPECT_EQ(p.Size, 8);
      EXPECT_EQ(p.Color, ws.HtmlTextColor());
      EXPECT_EQ(p.Text, own ? U"A" : U"x");
      // Dividing by the cell size leads back to the macro pixel: X = 21 with cells 7 wide is
      // column 3.
      EXPECT_TRUE(ink[p.Y / ch][p.X / cw]);
    }
    EXPECT_NE(r.picture, Bitmap32(w * cw, h * ch, kWhite));
    EXPECT_TRUE(ws.ResultMade);
    EXPECT_FALSE(ws.EngineBusy);
  }
}

TEST_F(TextArtTest, AtMost255CharactersAreAccepted) {
  struct Case {
    std::u32string writing;
    bool runs;
  };
  for (const Case& c : {Case{std::u32string(255, U'i'), true}, Case{std::u32string(256, U'i'), false},
                        Case{std::u32string(255, U'\u00E9'), true},  // characters, not bytes
                        Case{std::u32string(256, U'\u00E9'), false}}) {
    SCOPED_TRACE(c.writing.size());
    // An earlier result is planted before each case, so that a refused writing can be shown to
    // leave rows, placed list and picture untouched.
    art().textLines = {"earlier"};
    art().placed.clear();
    art().placed.RecordPlaced(1, 2, 0, U"e", 8, 0);
    art().picture = Bitmap32(2, 2, kWhite);
    const TextArtRun r = run(toUtf8(c.writing));
    EXPECT_EQ(r.ran, c.runs);
    EXPECT_FALSE(ws.EngineBusy);
    if (c.runs) {
      ASSERT_FALSE(art().textLines.empty());
      // A row has one character per pixel column, so its length is the writing's width in pixels.
      // It is counted in characters, because a UTF-8 character may take several bytes.
      EXPECT_EQ(toUtf32(art().textLines[0]).size(),
                static_cast<std::size_t>(text.textWidth(macroFont(), c.writing)));
    } else {
      EXPECT_TRUE(r.quiet);  // typing on must not bring up a message
      EXPECT_EQ(art().textLines, std::vector<std::string>{"earlier"});
      EXPECT_EQ(art().placed.PlacedCount(), 1u);
      EXPECT_EQ(r.picture, Bitmap32(2, 2, kWhite));
    }
  }
}

TEST_F(TextArtTest, CharEditKeepsOnlyItsFirstCharacter) {
  // The engine writes the shortened text back into the panel, and only that one character may
  // appear in the rows.
  ws.panel.setText("CharEdit", "xyz");
  run("H");
  EXPECT_EQ(ws.panel.text("CharEdit"), "x");
  std::set<char> used;
  for (const std::string& line : art().textLines) used.insert(line.begin(), line.end());
  EXPECT_EQ(used, (std::set<char>{' ', 'x'}));

  ws.panel.setText("CharEdit", "\xC3\xA9z");  // "éz": the first character is two bytes
  run("H");
  EXPECT_EQ(ws.panel.text("CharEdit"), "\xC3\xA9");

  // An empty CharEdit does nothing at all.
  ws.panel.setText("CharEdit", "");
  // Planted to show that the quiet refusal keeps the previous result.
  art().textLines = {"earlier"};
  const TextArtRun empty = run("H");
  EXPECT_FALSE(empty.ran);
  EXPECT_TRUE(empty.quiet);
  EXPECT_EQ(art().textLines, std::vector<std::string>{"earlier"});
}

// Normally a row is the micro font's text height / 1.4, rounded: 14 gives 10 and 15 gives 10.7, so
// 11. With ASCIIVwBox set the full text height is used.
TEST_F(TextArtTest, RowHeightFollowsAsciiView) {
  struct Case {
    int microSize;
    int height;  // text height of the micro font
    bool asciiView;
    int rowHeight;
  };
  for (const Case c : {Case{9, 14, false, 10}, Case{10, 15, false, 11}, Case{9, 14, true, 14},
                       Case{10, 15, true, 15}}) {
    SCOPED_TRACE(testing::Message() << c.microSize << (c.asciiView ? " ascii view" : ""));
    useFonts("Liberation Sans", 12, "Liberation Sans", c.microSize);
    ws.panel.setValue("ASCIIVwBox", c.asciiView ? 1 : 0);
    // The expected row heights rest on this measured height, so a different font stops the test
    // here instead of giving misleading failures below.
    ASSERT_EQ(text.textHeight(microFont()), c.height);
    const TextArtRun r = run("T");
    EXPECT_EQ(r.picture.height(), text.textHeight(macroFont()) * c.rowHeight);
    std::set<int> rows;
    for (const TPlaced& p : art().placed.entries()) rows.insert(p.Y);
    // The set holds each used row position once, in ascending order. At least two are needed
    // before the second can be read and compared with the first.
    ASSERT_GE(rows.size(), 2u);
    for (int y : rows) EXPECT_EQ(y % c.rowHeight, 0) << y;
    EXPECT_EQ(*std::next(rows.begin()) - *rows.begin(), c.rowHeight);  // the T's stem rows
  }
}

TEST_F(TextArtTest, ItalicGetsTwoSpacesOfRoomForItsSlant) {
  useFonts("Liberation Sans", 48, "Liberation Mono", 8);
  for (const bool italic : {false, true}) {
    SCOPED_TRACE(italic);
    ws.panel.setValue("ItalicBox", italic ? 1 : 0);
    run("f");
    const FontSpec macro = macroFont();
    const int advance = text.textWidth(macro, U"f");
    // The room is part of the measured string, so an italic row is as wide as "f" and two spaces
    // together.
    const int width = text.textWidth(macro, italic ? U"f  " : U"f");
    ASSERT_FALSE(art().textLines.empty());
    EXPECT_EQ(art().textLines[0].size(), static_cast<std::size_t>(width));
    // Rightmost inked column over all rows. Columns count from 0, so the advance itself is the
    // first column past the letter's own width.
    int lastInk = -1;
    for (const std::string& line : art().textLines) {
      const auto at = line.find_last_not_of(' ');
      if (at != std::string::npos) lastInk = std::max(lastInk, static_cast<int>(at));
    }
    // The slanted hook of the italic f reaches past its advance, into the room.
    if (italic) {
      EXPECT_GE(lastInk, advance);
    } else {
      EXPECT_LT(lastInk, advance);
    }
  }
}

TEST_F(TextArtTest, SpacesBecomeEmptyColumns) {
  run("I I");
  const FontSpec macro = macroFont();
  // Widths of the leading parts mark the gap: the space fills columns from up to, but not
  // including, to, and the second "I" starts at to.
  const std::size_t from = static_cast<std::size_t>(text.textWidth(macro, U"I"));
  const std::size_t to = static_cast<std::size_t>(text.textWidth(macro, U"I "));
  ASSERT_LT(from, to);
  bool left = false, right = false;
  for (const std::string& line : art().textLines) {
    EXPECT_EQ(line.substr(from, to - from), std::string(to - from, ' '));
    // One row with ink is enough on each side, because the rows above and below the letter are
    // blank.
    left |= line.substr(0, from).find('x') != std::string::npos;
    right |= line.substr(to).find('x') != std::string::npos;
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

TEST_F(TextArtTest, WhereGlyphsOverlapThePixelBelongsToTheLaterCharacter) {
  // The italic f of DejaVu Sans reaches into the top bar of the T that follows it.
  useFonts("DejaVu Sans", 48, "DejaVu Sans Mono", 8);
  ws.panel.setValue("ItalicBox", 1);
  ws.panel.setValue("OwnChrRadio", 1);
  run("fT");
  const FontSpec macro = macroFont();
  // Wide enough for a slanted glyph: the italic room of two spaces is added to the width of an
  // "M".
  const int maskWidth = text.textWidth(macro, U"M  ");
  // The T starts where the f's advance ends, so its mask is read shifted left by this amount.
  const int x1 = text.textWidth(macro, U"f");
  const auto f = inkOf(text, macro, U'f', maskWidth);
  const auto t = inkOf(text, macro, U'T', maskWidth);
  int overlap = 0, fOnly = 0;
  for (std::size_t y = 0; y < art().textLines.size(); ++y) {
    const std::string& line = art().textLines[y];
    // Starting at x1 keeps x - x1 from going negative; the two upper limits keep the mask and row
    // lookups inside their bounds.
    for (int x = x1; x < maskWidth && x < static_cast<int>(line.size()); ++x) {
      const bool inF = f[y][x];
      const bool inT = t[y][x - x1];
      if (inF && inT) {
        EXPECT_EQ(line[x], 'T') << x << "," << y;
        ++overlap;
      } else if (inF) {
        EXPECT_EQ(line[x], 'f') << x << "," << y;
        ++fOnly;
      }
    }
  }
  // Both kinds of pixel must have occurred, or the loop would have proved nothing about which
  // letter wins.
  EXPECT_GT(overlap, 0);
  EXPECT_GT(fOnly, 0);
}

// Unlike the quiet refusals, which keep the earlier result, this one replaces it: rows and placed
// entries are cleared and the HTML is left as a page with nothing between <pre> and </pre>.
TEST_F(TextArtTest, TooLargeResultIsRefusedWithTheBarePage) {
  useFonts("DejaVu Sans", 256, "DejaVu Sans", 48);
  art().placed.RecordPlaced(1, 2, 0, U"e", 8, 0);
  art().textLines = {"earlier"};
  const TextArtRun r = run(std::string(40, 'W'));
  EXPECT_FALSE(r.ran);
  ASSERT_TRUE(r.declined);
  EXPECT_EQ(*r.declined, "Bitmap too large.\rPlease try smaller values.");
  EXPECT_FALSE(r.quiet);  // the user is told
  EXPECT_FALSE(ws.ResultMade);
  EXPECT_TRUE(art().textLines.empty());
  ASSERT_EQ(art().htmlLines.size(), kHeadLines + kTailLines);
  EXPECT_EQ(art().htmlLines.front(), "<html>");
  EXPECT_EQ(art().htmlLines[kHeadLines - 1], "<pre>");
  EXPECT_EQ(art().htmlLines[kHeadLines], "</pre>");
  EXPECT_EQ(art().placed.PlacedCount(), 0u);
  EXPECT_EQ(ws.placed.PlacedCount(), 0u);
  EXPECT_FALSE(ws.EngineBusy);

  // One short letter with small micro characters fits.
  ws.panel.setValue("MicroSizeBar", 8);
  // The macro size is still 256; the shorter writing and smaller micro font bring the result under
  // the limit.
  EXPECT_TRUE(run("i").ran);
}

TEST_F(TextArtTest, HtmlRowsEscapeMarkupPlainTextKeepsIt) {
  useFonts("DejaVu Sans", 16, "DejaVu Sans Mono", 8);
  ws.panel.setValue("OwnChrRadio", 1);
  run("<&>");
  std::string plain, rows;
  for (const std::string& line : art().textLines) plain += line;
  for (const std::string& line : htmlRows()) rows += line;
  // The letters are drawn with themselves, so all three markup characters must turn up in the
  // plain rows before their escaping can be judged.
  for (char c : {'<', '&', '>'}) EXPECT_NE(plain.find(c), std::string::npos) << c;
  // Only the angle brackets can be required to be absent: an ampersand remains in the rows as the
  // start of each entity.
  EXPECT_EQ(rows.find('<'), std::string::npos);
  EXPECT_EQ(rows.find('>'), std::string::npos);
  EXPECT_NE(rows.find("&lt;"), std::string::npos);
  EXPECT_NE(rows.find("&amp;"), std::string::npos);
  EXPECT_NE(rows.find("&gt;"), std::string::npos);

  // The fixed character comes from CharEdit instead of the writing, and it has to be escaped as
  // well.
  ws.panel.setValue("UseXChrRadio", 1);
  ws.panel.setText("CharEdit", "<");
  run("H");
  rows.clear();
  for (const std::string& line : htmlRows()) rows += line;
  EXPECT_NE(rows.find("&lt;"), std::string::npos);
  EXPECT_EQ(rows.find('<'), std::string::npos);
}

TEST_F(TextArtTest, ResultFilesAreWrittenWhenAsked) {
  // The file names are optional; the default EngineOutputs used by the other tests leaves them to
  // the engine's defaults.
  EngineOutputs outputs;
  outputs.textResultFile = (home.path() / "TextPadResult.txt").string();
  outputs.htmlResultFile = (home.path() / "HTMLResult.htm").string();
  outputs.tempResultFile = (home.path() / "text32~.bmp").string();
  run("Hi", outputs);
  const std::string bytes = test::readFile(*outputs.textResultFile);
  // Each text row is ended by \r\n, so the file must begin with the first row and those two bytes.
  EXPECT_EQ(bytes.substr(0, art().textLines[0].size() + 2), art().textLines[0] + "\r\n");
  EXPECT_TRUE(fs::exists(*outputs.htmlResultFile));
  EXPECT_TRUE(fs::exists(*outputs.tempResultFile));
}

// The flag belongs to the run already under way, so the refused one must leave it set as well as
// leave the result alone.
TEST_F(TextArtTest, SecondRunWhileBusyDoesNothing) {
  ws.EngineBusy = true;
  art().textLines = {"earlier"};
  const TextArtRun r = run("A");
  EXPECT_FALSE(r.ran);
  EXPECT_TRUE(r.declined);
  EXPECT_TRUE(r.quiet);
  EXPECT_TRUE(ws.EngineBusy);
  EXPECT_EQ(art().textLines, std::vector<std::string>{"earlier"});
}

// With three families the start entry may be 0 or 1 but not 2. The comparison also requires both
// to appear over the 300 seeds, so a constant start would fail too.
TEST(TextArtFontLists, RandomStartNeverTakesTheLastFamily) {
  std::set<int> seen;
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    Panel panel;
    RandomGenerator random(seed);
    const auto families = FillTextArtFontLists(panel, random, {"A", "B", "C"});
    EXPECT_EQ(families.size(), 3u);
    EXPECT_EQ(panel.maximum("MacroBox"), 2);
    EXPECT_EQ(panel.maximum("MicroBox"), 2);
    seen.insert(panel.value("MacroBox"));
    seen.insert(panel.value("MicroBox"));
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1}));

  // With a single family the last entry is also the only one, so the start is 0.
  Panel single;
  RandomGenerator random(1);
  FillTextArtFontLists(single, random, {"Only"});
  EXPECT_EQ(single.value("MacroBox"), 0);
  EXPECT_EQ(selectedFace(single, "MacroBox", {"Only"}, "Arial"), "Only");

  // An empty list leaves the box at -1, and selectedFace then returns the fallback face instead of
  // indexing the list.
  Panel none;
  FillTextArtFontLists(none, random, {});
  EXPECT_EQ(none.value("MicroBox"), -1);
  EXPECT_EQ(selectedFace(none, "MicroBox", {}, "Arial"), "Arial");
}

TEST(TextArtFontLists, InstalledFamiliesFillTheLists) {
  Panel panel;
  RandomGenerator random(3);
  const auto families = FillTextArtFontLists(panel, random);
  ASSERT_FALSE(families.empty());
  EXPECT_EQ(panel.maximum("MacroBox"), static_cast<int>(families.size()) - 1);
  // The last family is left out as a start here too; the lower limit of 0 covers a machine with
  // just one family.
  EXPECT_LE(panel.value("MacroBox"), std::max(0, static_cast<int>(families.size()) - 2));
}

}  // namespace
}  // namespace rw
