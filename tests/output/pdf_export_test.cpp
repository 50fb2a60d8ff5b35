/*
 * Checks the PDF export from its tile arithmetic up to the rendered page. The first tests call the
 * piece and rotated-text functions directly with hand-worked numbers. The later ones put records
 * into a workspace's result, most of them saving it and reading the files back through poppler's
 * command-line tools or the file system. Panel values and the active engine have to be set before
 * the export reads them, and the engine before shownPlaced() is called, because that helper
 * follows the active result. Where a raster is the reference, the same texts are drawn twice and
 * their ink boxes compared.
 */
#include "output/pdf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "output/vector_export.h"
#include "platform/image_io.h"
#include "support/external_tools.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;
using test::InkBox;
using test::inkIn;
using test::runTool;
using test::shellQuoted;

// --- Geometry of the pieces -----------------------------------------------------------

TEST(PdfPiecesTest, OneDivisionIsOnePageOfTheResultAndItsPads) {
  const std::vector<Tile> pieces = pdfPieces(1000, 800, 1, 16);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].page, 1);
  // The pads are two font sizes across and three down: 1000 + 2 x 16 = 1032 and 800 + 3 x 16 =
  // 848.
  EXPECT_EQ(pieces[0].width, 1032);
  EXPECT_EQ(pieces[0].height, 848);
  const PdfPageSize size = pdfPageSize(pieces[0]);
  // A result pixel is 1/96 inch and a point 1/72, so each pixel is 0.75 point: 1032 x 0.75 = 774
  // and 848 x 0.75 = 636.
  EXPECT_EQ(size.widthPt, 774);
  EXPECT_EQ(size.heightPt, 636);
}

// Pages run down the first column before the second starts, so with two divisions index k is
// column k / 2 + 1 and row k % 2 + 1. File numbers follow the same order, which the document tests
// below rely on.
TEST(PdfPiecesTest, TwoDivisionsGiveFourPiecesNumberedDownEachColumn) {
  const std::vector<Tile> pieces = pdfPieces(1000, 800, 2, 16);
  ASSERT_EQ(pieces.size(), 4u);
  const int expected[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};  // column, row of pages 1..4
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(pieces[k].page, k + 1);
    EXPECT_EQ(pieces[k].column, expected[k][0]);
    EXPECT_EQ(pieces[k].row, expected[k][1]);
  }
  // Page 2 is the lower-left piece.
  EXPECT_EQ(pieces[1].x0, 0);
  // Pieces start on the plain division, 800 / 2 = 400, but reach past it by their pads. Page 1
  // therefore covers Y 0 to 447 and page 2 begins at 400, and the 48 rows between belong to both.
  EXPECT_EQ(pieces[1].y0, 400);
  // Each piece carries full pads of its own: 1000 / 2 + 32 = 532 and 800 / 2 + 48 = 448.
  EXPECT_EQ(pieces[1].width, 532);
  EXPECT_EQ(pieces[1].height, 448);
  const PdfPageSize size = pdfPageSize(pieces[1]);
  EXPECT_EQ(size.widthPt, 399);
  EXPECT_EQ(size.heightPt, 336);
}

// The first column spans X 0 to 531 and the second starts at 500, so a record at 510 falls in
// both. Its X is rewritten relative to each piece: 510 on the first, 510 - 500 = 10 on the second.
// The record at 532 is the first position that the left column no longer takes.
TEST(PdfPiecesTest, ACharacterInThePadIsDrawnOnBothColumns) {
  PlacedList placed;
  placed.RecordPlaced(510, 100, 0, U"E", 16, 0);
  placed.RecordPlaced(532, 100, 0, U"F", 16, 0);  // just past the first column's pad
  VectorArt art;
  // The art points at the list instead of holding one, so the list has to outlive it.
  art.placed = &placed;
  art.width = 1000;
  art.height = 800;
  TextRenderer metrics;
  const std::vector<Tile> pieces = pdfPieces(1000, 800, 2, 16);
  // Gives the X at which a record is drawn on a piece, or no value when the piece does not take
  // it. Both indexes count from 0, so piece 2 is page 3, the top of the second column.
  auto x = [&](int record, int piece) -> std::optional<int> {
    auto run = placeOnTile(art, placed[record], pieces[piece], RightAngleTest::Trunc, metrics);
    if (!run) return std::nullopt;
    return run->x;
  };
  EXPECT_EQ(x(0, 0), 510);
  EXPECT_EQ(x(0, 2), 10);
  EXPECT_EQ(x(0, 1), std::nullopt);  // row 2 starts at Y = 400
  EXPECT_EQ(x(1, 0), std::nullopt);
  EXPECT_EQ(x(1, 2), 32);
}

