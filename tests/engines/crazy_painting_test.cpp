/*
 * Plays the part of a user painting characters by hand on an opened grey picture. A press starts a
 * stroke, moves only change the position, each timer tick draws at the latest position, and a
 * release ends the stroke. The tests follow that order and then compare the drawing layer with the
 * list of placed characters, which undo must keep in step. The tool in use is shared state in the
 * workspace: 0 draws characters, 1 erases and 2 sets text along the stroke.
 */
#include "engines/crazy_painting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workspace.h"
#include "engines/colors.h"
#include "engines/crazy_characters.h"
#include "platform/image_io.h"
#include "sources/picture_source.h"
#include "support/ink_box.h"
#include "support/test_home.h"

namespace rw {
namespace {

class CrazyPaintingTest : public test::HomeTest {
 protected:
  void SetUp() override {
    ws.resolveFolders();
    ws.KeepPreview = false;
    ws.random.seed(5);
    const std::string path = (home.path() / "grey.png").string();
    ASSERT_TRUE(writePng(Bitmap32(200, 120, 0xFF808080u), path));
    ASSERT_TRUE(OpenPicture(ws, path));
    // Paging and the end of a text stroke step through these lines; three are enough to show a
    // first, a middle and a last one.
    ws.TextLines = {U"first line", U"second line", U"third line"};
  }

  // One stroke: pressed at `from`, one timer tick at each point, released.
  void stroke(std::vector<std::pair<int, int>> points) {
    // The first point serves as both press and first tick, so the list of points must not be
    // empty, and n points make n ticks.
    CrazyImgEnMouseDown(ws, points.front().first, points.front().second);
    for (const auto& [x, y] : points) {
      CrazyImgEnMouseMove(ws, x, y);
      StartDrawing(ws, text);
    }
    CrazyImgEnMouseUp(ws);
  }

  const PlacedList& placed() { return ws.result(Engine::Crazy).placed; }
  const Bitmap32& drawing() { return ws.crazy.canvas.layer(CrazyState::kDrawingLayer); }
  int blank() { return test::countColour(drawing(), 0xFFFFFFFFu); }

