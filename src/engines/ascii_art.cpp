#include "engines/ascii_art.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "engines/color_map.h"
#include "engines/colors.h"
#include "engines/engine_run.h"
#include "engines/glyph_helpers.h"
#include "engines/html_rows.h"
#include "platform/numbers.h"
#include "sources/color_correction.h"

namespace rw {

AsciiSettings AsciiSettings::fromPanel(const Panel& panel) {
  AsciiSettings s;
  s.SizeFactor = panel.value("SizeBar2");
  s.FontSize = panel.value("FontSizeBar2");
  s.Coverage = panel.value("CoverBar");
  s.Variance = panel.value("VarianceBar");
  s.CutOff = panel.value("CutOffBar");
  s.Blocks = panel.checked("BlokBox");
  s.TypeWriter = panel.checked("TypeWriterBox");
  s.BlackWhiteHtml = panel.checked("BWHTMLBox");
  s.Compensate = panel.checked("CBCompensate");
  s.AvoidAngleBrackets = panel.checked("HTMLBox");
  s.HighQuality = panel.checked("HQBox");
  return s;
}

CoverageTable MeasureCharacterCoverage(TextRenderer& text, const FontSpec& font) {
  const int w = text.textWidth(font, U"M");
  const int h = text.textHeight(font);
  FontSpec bold = font;
  bold.bold = true;
  const Color32 ink = ColorToColor32(font.color);
  Bitmap32 scratch(w, h);
  CoverageTable table{};
  std::array<int, 94> raw{};
  int maximum = 0;
  int minimum = 2550;
  for (int i = 0; i < 94; ++i) {
    const char32_t c = static_cast<char32_t>(33 + i);
    scratch.clear(0xFFFFFFFFu);
    text.drawAntialiased(scratch, bold, 0, 0, std::u32string_view(&c, 1), ink);
    const auto count = std::count_if(scratch.data(), scratch.data() + scratch.pixelCount(),
                                     [](Color32 p) { return p != 0xFFFFFFFFu; });
    const double area = static_cast<double>(w) * h;
    raw[i] = area > 0 ? Round(static_cast<double>(count) / area * 2550.0) : 0;
    maximum = std::max(maximum, raw[i]);
    minimum = std::min(minimum, raw[i]);
  }
  for (int i = 0; i < 94; ++i) {
    // With every coverage equal there is no range to spread; all become 0, so every cell
    // takes the first character instead of dividing by zero.
    table[i].value =
        maximum > minimum ? Round(255.0 / (maximum - minimum) * (raw[i] - minimum)) : 0;
    table[i].code = static_cast<char32_t>(33 + i);
  }
  // Shell sort with the gaps 40, 13, 4, 1; the tie order it leaves decides which of equally
  // inked characters stands for a level.
  for (int gap : {40, 13, 4, 1}) {
    for (int i = gap; i < 94; ++i) {
      const CoverageEntry entry = table[i];
      int j = i;
      while (j - gap >= 0 && table[j - gap].value > entry.value) {
        table[j] = table[j - gap];
        j -= gap;
      }
      table[j] = entry;
    }
  }
  return table;
}

namespace {

// The first position whose coverage reaches each target level 0..255.
std::array<std::uint8_t, 256> positionsByTarget(const CoverageTable& table) {
  std::array<std::uint8_t, 256> byTarget{};
  // A table without any spread (every coverage equal) has a single level: the first
  // character stands for every darkness.
  if (table.back().value == table.front().value) {
    byTarget.fill(1);
    return byTarget;
  }
  int p = 0;
  for (int target = 0; target < 256; ++target) {
    while (p < 94 && table[static_cast<std::size_t>(p)].value < target) ++p;
    byTarget[static_cast<std::size_t>(target)] = static_cast<std::uint8_t>(std::min(p + 1, 94));
  }
  return byTarget;
}

// The target level of a darkness for the draw `r` of 0..99.
int pickTarget(int r, int darkness, int variance, int coverage) {
  return std::clamp(
      Round(((r - 50) * static_cast<double>(variance) / 50.0 + darkness) * coverage / 50.0), 0,
      255);
}

}  // namespace

AsciiCharacterPicker::AsciiCharacterPicker(const CoverageTable& table, int variance, int coverage)
    : positions_(static_cast<std::size_t>(kDraws) * 256) {
  const std::array<std::uint8_t, 256> byTarget = positionsByTarget(table);
  std::uint8_t* out = positions_.data();
  for (int r = 0; r < kDraws; ++r) {
    for (int darkness = 0; darkness < 256; ++darkness) {
      *out++ = byTarget[static_cast<std::size_t>(pickTarget(r, darkness, variance, coverage))];
    }
  }
}

int PickAsciiCharacter(const CoverageTable& table, int darkness, int variance, int coverage,
                       RandomGenerator& random) {
  const int r = random(100);
  return positionsByTarget(table)[static_cast<std::size_t>(pickTarget(r, darkness, variance, coverage))];
}

const Bitmap32& BlockGlyphStrip() {
  static const Bitmap32 strip = [] {
    Bitmap32 b(56, 16, 0xFFFFFFFFu);
    auto ink = [&b](int cell, int row, int column) {
      b.setPixel(cell * 8 + column, row, 0xFF000000u);
    };
    for (int row = 0; row < 16; ++row) {
      const bool even = row % 2 == 0;
      for (int column = 0; column < 8; ++column) {
        const bool odd = column % 2 == 1;
        // light shade
        if (even ? (column == 3 || column == 7) : (column == 1 || column == 5)) ink(1, row, column);
        // medium shade
        if (even ? odd : !odd) ink(2, row, column);
        // dark shade
        if (!even || odd) ink(3, row, column);
        // full block
        ink(4, row, column);
        // lower and upper half blocks
        if (row >= 8) ink(5, row, column);
        if (row < 8) ink(6, row, column);
      }
    }
    return b;
  }();
  return strip;
}

namespace {

int lightness(Color32 p) { return lightnessOf(p); }

// The colour a block glyph's ink takes from a sample; white ink would vanish on the glyph
// strip's white, so it stays black.
Color32 blockInk(Color32 sample, bool blackAndWhite) {
  const Color32 opaque = sample | 0xFF000000u;
  return blackAndWhite || opaque == 0xFFFFFFFFu ? 0xFF000000u : opaque;
}

// Every row of a reduction, to be made on the other core while the caller writes the rows
// already made.
std::vector<int> everyRow(int rows) {
  std::vector<int> all(static_cast<std::size_t>(std::max(0, rows)));
  std::iota(all.begin(), all.end(), 0);
  return all;
}

}  // namespace

void AsciiLines::addHtml(std::string line) {
  if (htmlSink) {
    htmlSink(line);
  } else {
    html.push_back(std::move(line));
  }
}

namespace {

// One row of the character grid as text and as HTML.
struct AsciiRow {
  std::string text;
  std::string html;
};

// Makes the rows of a character grid: picks each inked cell's character (one draw, and two
// more for the offsets of chaoticness) and, when the picture is drawn, draws and records it.
class AsciiRowMaker {
 public:
  AsciiRowMaker(const AsciiInputs& in, int cellWidth, int cellHeight)
      : in_(in),
        s_(in.settings),
        picker_(in.coverage, s_.Variance, s_.Coverage),
        htmlCells_(!s_.BlackWhiteHtml),
        cw_(cellWidth),
        ch_(cellHeight),
        // In whole numbers first: 2.55 has no exact binary form, and 50 x 2.55 would come
        // out just below 127.5 and round the wrong way.
        cut_(Round(s_.CutOff * 255 / 100.0)) {
    for (std::size_t i = 0; i < in.coverage.size(); ++i) {
      // The table holds printable ASCII only.
      auto c = static_cast<char>(in.coverage[i].code);
      if (s_.AvoidAngleBrackets && c == '<') c = '=';
      if (s_.AvoidAngleBrackets && c == '>') c = '?';
      shown_[i + 1] = c;
    }
  }

