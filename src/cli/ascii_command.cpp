#include <algorithm>
#include <future>
#include <optional>
#include <system_error>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "engines/ascii_art.h"
#include "sources/picture_source.h"
#include "output/text_results.h"

namespace rw {
namespace {

// Decoding for a text-only run: only the character grid matters, so a large JPEG is decoded
// at a fraction of its size, no smaller than the grid. The fraction is taken in the DCT
// domain, which averages every block, so the picture stays properly filtered.
struct TextOnlyDecode {
  AsciiSettings settings;
  AsciiCell cell;
  std::optional<std::pair<int, int>> pictureSize;

  ReducedDecode need(int width, int height) const {
    const auto [columns, rows] = asciiGrid(settings, cell, width, height);
    // Block mode samples two points per cell vertically.
    return {columns, (settings.Blocks ? 2 : 1) * rows};
  }

  static ReducedDecode hint(int width, int height, void* context) {
    auto* self = static_cast<TextOnlyDecode*>(context);
    self->pictureSize = {width, height};
    return self->need(width, height);
  }

  // Whether `decoded` (perhaps turned a quarter by the Exif orientation) covers the grid.
  bool covers(const Bitmap32& decoded) const {
    if (!pictureSize) return true;  // not a reduced decode
    const auto [width, height] = *pictureSize;
    const ReducedDecode n = need(width, height);
    const auto atLeast = [&decoded](int a, int b) {
      return std::min(decoded.width(), decoded.height()) >= std::min(a, b) &&
             std::max(decoded.width(), decoded.height()) >= std::max(a, b);
    };
    // A grid finer than the picture itself asks for more than any decode gives.
    return atLeast(n.minimumWidth, n.minimumHeight) || atLeast(width, height);
  }
};

// Looking the font up takes about as long as decoding a large JPEG, and the decode needs the
// grid that the font gives: both run at once, the decode sized from a cell guessed from the
// font size. In the rare case the real cell makes a finer grid, the picture is decoded again.
Status openForText(Workspace& ws, const std::string& path, TextRenderer& text,
                   TextOnlyDecode& decode) {
  decode.settings = AsciiSettings::fromPanel(ws.panel);
  decode.cell = asciiCellGuess(decode.settings);
  const AsciiSettings settings = decode.settings;
  const FontSpec artFont = ws.ArtFont;
  const auto lookUp = [&text, settings, artFont] { return asciiCellFor(settings, artFont, text); };
  std::future<AsciiCell> cell;
  try {
    cell = std::async(std::launch::async, lookUp);
  } catch (const std::system_error&) {
    decode.cell = lookUp();  // no second thread: look up first, decode once
  }
  Status opened = OpenPictureReduced(ws, path, &TextOnlyDecode::hint, &decode);
  if (cell.valid()) decode.cell = cell.get();
  if (opened && !decode.covers(ws.SourceBitmap)) {
    opened = OpenPictureReduced(ws, path, &TextOnlyDecode::hint, &decode);
  }
  return opened;
}

}  // namespace

int runAsciiCommand(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  Result<CommonOptions> options = parseCommonOptions(args, rest);
  if (!options) return fail(options.message());
  TextResultOptions textResults;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (!textResults.take(rest, i)) {
      return fail("Unknown option '" + rest[i] + "' for ascii (see runeweave --help).");
    }
  }
  if (Status s = textResults.requireOutput(*options); !s) return fail(s.message());

  Workspace ws;
  TextRenderer text;
  AsciiOutputs outputs;
  // The picture (and the placed list it fills) costs most of the run; skip it when only
  // text results are asked for.
  outputs.drawPicture =
      options->output.has_value() || options->placed.has_value() || options->writesVectorArt();
  TextOnlyDecode reduced;
  const auto openReduced = [&text, &reduced](Workspace& w, const std::string& path) {
    return openForText(w, path, text, reduced);
  };
  Status prepared = outputs.drawPicture ? prepareWorkspace(ws, *options)
                                        : prepareWorkspace(ws, *options, openReduced);
  if (!prepared) return fail(prepared.message());
  outputs.pictureSize = reduced.pictureSize;

  OutputFiles out;
  // The HTML page goes to its file row by row while the art is made.
  std::optional<ResultLinesFile> htmlFile;
  if (textResults.html) {
    htmlFile.emplace(out.stageStream(*textResults.html));
    outputs.htmlRows = [&htmlFile](std::string_view line) { htmlFile->add(line); };
    textResults.html.reset();
  }
  TerminalProgress progress;
  Result<AsciiArtResult> run = StartASCIIArt(ws, progress, text, outputs);
  if (!run) return fail(run.message());
  if (htmlFile) {
    if (Status s = out.streamWritten(htmlFile->finish()); !s) return fail(s.message());
  }

  if (Status s = stageCommonOutputs(out, *options, ws, &run->picture); !s) return fail(s.message());
  if (Status s = textResults.stage(out, ws); !s) return fail(s.message());
  if (Status s = out.commit(); !s) return fail(s.message());
  return 0;
}

}  // namespace rw