  Workspace ws;
  TextRenderer text;
};

TEST_F(CrazyPaintingTest, EveryTickOfAStrokeDrawsAndRecordsACharacter) {
  stroke({{20, 30}, {60, 30}, {100, 60}});
  ASSERT_EQ(placed().PlacedCount(), 3u);
  EXPECT_EQ(placed()[2].X, 100);
  EXPECT_EQ(placed()[2].Y, 60);
  EXPECT_EQ(placed()[2].Color, 0x808080u);
  EXPECT_LT(blank(), 200 * 120);
  EXPECT_EQ(ws.result(Engine::Crazy).picture, ws.crazy.canvas.composite());
  // Released, the mouse draws no more.
  StartDrawing(ws, text);
  EXPECT_EQ(placed().PlacedCount(), 3u);
}

TEST_F(CrazyPaintingTest, UndoTakesBackTheLastStrokeOnceAndOnlyOnce) {
  stroke({{20, 30}, {60, 30}});
  // drawing() returns a reference to the live layer, so the state after the first stroke has to be
  // copied.
  const Bitmap32 afterFirst = drawing();
  stroke({{150, 90}, {160, 90}, {170, 90}});
  ASSERT_EQ(placed().PlacedCount(), 5u);
  EXPECT_EQ(CrazyKeyDown(ws, {CrazyKeys::Key::Z, false, true}), CrazyCursor::Pencil);
  EXPECT_EQ(drawing(), afterFirst);
  EXPECT_EQ(placed().PlacedCount(), 2u);  // the exports lose the undone characters too
  // Only one step is kept: a second undo returns false and must not touch the first stroke, in
  // either the drawing or the list.
  EXPECT_FALSE(UndoCrazyDraw(ws));
  EXPECT_EQ(drawing(), afterFirst);
  EXPECT_EQ(placed().PlacedCount(), 2u);
}

TEST_F(CrazyPaintingTest, UndoTakesBackAnAutomaticRun) {
  stroke({{20, 30}});
  const Bitmap32 before = drawing();
  RunContext silent;
  ASSERT_TRUE(StartCrazyArt(ws, silent, text, {}));
  ASSERT_GT(placed().PlacedCount(), 1u);
  // The whole run counts as one step, however many characters it placed, and the stroke before it
  // stays.
  EXPECT_TRUE(UndoCrazyDraw(ws));
  EXPECT_EQ(drawing(), before);
  EXPECT_EQ(placed().PlacedCount(), 1u);
}

TEST_F(CrazyPaintingTest, TheEraserPaintsTheBackgroundAndKeepsTheRecords) {
  ws.panel.setValue("FontSizeBar4", 40);
  stroke({{100, 60}});
  ASSERT_LT(blank(), 200 * 120);
  // A zigzag whose 40 pixel wide lines cover every glyph of 40 points centred there.
  CrazyImgEnMouseDown(ws, 60, 40);
  ws.PaintTool = 1;
  // Lines at heights 40, 60 and 80 reach 20 pixels to either side, so together they cover 20 to
  // 100, well around the glyph centred at height 60.
  for (const auto& [x, y] : {std::pair{140, 40}, {140, 60}, {60, 60}, {60, 80}, {140, 80}}) {
    CrazyImgEnMouseMove(ws, x, y);
    StartDrawing(ws, text);
  }
  CrazyImgEnMouseUp(ws);
  EXPECT_EQ(blank(), 200 * 120);
  // Erasing paints over pixels only; the erased character remains in the list.
  EXPECT_EQ(placed().PlacedCount(), 1u);
  EXPECT_EQ(ws.PaintTool, 0);
}

TEST_F(CrazyPaintingTest, PathTextIsSpacedByCharacterWidthsAndStopsAfterItsLastCharacter) {
  ws.panel.setText("WordEdit", "AW");
  ws.panel.setValue("FontSizeBar4", 30);
  FontSpec font = ws.ArtFont;
  // The font is a copy with the panel's size, so these widths match the spacing that the stroke
  // uses.
  font.size = 30;
  const int widthA = text.textWidth(font, U"A");
  const int widthW = text.textWidth(font, U"W");
  CrazyImgEnMouseDown(ws, 20, 60);
  ws.PaintTool = 2;
  // The first tick has no earlier point to measure from, so it places nothing.
  StartDrawing(ws, text);  // marks the start
  EXPECT_EQ(placed().PlacedCount(), 0u);
  auto tickAt = [&](int x) {
    CrazyImgEnMouseMove(ws, x, 60);
    StartDrawing(ws, text);
    return placed().PlacedCount();
  };
  EXPECT_EQ(tickAt(20 + widthA - 1), 0u);  // not a character's width yet
  EXPECT_EQ(tickAt(20 + widthA), 1u);
  EXPECT_EQ(placed()[0].Text, U"A");
  EXPECT_EQ(placed()[0].Angle, 0);  // along the stroke, left to right
  // The distance now counts from where A was placed, 20 + widthA, and one pixel short of W's own
  // width still gives nothing.
  EXPECT_EQ(tickAt(20 + widthA + widthW - 1), 1u);
  EXPECT_EQ(tickAt(20 + widthA + widthW), 2u);
  EXPECT_EQ(placed()[1].Text, U"W");
  EXPECT_FALSE(ws.crazy.CrazyMouseDown);  // the text is complete
  const Bitmap32 done = drawing();
  // The button is still held here, but once the last character is placed further ticks change
  // neither list nor drawing.
  EXPECT_EQ(tickAt(190), 2u);
  EXPECT_EQ(drawing(), done);
  CrazyImgEnMouseUp(ws);
  EXPECT_EQ(ws.panel.text("WordEdit"), "second line");  // the next stroke offers the next line
}

TEST_F(CrazyPaintingTest, KeysChooseTheToolAndStepThroughTheText) {
  EXPECT_EQ(CrazyKeyDown(ws, {CrazyKeys::Key::Other, true, false}), CrazyCursor::Eraser);
  EXPECT_EQ(ws.PaintTool, 1);
  EXPECT_EQ(CrazyKeyDown(ws, {CrazyKeys::Key::Other, true, true}), CrazyCursor::TextBeam);
  EXPECT_EQ(ws.PaintTool, 2);
  EXPECT_EQ(CrazyKeyUp(ws), CrazyCursor::Pencil);
  EXPECT_EQ(ws.PaintTool, 0);
  // The order matters, as each step starts from the line that the one before it reached. Paging
  // past either end stays there and does not wrap round.
  const std::vector<std::pair<CrazyKeys::Key, std::string>> steps = {
      {CrazyKeys::Key::PageUp, "first line"},    // already at the first line
      {CrazyKeys::Key::PageDown, "second line"},
      {CrazyKeys::Key::PageDown, "third line"},
      {CrazyKeys::Key::PageDown, "third line"},  // and at the last
      {CrazyKeys::Key::PageUp, "second line"},
  };
  for (const auto& [key, line] : steps) {
    CrazyKeyDown(ws, {key, false, false});
    EXPECT_EQ(ws.panel.text("WordEdit"), line);
  }
}

TEST_F(CrazyPaintingTest, ViewPositionsBecomeCanvasPixels) {
  EXPECT_EQ(canvasCoordinate(100, 0, 0, 100.0), 100);
  // This works out as (100 + 50 - 10) * 100 / 200 = 70: the zoom is a percentage and is divided
  // out after the shifts.
  EXPECT_EQ(canvasCoordinate(100, 50, 10, 200.0), 70);
  EXPECT_EQ(canvasCoordinate(15, 0, 0, 50.0), 30);
}

TEST_F(CrazyPaintingTest, TheLimitsShadeTheExcludedPartOfTheSquare) {
  ws.panel.setValue("LumLimitBar", 40);
  ws.panel.setValue("SatLimitBar", 30);
  CrazyLimitsView view = SatLumHideImage(ws);
  EXPECT_EQ(view.LumLimitLbl, ws.LanguageText[102] + ": 40%");
  EXPECT_EQ(view.SatLimitLbl, ws.LanguageText[110] + ": 30%");
  // The square is 70 pixels a side. A luminance limit of 40 percent takes the lowest 28 rows, from
  // 42 to 70, and a saturation limit of 30 percent the first 21 columns.
  EXPECT_EQ(view.HSVImg_1, (CanvasRect{0, 42, 21, 70}));
  EXPECT_TRUE(view.HSVImg_2.empty());
  ws.panel.setValue("InvertBox", 1);
  // The view is a snapshot, so it has to be asked for again after a panel value changes.
  view = SatLumHideImage(ws);
  EXPECT_TRUE(view.HSVImg_1.empty());
  // Inverted, the shading covers the same rows but starts at column 21, where the other rectangle
  // ended, and runs to the right edge.
  EXPECT_EQ(view.HSVImg_2, (CanvasRect{21, 42, 70, 70}));
}

}  // namespace
}  // namespace rw