// --- The rotated-text arithmetic ---------------------------------------------------------

TEST(RotatedCanvasTextTest, RightAnglesAreNudgedByATenthOfADegree) {
  // Angles are in tenths of a degree. The angle is first brought to whole degrees, by truncation
  // or by rounding half to even, and if that gives 0, 90, -90 or 180 one tenth is added. The two
  // ways part near the half degree: 895 truncates to 89 and stays, but rounds to 90 and becomes
  // 896.
  struct Case {
    int angle;
    int byTrunc;
    int byRound;
  };
  // The tenth is added, not moved away from zero, so -900 becomes -899. Half to even shows at
  // 1805, where 180.5 rounds down to 180 and is nudged, and at 1795, where 179.5 rounds up to 180
  // and is nudged too.
  const Case cases[] = {
      {0, 1, 1},        // level text too
      {9, 10, 9},       // 0.9 degrees: 0 truncated, 1 rounded
      {895, 895, 896},  // 89.5 rounds to 90, truncates to 89
      {905, 906, 906},  // 90.5 rounds half to even: 90
      {915, 915, 915},    {-900, -899, -899}, {-905, -904, -904},
      {1805, 1806, 1806}, {1795, 1795, 1796}, {1815, 1815, 1815},  // 181.5 rounds to 182
      {-895, -895, -894}, {450, 450, 450},
  };
  for (const Case& c : cases) {
    const int byTrunc = rotatedCanvasTextOrigin(c.angle, 0, 0, 10, 10, RightAngleTest::Trunc).angle;
    const int byRound = rotatedCanvasTextOrigin(c.angle, 0, 0, 10, 10, RightAngleTest::Round).angle;
    EXPECT_EQ(byTrunc, c.byTrunc) << c.angle;
    EXPECT_EQ(byRound, c.byRound) << c.angle;
  }
}

// Works backwards from the returned origin: half the width and half the height, turned by the
// angle, are added to it and must lead back to the requested point. The tolerance leaves room for
// half a pixel of rounding in each coordinate.
TEST(RotatedCanvasTextTest, TheTextBoxIsCentredOnThePoint) {
  for (int angle : {0, 1, 300, 900, 1800, -450, 2700, 3599}) {
    const int w = 37;
    const int h = 23;
    const CanvasTextOrigin at =
        rotatedCanvasTextOrigin(angle, 200, 150, w, h, RightAngleTest::Round);
    // Uses the returned angle, not the requested one, since the origin belongs to the nudged
    // angle: a request for 0 comes back as 1.
    const double r = at.angle / 1800.0 * std::numbers::pi;
    const double cx = at.x + std::cos(r) * w / 2 - std::sin(r) * h / 2;
    const double cy = at.y + std::sin(r) * w / 2 + std::cos(r) * h / 2;
    EXPECT_NEAR(cx, 200, 0.51) << angle;
    EXPECT_NEAR(cy, 150, 0.51) << angle;
  }
}

// --- Documents ---------------------------------------------------------------------------

class PdfExportTest : public test::HomeTest {
 protected:
  // A skip in SetUp keeps the test body from running, so the bodies may use these three tools
  // without asking. pdftoppm is not among them; renderPdf looks for it, and the tests that need a
  // picture skip by themselves.
  void SetUp() override {
    if (!test::toolInstalled("pdfinfo") || !test::toolInstalled("pdftotext") ||
        !test::toolInstalled("pdffonts")) {
      GTEST_SKIP() << "poppler-utils are not installed";
    }
  }

  std::string path(const std::string& name) const { return (home.path() / name).string(); }