  // Without a `drawing`, no glyph is drawn or recorded. `scratch` is the caller's room for
  // the row's HTML, kept from row to row.
  struct Drawing {
    Bitmap32& result;
    PlacedList& placed;
    TextRenderer& text;
  };
  AsciiRow make(int y, const Color32* cells, int columns, RandomGenerator& random,
                const Drawing* drawing, std::vector<char>& scratch) const {
    AsciiRow row;
    row.text.resize(cells != nullptr ? static_cast<std::size_t>(columns) : 0);
    const std::size_t room = static_cast<std::size_t>(columns) * HtmlCellWriter::kLongestCell +
                             HtmlCellWriter::kSlack;
    if (scratch.size() < room) scratch.resize(room);
    char* html = scratch.data();
    FontSpec font = in_.font;
    const int k = in_.chaoticness;
    for (int x = 0; x < columns && cells != nullptr; ++x) {
      const Color32 p = cells[x];
      std::optional<RandomGenerator> own;
      if (in_.drawsPerCell) {
        own = random;
        own->skip(kDrawsPerCell *
                  (static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(columns) +
                   static_cast<std::uint64_t>(x)));
      }
      RandomGenerator& draws = own ? *own : random;
      // Which cells are inked is the picture's to say, and too mixed to guess: every cell is
      // worked out as if inked, and a blank one then keeps a space and leaves the generator
      // as it was.
      const int darkness = darknessOf(p);
      const bool inked = darkness >= cut_;
      const char c = shown_[static_cast<std::size_t>(picker_.pickIf(inked, darkness, draws))];
      const Color32 color = p | 0xFF000000u;
      if (inked && (k > 0 || drawing != nullptr)) {
        int dx = 0;
        int dy = 0;
        if (k > 0) {
          const int r1 = draws(k / 2);
          const int r2 = draws(k / 2);
          dx = Round(k - r1 * s_.FontSize / 20.0);
          dy = Round(k - r2 * s_.FontSize / 10.0);
        }
        if (drawing != nullptr) {
          font.color = Color32ToColor(color);
          draw(*drawing, font, x * cw_ + dx, y * ch_ + dy, static_cast<char32_t>(c), color);
        }
      }
      const char ascii = inked ? c : ' ';
      row.text[static_cast<std::size_t>(x)] = ascii;
      html = htmlCells_.write(html, ascii, color);
    }
    row.html.assign(scratch.data(), html);
    return row;
  }

