#include "engines/draw_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/draw_canvas.h"
#include "engines/engine.h"
#include "engines/texture_pass.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "sources/textures.h"
#include "support/ink_box.h"
#include "support/pixels.h"
#include "support/test_home.h"

namespace rw {
namespace {

using test::kBlack;
using test::kWhite;

constexpr int kColumns = 12, kRows = 6;

// A white picture of exactly kColumns x kRows grid cells, so every cell of the drawing maps
// onto one template cell without a fraction left over.
class DrawArtTest : public test::HomeTest {
 protected:
  void SetUp() override {
    ws.resolveFolders();
    const FontSpec grid = drawGridFont(ws);
    cellW = text.textWidth(grid, U"M");
    cellH = text.textHeight(grid);
    ws.SourceBitmap = Bitmap32(kColumns * cellW, kRows * cellH, kWhite);
    ASSERT_TRUE(ensureDrawCanvas(ws, text));
  }

  // Pen strokes on the lines layer, as the mouse would draw them.
  void stroke(int x0, int y0, int x1, int y1) {
    DrawImgEnMouseDown(ws, x0, y0);
    DrawImgEnMouseMove(ws, x1, y1, false);
    DrawImgEnMouseUp(ws);
  }
  // One stroke in every cell, its ends given as fractions of the cell.
  void strokeEveryCell(double fx0, double fy0, double fx1, double fy1) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        stroke(static_cast<int>((c + fx0) * cellW), static_cast<int>((r + fy0) * cellH),
               static_cast<int>((c + fx1) * cellW), static_cast<int>((r + fy1) * cellH));
      }
    }
  }

  EngineRun run(const EngineOutputs& outputs = {}) {
    Result<EngineRun> r = StartFindDrawLines(ws, silent, text, outputs);
    EXPECT_TRUE(r.isOk()) << r.message();
    return r ? *r : EngineRun{};
  }
  const std::vector<std::string>& rows() { return ws.result(Engine::Draw).textLines; }
  const Bitmap32& lines() { return ws.draw.canvas.layer(DrawState::kLinesLayer); }
  int inkedPixels(const Bitmap32& b) {
    return test::inkBox(b, [](Color32 c) { return (c & 0xFFFFFFu) != 0xFFFFFFu; }).count;
  }

  Workspace ws;
  TextRenderer text;
  RunContext silent;
  int cellW = 0;
  int cellH = 0;
};

TEST_F(DrawArtTest, GridFollowsTheCellsOfTheGridFont) {
  EXPECT_EQ(ws.draw.DrawColumns, kColumns);
  EXPECT_EQ(ws.draw.DrawRows, kRows);
  const Bitmap32& grid = ws.draw.canvas.layer(DrawState::kGridLayer);
  EXPECT_EQ(grid.pixel(cellW, 5), 0xFF7F7F7Fu);
  EXPECT_EQ(grid.pixel(5, cellH), 0xFF7F7F7Fu);
  EXPECT_EQ(grid.pixel(cellW / 2, cellH / 2), kWhite);
  EXPECT_EQ(ws.draw.canvas.opacity(DrawState::kGridLayer), 128);
  EXPECT_EQ(ws.draw.canvas.opacity(DrawState::kPictureLayer), 64);
  for (int layer : {DrawState::kGridLayer, DrawState::kTextLayer, DrawState::kLinesLayer}) {
    EXPECT_EQ(ws.draw.canvas.mode(layer), LayerMode::Darkest) << layer;
  }
}

TEST_F(DrawArtTest, EmptyDrawingGivesOnlySpaces) {
  const EngineRun r = run();
  EXPECT_TRUE(r.completed);
  ASSERT_EQ(rows().size(), static_cast<std::size_t>(kRows));
  for (const std::string& row : rows()) EXPECT_EQ(row, std::string(kColumns, ' '));
  EXPECT_EQ(ws.result(Engine::Draw).placed.PlacedCount(), 0u);
  EXPECT_EQ(inkedPixels(ws.result(Engine::Draw).picture), 0);
}