  static std::string info(const std::string& file) {
    return runTool("pdfinfo " + shellQuoted(file) + " 2>/dev/null").value_or("");
  }
  static std::string infoField(const std::string& file, const std::string& field) {
    std::istringstream lines(info(file));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(field + ":", 0) == 0) {
        const std::size_t value = line.find_first_not_of(' ', field.size() + 1);
        return value == std::string::npos ? "" : line.substr(value);
      }
    }
    return "<none>";
  }
  // The text in the order it was drawn, without the breaks the extractor puts between
  // turned letters.
  static std::string text(const std::string& file) {
    // The -raw switch keeps the order of the page's content stream instead of rebuilding a reading
    // order. Spaces go too, so expected strings must be written without them, and a page with no
    // text compares equal to "".
    std::string t = runTool("pdftotext -raw " + shellQuoted(file) + " - 2>/dev/null").value_or("");
    std::erase_if(t, [](char c) { return c == '\n' || c == ' ' || c == '\f'; });
    return t;
  }

  // The characters of the result on show: what the exports draw.
  PlacedList& shownPlaced() { return ws.activeResult().placed; }

  // gtest builds a new fixture for each test, so panel values and records set in one do not reach
  // the next.
  Workspace ws;
};

// The first record stands lowest and furthest right, so sorting by position would put "Rune"
// before "Weave". The order must stay that of the list, because later characters paint over
// earlier ones.
TEST_F(PdfExportTest, OnePageWithItsInformationEmbeddedFontsAndTextInDrawingOrder) {
  shownPlaced().RecordPlaced(600, 500, 0, U"Weave", 40, 0x0000FF);
  shownPlaced().RecordPlaced(50, 40, 0, U"Rune", 24, 0xFF0000);
  shownPlaced().RecordPlaced(300, 300, 450, U"Turned", 30, 0x008000);
  Result<std::vector<std::string>> files = SavePDF(ws, 1000, 800, path("base.pdf"));
  ASSERT_TRUE(files) << files.message();
  ASSERT_EQ(*files, std::vector<std::string>{path("base.pdf")});

  const std::string file = path("base.pdf");
  EXPECT_EQ(infoField(file, "Title"), "Runeweave Pro document page 1/1");
  EXPECT_EQ(infoField(file, "Subject"), kPdfSubject);
  EXPECT_EQ(infoField(file, "Keywords"), kPdfKeywords);
  EXPECT_EQ(infoField(file, "Author"), kPdfAuthor);
  EXPECT_NE(infoField(file, "CreationDate"), "<none>");
  EXPECT_EQ(infoField(file, "Pages"), "1");
  // With the font size slider at its default of 16 this is the single piece worked out above, 1032
  // x 848 pixels.
  EXPECT_EQ(infoField(file, "Page size"), "774 x 636 pts");

  // Every font is embedded (cairo embeds the subset in use).
  const std::string fonts = runTool("pdffonts " + shellQuoted(file)).value_or("");
  std::istringstream lines(fonts);
  int fontLines = 0;
  bool table = false;
  for (std::string line; std::getline(lines, line);) {
    // pdffonts prints a heading, a row of dashes and then one line per font; nothing before the
    // dashes is a font.
    if (line.rfind("----", 0) == 0) {
      table = true;
      continue;
    }
    if (!table || line.empty()) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    ASSERT_GE(w.size(), 6u) << line;
    // The columns are counted from the end because a font type may itself contain a space. The
    // last five words are embedded, subset, unicode and the two numbers of the object ID.
    EXPECT_EQ(w[w.size() - 5], "yes") << "not embedded: " << line;
    // Searched for within the line, since an embedded subset has a tag and a plus sign before the
    // font's name.
    EXPECT_NE(line.find("LiberationSans-Bold"), std::string::npos) << line;
    ++fontLines;
  }
  // Without this, an empty table would pass, as the loop would have checked nothing.
  EXPECT_GT(fontLines, 0) << fonts;

  const std::string t = text(file);
  const std::size_t weave = t.find("Weave");
  const std::size_t rune = t.find("Rune");
  const std::size_t turned = t.find("Turned");
  ASSERT_NE(weave, std::string::npos) << t;
  ASSERT_NE(rune, std::string::npos) << t;
  ASSERT_NE(turned, std::string::npos) << t;
  EXPECT_LT(weave, rune);
  EXPECT_LT(rune, turned);
}