 private:
  static constexpr std::uint64_t kDrawsPerCell = 3;  // the character, two offsets

  static int darknessOf(Color32 p) { return 255 - lightness(p); }

  void draw(const Drawing& d, const FontSpec& font, int px, int py, char32_t c,
            Color32 color) const {
    const std::u32string_view glyph(&c, 1);
    if (in_.charAngle != 0) {
      DrawRotatedText(d.result, d.text, font, in_.charAngle, px, py, s_.HighQuality, glyph,
                      in_.font.italic, in_.font.bold);
    } else {
      d.text.drawAntialiased(d.result, font, px, py, glyph, color);
    }
    d.placed.RecordPlaced(px, py, in_.charAngle, std::u32string(glyph), font.size, font.color);
  }

  const AsciiInputs& in_;
  const AsciiSettings& s_;
  const AsciiCharacterPicker picker_;
  const HtmlCellWriter htmlCells_;
  std::array<char, 95> shown_{};  // by table position 1..94
  int cw_;
  int ch_;
  int cut_;
};

}  // namespace

void RenderAsciiCharacters(Bitmap32& result, const Bitmap32& source, const AsciiInputs& in,
                           AsciiLines& lines, PlacedList& placed, RandomGenerator& random,
                           TextRenderer& text, RunContext& run) {
  const AsciiSettings& s = in.settings;
  const int cw = std::max(1, text.textWidth(in.font, U"M"));
  const int ch = std::max(1, text.textHeight(in.font));
  const auto [columns, rows] = asciiGrid(s, {cw, ch}, in.resultWidth, in.resultHeight);
  lines.columns = columns;
  lines.rows = rows;

  ColorMap cells(source, columns, rows, PreProcessPixels(in.panel));
  cells.makeAhead(everyRow(rows));
  if (in.reportProgress) run.setMaximum(rows);

  const AsciiRowMaker maker(in, cw, ch);
  const AsciiRowMaker::Drawing drawing{result, placed, text};
  std::vector<char> scratch;
  for (int y = 0; y < rows; ++y) {
    AsciiRow row = maker.make(y, cells.empty() ? nullptr : cells.row(y), columns, random,
                              in.drawPicture ? &drawing : nullptr, scratch);
    lines.text.push_back(std::move(row.text));
    lines.addHtml(std::move(row.html));
    if (in.reportProgress) run.setPosition(y);
    // A cancelled run keeps the rows made so far.
    if (!run.continueFlag()) {
      if (in.reportProgress) run.setPosition(0);
      return;
    }
    run.processEvents();
  }
}

void RenderAsciiBlocks(Bitmap32& result, const Bitmap32& source, const AsciiInputs& in,
                       AsciiLines& lines, RunContext& run) {
  static constexpr const char* kEntities[7] = {"",        "&#9617;", "&#9618;", "&#9619;",
                                               "&#9608;", "&#9604;", "&#9600;"};
  constexpr int kUpperHalfBlock = 6;
  const AsciiSettings& s = in.settings;
  // The grid is laid on the glyph cell that is drawn, whatever the font: a grid of "M" cells
  // drawn as 8 x 16 blocks would stretch the picture.
  const auto [columns, rows] = asciiGrid(s, kBlockCell, in.resultWidth, in.resultHeight);
  lines.columns = columns;
  lines.rows = rows;
  if (in.drawPicture) {
    // The raster only holds background, so resizing it is a fill of the new size.
    const Color32 background = result.empty() ? 0xFFFFFFFFu : result.pixel(0, 0);
    result.setSize(columns * kBlockCell.width, rows * kBlockCell.height, background);
  }
  ColorMap halves(source, columns, 2 * rows, nullptr);
  halves.makeAhead(everyRow(2 * rows));
  if (in.reportProgress) run.setMaximum(2 * rows);

  const Bitmap32& strip = BlockGlyphStrip();
  lines.addHtml("<div class=\"nfo\"><font size=\"4\">");
  lines.addHtml("<pre>");
  for (int n = 0; 2 * n < 2 * rows; ++n) {
    std::string htmlLine;
    const Color32* topRow = halves.empty() ? nullptr : halves.row(2 * n);
    const Color32* bottomRow = halves.empty() ? nullptr : halves.row(2 * n + 1);
    for (int x = 0; x < columns && topRow != nullptr; ++x) {
      const Color32 top = topRow[x];
      const Color32 bottom = bottomRow[x];
      const int lt = lightness(top);
      const int lb = lightness(bottom);
      int cell = 0;
      if (lb < 50 && lt > 200) {
        cell = 5;
      } else if (lt < 50 && lb > 200) {
        cell = kUpperHalfBlock;
      } else {
        const int o = Round((lt + lb) / 2.0);
        cell = o <= 50 ? 4 : o <= 100 ? 3 : o <= 150 ? 2 : o <= 200 ? 1 : 0;
      }
      // A glyph has one colour in HTML: that of the half it shows.
      const std::string_view shown = cell == 0 ? " " : kEntities[cell];
      if (!s.BlackWhiteHtml && lt < 240 && lb < 240) {
        appendColoredHtml(htmlLine, Color32ToColor(cell == kUpperHalfBlock ? top : bottom), shown);
      } else {
        htmlLine += shown;
      }
      if (cell != 0 && in.drawPicture) {
        // Each half of the cell shows its own sample, as the picture has it.
        const Color32 halfInk[2] = {blockInk(top, s.BlackWhiteHtml),
                                    blockInk(bottom, s.BlackWhiteHtml)};
        for (int row = 0; row < kBlockCell.height; ++row) {
          const Color32* src = strip.row(row) + cell * kBlockCell.width;
          const int ty = n * kBlockCell.height + row;
          if (ty >= result.height()) break;
          const Color32 glyphColor = halfInk[row < kBlockCell.height / 2 ? 0 : 1];
          Color32* dst = result.row(ty) + x * kBlockCell.width;
          for (int column = 0;
               column < kBlockCell.width && x * kBlockCell.width + column < result.width();
               ++column) {
            dst[column] = src[column] == 0xFFFFFFFFu ? src[column] : glyphColor;
          }
        }
      }
    }
    lines.addHtml(std::move(htmlLine));
    if (in.reportProgress) run.setPosition(2 * n + 2);
    if (!run.continueFlag()) {
      if (in.reportProgress) run.setPosition(0);
      return;
    }
    run.processEvents();
  }
  lines.addHtml("</font>");
  lines.addHtml("</div>");
}

namespace {

// Multiply before dividing so that exact halves stay exact (0.7 x 45 is 31.5).
int resultSide(const AsciiSettings& settings, int pictureSide) {
  return Round(static_cast<double>(settings.SizeFactor) * pictureSide / 10.0);
}

FontSpec asciiFont(const AsciiSettings& settings, const FontSpec& artFont) {
  FontSpec font = artFont;
  if (settings.TypeWriter) font.face = "Typewriter";
  font.size = settings.FontSize;
  return font;
}

}  // namespace

AsciiGrid asciiGrid(const AsciiSettings& settings, AsciiCell cell, int width, int height) {
  AsciiGrid grid{Round(static_cast<double>(width) / cell.width),
                 Round(static_cast<double>(height) / cell.height)};
  if (settings.Compensate) grid.rows = Round(grid.rows * (settings.Blocks ? 0.75 : 0.77));
  return grid;
}

AsciiCell asciiCellFor(const AsciiSettings& settings, const FontSpec& artFont,
                       TextRenderer& text) {
  if (settings.Blocks) return kBlockCell;
  const FontSpec font = asciiFont(settings, artFont);
  return {std::max(1, text.textWidth(font, U"M")), std::max(1, text.textHeight(font))};
}

namespace {

// How tall, over how wide, the part of the picture is that one cell of the rows stands for:
// the cell itself, unless rounding or CBCompensate changed the number of rows or columns.
double pictureCellAspect(AsciiGrid grid, AsciiCell cell, int width, int height) {
  if (grid.columns <= 0 || grid.rows <= 0 || width <= 0 || height <= 0) {
    return static_cast<double>(cell.height) / cell.width;
  }
  return (static_cast<double>(height) / grid.rows) / (static_cast<double>(width) / grid.columns);
}

void addHtmlPad(AsciiLines& lines, int flag, const Workspace& ws, int tableColumns,
                double cellAspect) {
  std::vector<std::string> pad;
  PrepareHTMLPad(pad, flag, ws.HtmlTextColor(), ws.BackgroundColor(), tableColumns, cellAspect);
  for (std::string& line : pad) lines.addHtml(std::move(line));
}

Result<EngineRun> runAscii(Workspace& ws, RunContext& run, TextRenderer& text,
                           const EngineOutputs& outputs) {
  ws.placed.clear();
  ws.ActiveEngine = Engine::Ascii;
  if (ws.SourceBitmap.empty()) return Status::error("Open a picture first.");
  const AsciiSettings settings = AsciiSettings::fromPanel(ws.panel);
  run.setStatus(ws.LanguageText[settings.Blocks ? 237 : 236] + "...");
  run.processEvents();

  // ReadBasicASCIIData
  const int width = resultSide(settings, ws.SourceBitmap.width());
  const int height = resultSide(settings, ws.SourceBitmap.height());
  const FontSpec font = asciiFont(settings, ws.ArtFont);
  const Color32 background = ColorToColor32(ws.BackgroundColor());
  CoverageTable coverage;
  const auto measure = [&] { coverage = MeasureCharacterCoverage(text, font); };
  if (outputs.drawPicture) {
    ws.ResultBitmap.setSizeWhile(width, height, background, measure);
  } else {
    measure();
  }
  const AsciiCell cell = asciiCellFor(settings, ws.ArtFont, text);
  const int mWidth = cell.width;
  const int mHeight = cell.height;
  EngineRun out;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, ": %d x %d", Round(static_cast<double>(width) / mWidth),
                Round(static_cast<double>(height) / mHeight));
  out.sizeReadout = ws.LanguageText[71] + buffer;

