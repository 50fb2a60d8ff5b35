/*
 * Runs the word command from arguments to files: options are checked, a workspace prepared, the
 * art made, then outputs staged and committed; the first failure ends it.
 */
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "engines/word_art.h"

namespace rw {

int runWordCommand(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  Result<CommonOptions> options = parseCommonOptions(args, rest);
  if (!options) return fail(options.message());
  // This command has no options of its own, so anything left over is refused.
  if (!rest.empty()) {
    return fail("Unknown option '" + rest[0] + "' for word (see runeweave --help).");
  }
  if (!options->output && !options->placed && !options->saveProject &&
      !options->writesVectorArt()) {
    return fail("Nothing to write: give -o, --placed, --pdf, --emf, --svg or --save-project.");
  }

  Workspace ws;
  if (Status s = prepareWorkspace(ws, *options); !s) return fail(s.message());
  TextRenderer text;
  TerminalProgress progress;
  Result<WordArtResult> run = StartWordArt(ws, progress, text, WordArtOutputs{});
  if (!run) return fail(run.message());

  OutputFiles out;
  // Staging comes first, so a failure here returns before commit() is reached.
  if (Status s = stageCommonOutputs(out, *options, ws, &run->picture); !s) return fail(s.message());
  if (Status s = out.commit(); !s) return fail(s.message());
  return 0;
}

}  // namespace rw