TEST_F(DrawArtTest, InkThresholdFollowsTheSharpness) {
  EXPECT_EQ(drawInkThreshold(0), 2295);
  EXPECT_EQ(drawInkThreshold(10), 2066);
  EXPECT_EQ(drawInkThreshold(25), 1721);

  // A faint wash (mean 240) is ink at sharpness 0 but not at the default 10; a mid grey
  // (mean 200) is ink at 10 but not at 25.
  struct Case {
    unsigned level;
    int sharpness;
    bool ink;
  };
  for (const Case c : {Case{240, 0, true}, Case{240, 10, false}, Case{200, 10, true},
                       Case{200, 25, false}, Case{255, 0, false}}) {
    ws.draw.canvas.fillLayer(DrawState::kLinesLayer, test::grey(c.level));
    ws.panel.setValue("CutOffBar2", c.sharpness);
    run();
    const char expected = c.ink ? '\0' : ' ';
    for (const std::string& row : rows()) {
      for (char ch : row) {
        if (c.ink) {
          EXPECT_NE(ch, ' ') << "grey " << c.level << ", sharpness " << c.sharpness;
        } else {
          EXPECT_EQ(ch, expected) << "grey " << c.level << ", sharpness " << c.sharpness;
        }
      }
    }
  }
}

TEST_F(DrawArtTest, StrokesMatchTheCharactersOfTheirShape) {
  struct Case {
    const char* name;
    double x0, y0, x1, y1;  // fractions of the cell
    char expected;
  };
  for (const Case c : {Case{"vertical", 0.5, 0.0, 0.5, 1.0, '|'},
                       Case{"along the bottom", 0.0, 0.9, 1.0, 0.9, '_'},
                       Case{"rising", 0.15, 0.85, 0.85, 0.15, '/'},
                       Case{"falling", 0.15, 0.15, 0.85, 0.85, '\\'}}) {
    ClearDrawnLines(ws, text);
    ws.panel.setValue("PenThickBar", 3);
    strokeEveryCell(c.x0, c.y0, c.x1, c.y1);
    run();
    ASSERT_EQ(rows().size(), static_cast<std::size_t>(kRows));
    for (const std::string& row : rows()) {
      EXPECT_EQ(row, std::string(kColumns, c.expected)) << c.name;
    }
    const PlacedList& placed = ws.result(Engine::Draw).placed;
    EXPECT_EQ(placed.PlacedCount(), static_cast<std::size_t>(kColumns * kRows)) << c.name;
  }
  // The characters are drawn on the text layer, which is the result's picture.
  EXPECT_GT(inkedPixels(ws.result(Engine::Draw).picture), 0);
  EXPECT_EQ(ws.result(Engine::Draw).picture, ws.draw.canvas.layer(DrawState::kTextLayer));
}

