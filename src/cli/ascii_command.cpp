#include <optional>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "engines/ascii_art.h"
#include "output/text_results.h"

namespace rw {

int runAsciiCommand(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  Result<CommonOptions> options = parseCommonOptions(args, rest);
  if (!options) return fail(options.message());
  std::optional<std::string> txtFile;
  std::optional<std::string> htmlFile;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--txt" && i + 1 < rest.size()) {
      txtFile = rest[++i];
    } else if (rest[i] == "--html" && i + 1 < rest.size()) {
      htmlFile = rest[++i];
    } else {
      return fail("Unknown option '" + rest[i] + "' for ascii (see runeweave --help).");
    }
  }
  if (!options->output && !options->placed && !txtFile && !htmlFile && !options->saveProject &&
      !options->writesVectorArt()) {
    return fail(
        "Nothing to write: give -o, --txt, --html, --placed, --pdf, --emf, --svg or "
        "--save-project.");
  }

  Workspace ws;
  if (Status s = prepareWorkspace(ws, *options); !s) return fail(s.message());
  TextRenderer text;
  TerminalProgress progress;
  AsciiOutputs outputs;
  // The picture (and the placed list it fills) costs most of the run; skip it when only
  // text results are asked for.
  outputs.drawPicture =
      options->output.has_value() || options->placed.has_value() || options->writesVectorArt();
  Result<AsciiArtResult> run = StartASCIIArt(ws, progress, text, outputs);
  if (!run) return fail(run.message());

  OutputFiles out;
  if (Status s = stageCommonOutputs(out, *options, ws, &run->picture); !s) return fail(s.message());
  if (txtFile) {
    if (Status s = out.lines(*txtFile, ws.ResultTextLines); !s) return fail(s.message());
  }
  if (htmlFile) {
    if (Status s = out.lines(*htmlFile, ws.ResultHtmlLines); !s) return fail(s.message());
  }
  if (Status s = out.commit(); !s) return fail(s.message());
  return 0;
}

}  // namespace rw
