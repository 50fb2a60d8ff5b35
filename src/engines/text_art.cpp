#include "engines/text_art.h"

#include <algorithm>
#include <new>

#include "engines/colors.h"
#include "engines/engine_run.h"
#include "engines/html_rows.h"
#include "engines/raster_helpers.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/utf.h"

namespace rw {

std::vector<std::string> FillTextArtFontLists(Panel& panel, RandomGenerator& random,
                                              std::vector<std::string> families) {
  const int count = static_cast<int>(families.size());
  for (const char* list : {"MacroBox", "MicroBox"}) {
    panel.setRange(list, -1, count - 1);
    // Never the last item: an initial choice among 0 .. count - 2.
    panel.setValue(list, count > 0 ? random(count - 1) : -1);
  }
  return families;
}

std::vector<std::string> FillTextArtFontLists(Panel& panel, RandomGenerator& random) {
  return FillTextArtFontLists(panel, random, installedFontFamilies());
}

std::string selectedFace(const Panel& panel, const char* list,
                         const std::vector<std::string>& families, const std::string& fallback) {
  const int index = panel.value(list);
  if (index < 0 || index >= static_cast<int>(families.size())) return fallback;
  return families[static_cast<std::size_t>(index)];
}

namespace {

// The character cell of the rows: "M" wide, and the micro font's height tall in the ASCII
// view, else closer together.
struct TextArtCell {
  int width;
  int height;
};
TextArtCell textArtCell(TextRenderer& renderer, const FontSpec& micro, bool asciiView) {
  const int h = std::max(1, renderer.textHeight(micro));
  return {std::max(1, renderer.textWidth(micro, U"M")),
          std::max(1, asciiView ? h : Round(h / 1.4))};
}

}  // namespace

Status RenderTextArt(Bitmap32& result, std::u32string_view text, const FontSpec& macro,
                     const FontSpec& micro, const TextArtStyle& style, TextArtLines& lines,
                     PlacedList& placed, TextRenderer& renderer) {
  FontSpec microFont = micro;
  microFont.color = style.textColor;
  const auto [cw, ch] = textArtCell(renderer, microFont, style.AsciiView);

  // Slanted glyphs reach past their advance; two spaces of room keep the last one whole.
  const std::u32string_view room = style.Italic ? U"  " : U"";
  std::u32string writing(text);
  writing += room;
  const int width = renderer.textWidth(macro, writing);
  const int height = renderer.textHeight(macro);

  // The guard depends only on the sizes, so it is made before any raster is built.
  const double megabytes = static_cast<double>(width) * cw * static_cast<double>(height) * ch *
                           3.0 / 1024.0 / 1000.0;
  if (megabytes > 220.0) return Status::error(kTextArtTooLarge);

  // Index raster: opaque white is empty; a stamped pixel has alpha 0 and the position of its
  // character (1..255) as grey.
  Bitmap32 index(width, height, 0xFFFFFFFFu);
  std::u32string mWithRoom(U"M");
  mWithRoom += room;
  FontSpec maskFont = macro;
  maskFont.color = 0;  // the mask is two-level: ink or not, whatever the text colour
  Bitmap32 mask(renderer.textWidth(maskFont, mWithRoom), height, 0xFFFFFFFFu);
  for (std::size_t i = 1; i <= text.size(); ++i) {
    const int xi = renderer.textWidth(macro, text.substr(0, i - 1));
    renderer.drawAliased(mask, maskFont, 0, 0, text.substr(i - 1, 1));
    StampGlyph(xi, 0, static_cast<int>(i), index, mask);
    mask.clear(0xFFFFFFFFu);
  }

  result.setSize(width * cw, height * ch, ColorToColor32(style.backgroundColor));
  const Color32 ink = ColorToColor32(style.textColor);
  for (int y = 0; y < height; ++y) {
    std::string line;
    std::string html;
    line.reserve(static_cast<std::size_t>(width));
    const Color32* row = index.row(y);
    for (int x = 0; x < width; ++x) {
      if (alphaOf(row[x]) != 0) {
        line += ' ';
        html += ' ';
        continue;
      }
      const std::size_t k = blueOf(row[x]);
      const char32_t c = style.OwnCharacters && k >= 1 && k <= text.size() ? text[k - 1]
                                                                            : style.fixedCharacter;
      const std::u32string_view glyph(&c, 1);
      renderer.drawAntialiased(result, microFont, x * cw, y * ch, glyph, ink);
      placed.RecordPlaced(x * cw, y * ch, style.charAngle, std::u32string(glyph), microFont.size,
                          style.textColor);
      const std::string utf8 = toUtf8(c);
      line += utf8;
      // The user's own characters go into the page: markup characters must stay text.
      html += htmlEscaped(utf8);
    }
    lines.text.push_back(std::move(line));
    lines.html.push_back(std::move(html));
  }
  return Status::ok();
}

namespace {

EngineRun declinedQuietly(std::string why) {
  EngineRun run;
  run.declined = std::move(why);
  run.quiet = true;
  return run;
}

Result<EngineRun> runTextArt(Workspace& ws, TextRenderer& text, const EngineOutputs& outputs) {
  const std::vector<std::string>& fontFamilies = ws.TextArtFonts;
  Panel& panel = ws.panel;
  ws.ActiveEngine = Engine::TextArt;
  const std::u32string fixed = toUtf32(panel.text("CharEdit"));
  if (fixed.size() > 1) panel.setText("CharEdit", toUtf8(fixed[0]));
  const std::u32string writing = toUtf32(panel.text("ASCIIText"));
  // Both happen while the user types: the last result stays, without a message box.
  if (fixed.empty()) return declinedQuietly("The character to write with (CharEdit) is empty.");
  if (writing.size() > static_cast<std::size_t>(kTextArtMaxCharacters)) {
    return declinedQuietly("The text has more than 255 characters; text art takes at most 255.");
  }

  FontSpec macro;
  macro.face = selectedFace(panel, "MacroBox", fontFamilies, ws.ArtFont.face);
  macro.size = panel.value("MacroSizeBar");
  macro.color = ws.HtmlTextColor();
  macro.bold = panel.checked("BoldBox");
  macro.italic = panel.checked("ItalicBox");
  FontSpec micro = macro;
  micro.face = selectedFace(panel, "MicroBox", fontFamilies, ws.ArtFont.face);
  micro.size = panel.value("MicroSizeBar");

  TextArtStyle style;
  style.OwnCharacters = panel.checked("OwnChrRadio");
  style.fixedCharacter = fixed[0];
  style.Italic = macro.italic;
  style.AsciiView = panel.checked("ASCIIVwBox");
  style.charAngle = ws.CharAngle;
  style.textColor = ws.HtmlTextColor();
  style.backgroundColor = ws.BackgroundColor();

  ws.placed.clear();
  TextArtLines lines;
  // The page head's table width is taken from the raster as it stands before the run.
  const TextArtCell cell = textArtCell(text, micro, style.AsciiView);
  PrepareHTMLPad(lines.html, 1, ws.HtmlTextColor(), ws.BackgroundColor(),
                 Round(static_cast<double>(ws.ResultBitmap.width()) / cell.width),
                 static_cast<double>(cell.height) / cell.width);
  const Status rendered =
      RenderTextArt(ws.ResultBitmap, writing, macro, micro, style, lines, ws.placed, text);
  if (!rendered) lines.text.clear();
  PrepareHTMLPad(lines.html, 2, ws.HtmlTextColor(), ws.BackgroundColor(), 0, 0);
  EngineResult& result = ws.result(Engine::TextArt);
  if (!rendered) {
    // A result too large leaves the bare page and no characters, beside the last picture.
    result.textLines.clear();
    result.htmlLines = std::move(lines.html);
    result.placed.clear();
    ws.placed.clear();
    ws.ReleaseMemory();
    EngineRun declined;
    declined.declined = rendered.message();
    return declined;
  }

  RunFiles files;
  files.picture(ws.ResultBitmap, outputs.tempResultFile);
  files.lines(lines.text, outputs.textResultFile);
  files.lines(lines.html, outputs.htmlResultFile);
  EngineRun out;
  out.completed = true;
  out.warning = files.warning();
  keepResult(ws, Engine::TextArt, std::move(ws.ResultBitmap));
  result.textLines = std::move(lines.text);
  result.htmlLines = std::move(lines.html);
  ws.ReleaseMemory();
  ws.ResultMade = true;
  return out;
}

}  // namespace

Result<EngineRun> StartWordText(Workspace& ws, RunContext& /*run*/, TextRenderer& text,
                                const EngineOutputs& outputs) {
  return runExclusively(ws, Result<EngineRun>(declinedQuietly("Another run is still busy.")),
                        "Not enough memory for this text art; choose smaller font sizes.",
                        [&] { return runTextArt(ws, text, outputs); });
}

}  // namespace rw