TEST(DrawArtMatching, FirstOfEqualCandidatesWinsAndNoneBeyondTheStartDistance) {
  const GlyphZones bar{255, 0, 255, 255, 0, 255, 255, 0, 255};
  const GlyphZones dash{255, 255, 255, 0, 0, 0, 255, 255, 255};
  const GlyphZones cell{255, 10, 255, 255, 10, 255, 255, 10, 255};
  EXPECT_EQ(nearestCandidate(cell, std::vector{dash, bar, bar}), 1);
  EXPECT_EQ(nearestCandidate(cell, std::vector{bar, dash}), 0);
  // Every candidate as far from the cell as white from black: no best character.
  const GlyphZones black{}, white{255, 255, 255, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(nearestCandidate(black, std::vector{white}), -1);
  EXPECT_EQ(nearestCandidate(black, std::vector<GlyphZones>{}), -1);
}

TEST_F(DrawArtTest, SameCharacterTwiceAndAnEmptySetStillWork) {
  ws.panel.setValue("PenThickBar", 2);
  strokeEveryCell(0.5, 0.0, 0.5, 1.0);
  ws.panel.setText("SignEdit", "||-");
  run();
  EXPECT_EQ(rows().front(), std::string(kColumns, '|'));
  // An empty field falls back to the engine's own set, which has the bar.
  ws.panel.setText("SignEdit", "");
  run();
  EXPECT_EQ(rows().front(), std::string(kColumns, '|'));
}

TEST(SignEditKeyDown, KeepsAtMostAHundredCharactersAndNeverNone) {
  EXPECT_EQ(SignEditKeyDown(""), "\\|/-_=+o");
  EXPECT_EQ(SignEditKeyDown(std::string(150, 'x')), std::string(100, 'x'));
  EXPECT_EQ(SignEditKeyDown(std::string(100, 'x')), std::string(100, 'x'));
  // Characters, not bytes: 101 two-byte characters lose one character.
  std::string umlauts;
  for (int i = 0; i < 101; ++i) umlauts += "\xC3\xA4";
  EXPECT_EQ(SignEditKeyDown(umlauts), umlauts.substr(0, 200));
}

TEST_F(DrawArtTest, FontSizeChangeSetsThePenAndClearsTheDrawing) {
  stroke(0, 0, cellW * 4, cellH * 3);
  ASSERT_GT(inkedPixels(lines()), 0);
  struct Case {
    int fontSize, pen;
  };
  for (const Case c : {Case{12, 3}, Case{14, 4}, Case{10, 2}, Case{64, 16}}) {
    ws.panel.setValue("FontSizeBar5", c.fontSize);
    SetGridFontSize(ws, text);
    EXPECT_EQ(ws.panel.value("PenThickBar"), c.pen) << c.fontSize;
  }
  EXPECT_EQ(inkedPixels(lines()), 0);
  EXPECT_FALSE(UndoLineDraw(ws));  // the cleared drawing is not undone
  // The grid follows the new size.
  EXPECT_EQ(ws.draw.DrawColumns,
            Round(static_cast<double>(ws.SourceBitmap.width()) /
                  text.textWidth(drawGridFont(ws), U"M")));
}

TEST_F(DrawArtTest, UndoTakesBackTheLastStrokeOnly) {
  stroke(cellW, 0, cellW, cellH * kRows);
  const Bitmap32 first = lines();
  stroke(0, cellH, cellW * kColumns, cellH);
  ASSERT_NE(lines(), first);
  EXPECT_TRUE(UndoLineDraw(ws));
  EXPECT_EQ(lines(), first);
  EXPECT_FALSE(UndoLineDraw(ws));
  EXPECT_EQ(lines(), first);
}

TEST_F(DrawArtTest, ShiftErasesWithAWhitePen) {
  ws.panel.setValue("PenThickBar", 6);
  stroke(0, cellH, cellW * kColumns, cellH);
  DrawImgEnMouseDown(ws, 0, cellH);
  DrawImgEnMouseMove(ws, cellW * 6, cellH, true);       // Shift held: erases
  DrawImgEnMouseMove(ws, cellW * 6, cellH * 3, false);  // released: draws again
  DrawImgEnMouseUp(ws);
  EXPECT_EQ(lines().pixel(cellW * 3, cellH), kWhite);
  EXPECT_EQ(lines().pixel(cellW * 9, cellH), kBlack);
  EXPECT_EQ(lines().pixel(cellW * 6, cellH * 2), kBlack);
}

TEST_F(DrawArtTest, LayerBoxesAndTransparencyReachTheCanvas) {
  ws.panel.setValue("GridLayerBox", 0);
  ws.panel.setValue("TextLayerBox", 0);
  ShowLayers(ws);
  EXPECT_FALSE(ws.draw.canvas.visible(DrawState::kGridLayer));
  EXPECT_FALSE(ws.draw.canvas.visible(DrawState::kTextLayer));
  EXPECT_TRUE(ws.draw.canvas.visible(DrawState::kLinesLayer));
  ws.panel.setValue("DrawTransBar", 100);
  DrawTransBarChange(ws);
  EXPECT_EQ(ws.draw.canvas.opacity(DrawState::kPictureLayer), 100);
  // Drawing shows the lines layer again, whatever its box said.
  ws.panel.setValue("DrawLayerBox", 0);
  ShowLayers(ws);
  stroke(1, 1, 20, 20);
  EXPECT_TRUE(ws.panel.checked("DrawLayerBox"));
  EXPECT_TRUE(ws.draw.canvas.visible(DrawState::kLinesLayer));
}

TEST_F(DrawArtTest, RunWritesItsFilesAndHtmlRows) {
  strokeEveryCell(0.5, 0.0, 0.5, 1.0);
  EngineOutputs outputs;
  const std::filesystem::path dir = home.path();
  outputs.tempResultFile = (dir / "drawimg~.bmp").string();
  outputs.textResultFile = (dir / "draw.txt").string();
  outputs.htmlResultFile = (dir / "draw.htm").string();
  const EngineRun r = run(outputs);
  EXPECT_TRUE(r.warning.empty()) << r.warning;
  Result<Bitmap32> temp = readImageFile(*outputs.tempResultFile);
  ASSERT_TRUE(temp.isOk());
  EXPECT_EQ(temp->width(), ws.SourceBitmap.width());
  const std::vector<std::string>& html = ws.result(Engine::Draw).htmlLines;
  ASSERT_GT(html.size(), rows().size());
  EXPECT_NE(std::find(html.begin(), html.end(), rows().front()), html.end());
  EXPECT_TRUE(std::filesystem::exists(*outputs.textResultFile));
  EXPECT_TRUE(std::filesystem::exists(*outputs.htmlResultFile));
}

TEST_F(DrawArtTest, TracedOutlinesFollowTheShapesEdges) {
  // A black square in the middle of a white picture.
  Bitmap32 picture(kColumns * cellW * 2, kRows * cellH * 2, kWhite);
  const int left = picture.width() / 4, top = picture.height() / 4;
  const int right = picture.width() * 3 / 4, bottom = picture.height() * 3 / 4;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) picture.setPixel(x, y, kBlack);
  }
  ws.SourceBitmap = picture;
  ASSERT_TRUE(TraceOutlines(ws, text));
  const test::InkBox box =
      test::inkBox(lines(), [](Color32 c) { return (c & 0xFFFFFFu) != 0xFFFFFFu; });
  ASSERT_FALSE(box.empty());
  const int slack = cellW;
  EXPECT_NEAR(box.left, left, slack);
  EXPECT_NEAR(box.right, right, slack);
  EXPECT_NEAR(box.top, top, slack);
  EXPECT_NEAR(box.bottom, bottom, slack);
  // Outlines only: the middle of the square stays white.
  EXPECT_EQ(lines().pixel(picture.width() / 2, picture.height() / 2), kWhite);
  // A trace is one step the user can take back.
  EXPECT_TRUE(UndoLineDraw(ws));
  EXPECT_EQ(inkedPixels(lines()), 0);
}