TEST_F(PdfExportTest, DivisionsGiveOneFilePerPieceWithItsSizeTitleAndCharacters) {
  ws.panel.setValue("DivBar", 2);
  shownPlaced().RecordPlaced(510, 100, 0, U"Q", 16, 0);
  shownPlaced().RecordPlaced(100, 600, 0, U"Lower", 16, 0);
  Result<std::vector<std::string>> files = SavePDF(ws, 1000, 800, path("base.pdf"));
  ASSERT_TRUE(files) << files.message();
  ASSERT_EQ(files->size(), 4u);
  // Several pieces take numbered names, and the plain name is then not written at all.
  EXPECT_FALSE(fs::exists(path("base.pdf")));
  for (int k = 1; k <= 4; ++k) {
    const std::string file = path("base_" + std::to_string(k) + ".pdf");
    EXPECT_EQ((*files)[k - 1], file);
    EXPECT_EQ(infoField(file, "Title"), "Runeweave Pro document page " + std::to_string(k) + "/4");
  }
  EXPECT_EQ(infoField(path("base_2.pdf"), "Page size"), "399 x 336 pts");
  EXPECT_EQ(infoField(path("base_1.pdf"), "Page size"), "399 x 336 pts");
  // The character in the first column's pad is on both columns' top pieces.
  EXPECT_EQ(text(path("base_1.pdf")), "Q");
  EXPECT_EQ(text(path("base_3.pdf")), "Q");
  // Page 4 starts at X 500 and Y 400: "Q" at Y 100 lies above it and "Lower" at X 100 to its left.
  // The piece is still written, with nothing on it.
  EXPECT_EQ(text(path("base_4.pdf")), "");
  EXPECT_EQ(text(path("base_2.pdf")), "Lower");
}

// The name has a dot in its stem. Cutting at the first dot would give report.pdf, and adding an
// extension without cutting would give report.final.pdf.pdf.
TEST_F(PdfExportTest, OnlyTheLastExtensionIsReplaced) {
  Result<std::vector<std::string>> files = SavePDF(ws, 100, 100, path("report.final.pdf"));
  ASSERT_TRUE(files) << files.message();
  EXPECT_TRUE(fs::exists(path("report.final.pdf")));
  EXPECT_FALSE(fs::exists(path("report.pdf")));
  EXPECT_FALSE(fs::exists(path("report.final.pdf.pdf")));
  // An empty list gives a page with nothing on it.
  EXPECT_EQ(infoField(path("report.final.pdf"), "Pages"), "1");
}

// The export does not create the folder; it fails with a message that includes the workspace's own
// text for the error.
TEST_F(PdfExportTest, AMissingFolderIsReportedAndNothingIsWritten) {
  Result<std::vector<std::string>> files = SavePDF(ws, 100, 100, path("nope/x.pdf"));
  ASSERT_FALSE(files);
  EXPECT_NE(files.message().find(ws.LanguageText[325]), std::string::npos) << files.message();
  EXPECT_FALSE(fs::exists(path("nope")));
}

// The third path lies in a folder that does not exist, so the failure comes with two writable
// pieces ahead of it in the list. Neither may show: a_1.pdf must keep its earlier content and
// a_2.pdf must not appear.
TEST_F(PdfExportTest, AFailingPieceLeavesNoPieceAndKeepsOldFiles) {
  { std::ofstream(path("a_1.pdf")) << "old"; }
  const VectorArt art = vectorArt(ws, 400, 400);
  const std::vector<std::string> files = {path("a_1.pdf"), path("a_2.pdf"), path("gone/a_3.pdf"),
                                          path("a_4.pdf")};
  const Status s = writePdfPieces(art, 2, 16, files, 0);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("a_3.pdf"), std::string::npos) << s.message();
  std::ifstream old(path("a_1.pdf"));
  std::string content;
  std::getline(old, content);
  EXPECT_EQ(content, "old");
  std::vector<std::string> left;
  // Listing the whole folder, rather than asking for each piece by name, also catches a leftover
  // file under some other name.
  for (const auto& entry : fs::directory_iterator(home.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"a_1.pdf"});
}

