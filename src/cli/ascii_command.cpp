#include <optional>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "engines/ascii_art.h"
#include "sources/picture_source.h"
#include "output/text_results.h"

namespace rw {
namespace {

struct TextOnlyDecode {
  Workspace* ws;
  TextRenderer* text;
  std::optional<std::pair<int, int>> pictureSize;

  static ReducedDecode hint(int width, int height, void* context) {
    auto* self = static_cast<TextOnlyDecode*>(context);
    self->pictureSize = {width, height};
    const auto [columns, rows] =
        asciiGridFor(self->ws->panel, self->ws->ArtFont, *self->text, width, height);
    // Block mode samples two points per cell vertically.
    const int samplesPerRow = self->ws->panel.checked("BlokBox") ? 2 : 1;
    return {columns, samplesPerRow * rows};
  }
};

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
  // Without a picture to draw, only the character grid matters: a large JPEG is then decoded
  // at a fraction of its size, no smaller than the grid. The fraction is taken in the DCT
  // domain, which averages every block, so the picture stays properly filtered.
  TextOnlyDecode reduced{&ws, &text, std::nullopt};
  const auto openReduced = [&reduced](Workspace& w, const std::string& path) {
    return OpenPictureReduced(w, path, &TextOnlyDecode::hint, &reduced);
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