// "Apply" textures the characters' layer from the run's file, even while the pen is on the
// drawn lines, which stay as they were.
TEST_F(DrawArtTest, ApplyTexturesTheCharactersAndLeavesTheDrawnLines) {
  strokeEveryCell(0.1, 0.5, 0.9, 0.5);
  std::filesystem::create_directories(ws.folders.TempFolder);
  EngineOutputs outputs;
  outputs.tempResultFile = tempResultPath(ws, *findEngine(Engine::Draw));
  run(outputs);
  stroke(2, 2, 20, 20);  // the pen's layer is current again
  const Bitmap32 drawn = lines();
  const Bitmap32 characters = ws.draw.canvas.layer(DrawState::kTextLayer);

  EXPECT_FALSE(ApplyTexture(ws)) << "no texture loaded";
  ws.TextureImage = Bitmap32(5, 5, 0xFF996633u);
  ws.panel.setValue("TextureTransBar", 100);
  Result<bool> applied = ApplyTexture(ws);
  ASSERT_TRUE(applied) << applied.message();
  EXPECT_TRUE(*applied);
  const Bitmap32& textured = ws.draw.canvas.layer(DrawState::kTextLayer);
  EXPECT_EQ(textured, *ApplyTextureToResult(characters, ws.TextureImage, 10, 100));
  EXPECT_EQ(ws.result(Engine::Draw).picture, textured);
  EXPECT_EQ(lines(), drawn);

  // Pages without a result file of their own have nothing to texture.
  ws.ActiveEngine = Engine::Movie;
  applied = ApplyTexture(ws);
  ASSERT_TRUE(applied);
  EXPECT_FALSE(*applied);
}

}  // namespace
}  // namespace rw