// The exports draw the characters of the result on show, never the running engine's
// working list or another engine's result.
TEST_F(PdfExportTest, ExportsDrawTheActiveEnginesResult) {
  ws.placed.RecordPlaced(1, 1, 0, U"working", 12, 0);
  for (Engine e : {Engine::TextMosaic, Engine::Ascii, Engine::Word, Engine::TextArt}) {
    // X carries the engine's own number, so the check below can tell which of the four results was
    // picked.
    ws.result(e).placed.RecordPlaced(static_cast<int>(e), 0, 0, U"r", 12, 0);
  }
  for (Engine e : {Engine::TextMosaic, Engine::Ascii, Engine::Word, Engine::TextArt}) {
    SCOPED_TRACE(static_cast<int>(e));
    ws.ActiveEngine = e;
    const VectorArt art = vectorArt(ws, 100, 100);
    ASSERT_NE(art.placed, nullptr);
    ASSERT_EQ(art.placed->PlacedCount(), 1u);
    EXPECT_EQ((*art.placed)[0].X, static_cast<int>(e));
  }
}

// The run is cancelled before the export starts, so the folder must stay empty, without even a
// first piece.
TEST_F(PdfExportTest, ACancelledExportWritesNothing) {
  ws.panel.setValue("DivBar", 3);
  shownPlaced().RecordPlaced(10, 10, 0, U"x", 12, 0);
  RunContext run;
  run.cancel();
  Result<std::vector<std::string>> files = SavePDF(ws, 300, 300, path("c.pdf"), &run);
  ASSERT_FALSE(files);
  EXPECT_EQ(files.message(), kExportCancelled);
  EXPECT_TRUE(fs::is_empty(home.path()));
}

// --- What the page shows -----------------------------------------------------------------

// Rasterises a PDF page at 96 dpi, one pixel per result pixel.
std::optional<Bitmap32> renderPdf(const std::string& file, const fs::path& folder) {
  // A missing tool, a failed run and an unreadable picture all give no value, and the callers skip
  // on it.
  if (!test::toolInstalled("pdftoppm")) return std::nullopt;
  const std::string prefix = (folder / "render").string();
  // With -singlefile the output is named exactly prefix.png, without a page number, which is the
  // name read back below. A second call with the same folder writes over the first picture.
  if (!runTool("pdftoppm -r 96 -png -singlefile " + shellQuoted(file) + " " +
               shellQuoted(prefix))) {
    return std::nullopt;
  }
  Result<Bitmap32> picture = readImageFile(prefix + ".png");
  if (!picture) return std::nullopt;
  return std::move(*picture);
}


TEST_F(PdfExportTest, ThePageShowsTheRasterPicture) {
  struct Text {
    int x, y, size, angle;
    std::u32string text;
    WinColor color;
  };
  const std::vector<Text> texts = {
      {20, 20, 12, 0, U"small gray", 0x606060}, {20, 80, 36, 0, U"Mosaic", 0x0000FF},
      {420, 60, 72, 0, U"Ag", 0x00A000},        {20, 240, 20, 0, U"WAVES and wavy", 0xFF0000},
      {600, 330, 28, 300, U"turned", 0x000000},
  };
  ws.panel.setValue("FontSizeBar", 5);
  Bitmap32 raster(800, 420, 0xFFFFFFFFu);
  TextRenderer renderer;
  for (const Text& t : texts) {
    shownPlaced().RecordPlaced(t.x, t.y, t.angle, t.text, t.size, t.color);
    FontSpec font = ws.ArtFont;
    font.size = t.size;
    font.color = t.color;
    // A WinColor has red in its lowest byte, so 0x0000FF is red and its bytes are taken out from
    // the low end up.
    const Color32 ink = argb(255, t.color & 0xFF, (t.color >> 8) & 0xFF, (t.color >> 16) & 0xFF);
    if (t.angle == 0) {
      renderer.drawAntialiased(raster, font, t.x, t.y, t.text, ink);
    } else {
      // Turned text has its point at the centre of its box, level text at the top left, so the
      // raster needs the origin computed first. Truncation is used here to match the PDF; the
      // nudged angle is then passed on together with the origin it belongs to.
      const CanvasTextOrigin at =
          rotatedCanvasTextOrigin(t.angle, t.x, t.y, renderer.textWidth(font, t.text),
                                  renderer.textHeight(font), RightAngleTest::Trunc);
      renderer.drawRotated(raster, font, at.x, at.y, t.text, at.angle, true, ink);
    }
  }
  Result<std::vector<std::string>> files = SavePDF(ws, 800, 420, path("look.pdf"));
  ASSERT_TRUE(files) << files.message();
  std::optional<Bitmap32> page = renderPdf(path("look.pdf"), home.path());
  if (!page) GTEST_SKIP() << "pdftoppm is not installed";
  // 800 + 2 x 5 by 420 + 3 x 5 pixels, give or take the page's rounding to whole points.
  ASSERT_NEAR(page->width(), 810, 1);
  // The padded size is 607.5 x 326.25 points, not a whole number either way, hence the pixel of
  // tolerance.
  ASSERT_NEAR(page->height(), 435, 1);
  // Each text sits alone in its own region; its ink lands where the raster put it.
  const int regions[][4] = {{0, 0, 400, 60},
                            {0, 60, 400, 120},
                            {400, 0, 400, 200},
                            {0, 220, 400, 100},
                            {420, 220, 380, 200}};
  // The pads lie to the right and below, so result and page share their top-left corner and one
  // set of regions serves both pictures.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto& r = regions[i];
    const InkBox want = inkIn(raster, r[0], r[1], r[2], r[3]);
    const InkBox got = inkIn(*page, r[0], r[1], r[2], r[3]);
    // A region without ink in the reference would leave nothing to compare, so the test stops
    // there.
    ASSERT_FALSE(want.empty()) << i;
    const int tolerance = texts[i].angle == 0 ? 1 : 2;
    EXPECT_NEAR(got.left, want.left, tolerance) << i;
    EXPECT_NEAR(got.right, want.right, tolerance) << i;
    EXPECT_NEAR(got.top, want.top, tolerance) << i;
    EXPECT_NEAR(got.bottom, want.bottom, tolerance) << i;
  }
}