  AsciiLines lines;
  lines.htmlSink = outputs.htmlRows;
  addHtmlPad(lines, 1, ws, Round(static_cast<double>(width) / mWidth),
             pictureCellAspect(asciiGrid(settings, cell, width, height), cell, width, height));
  AsciiInputs in{settings, ws.panel, font, coverage};
  in.charAngle = ws.CharAngle;
  // Only the movie effects set it: every run gives it back to 0 (ReleaseMemory).
  in.chaoticness = ws.Chaoticness;
  in.drawPicture = outputs.drawPicture;
  in.resultWidth = width;
  in.resultHeight = height;
  in.drawsPerCell = outputs.drawsPerCell;
  if (settings.Blocks) {
    RenderAsciiBlocks(ws.ResultBitmap, ws.SourceBitmap, in, lines, run);
  } else {
    RenderAsciiCharacters(ws.ResultBitmap, ws.SourceBitmap, in, lines, ws.placed, ws.random, text,
                          run);
  }
  out.completed = run.continueFlag();
  addHtmlPad(lines, 2, ws, 0, 0);

  RunFiles files;
  if (outputs.drawPicture) files.picture(ws.ResultBitmap, outputs.tempResultFile);
  files.lines(lines.text, outputs.textResultFile);
  files.lines(lines.html, outputs.htmlResultFile);
  out.warning = files.warning();
  keepResult(ws, Engine::Ascii, outputs.drawPicture ? std::move(ws.ResultBitmap) : Bitmap32());
  EngineResult& result = ws.result(Engine::Ascii);
  result.textLines = std::move(lines.text);
  result.htmlLines = std::move(lines.html);
  ws.ReleaseMemory();
  ws.ResultMade = true;
  return out;
}

}  // namespace

Result<EngineRun> StartASCIIArt(Workspace& ws, RunContext& run, TextRenderer& text,
                                const EngineOutputs& outputs) {
  return runExclusively(ws, Result<EngineRun>(busyRefusal()),
                        "Not enough memory for this ASCII art; choose a smaller size multiplier.",
                        [&] { return runAscii(ws, run, text, outputs); });
}

}  // namespace rw