TEST_F(PdfExportTest, TheBackgroundIsFilledOnlyWhenTheBoxIsUnticked) {
  ws.panel.setValue("BackShape", 0x0000FF);  // red
  for (int ticked : {1, 0}) {
    ws.panel.setValue("CBbackground", ticked);
    const std::string file = path("bg" + std::to_string(ticked) + ".pdf");
    ASSERT_TRUE(SavePDF(ws, 100, 80, file));
    std::optional<Bitmap32> page = renderPdf(file, home.path());
    if (!page) GTEST_SKIP() << "pdftoppm is not installed";
    // The fill covers the page, pads included.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{page->width() - 2, page->height() - 2}}) {
      // The mask drops alpha. A pixel keeps red in its third byte, so the 0x0000FF set on the
      // panel reads back as 0xFF0000.
      const Color32 c = page->pixel(x, y);
      if (ticked) {
        EXPECT_EQ(c & 0xFFFFFF, 0xFFFFFFu);  // only the paper
      } else {
        EXPECT_EQ(c & 0xFFFFFF, 0xFF0000u);
      }
    }
  }
}

// With this engine even level text is centred on its point. Drawn from its top-left corner, the
// first "HHH" would have its ink begin near X 100 instead of being balanced around it. The records
// stand 200 pixels apart so that each has a region to itself.
TEST_F(PdfExportTest, CrazyCharactersAreCentredOnTheirPointsAtEveryAngle) {
  ws.ActiveEngine = Engine::Crazy;
  shownPlaced().RecordPlaced(100, 100, 0, U"HHH", 40, 0);
  shownPlaced().RecordPlaced(300, 100, 900, U"HHH", 40, 0);
  ASSERT_TRUE(SavePDF(ws, 400, 200, path("crazy.pdf")));
  std::optional<Bitmap32> page = renderPdf(path("crazy.pdf"), home.path());
  if (!page) GTEST_SKIP() << "pdftoppm is not installed";
  // A row of H is symmetric: its ink is centred on the centre of its text box, along the row.
  const InkBox level = inkIn(*page, 0, 0, 200, 200);
  // At 900 tenths the row runs along Y, so the balanced direction is vertical here and centreY is
  // the one compared.
  const InkBox turned = inkIn(*page, 200, 0, 200, 200);
  EXPECT_NEAR(level.centreX(), 100, 1.5);
  EXPECT_NEAR(turned.centreY(), 100, 1.5);
  // Turned a quarter, the row stands upright.
  EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left);
}

}  // namespace
}  // namespace rw
