#include "cli/commands.h"

#include <cstdio>

#include "cli/command_line.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "engines/text_mosaic.h"
#include "platform/file_io.h"

namespace rw {

int runMosaicCommand(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  Result<CommonOptions> options = parseCommonOptions(args, rest);
  if (!options) return fail(options.message());
  std::optional<std::string> rowsFile;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == "--rows" && i + 1 < rest.size()) {
      rowsFile = rest[++i];
    } else {
      return fail("Unknown option '" + rest[i] + "' for mosaic (see runeweave --help).");
    }
  }

  Workspace ws;
  if (Status s = prepareWorkspace(ws, *options); !s) return fail(s.message());
  if (rowsFile && ws.panel.checked("CircBox")) {
    return fail("Circular text has no rows to write; leave out --rows.");
  }
  TextRenderer text;
  TerminalProgress progress;
  Result<TextMosaicResult> run = StartTextMosaic(ws, progress, text, MosaicOutputs{});
  if (!run) return fail(run.message());

  OutputFiles out;
  if (Status s = stageCommonOutputs(out, *options, ws, &run->mosaic); !s) return fail(s.message());
  if (rowsFile) {
    const auto& rows = run->outcome.RowTexts;
    if (Status s = out.text(*rowsFile, joinCrLf(rows.data(), rows.size())); !s) {
      return fail(s.message());
    }
  }
  if (Status s = out.commit(); !s) return fail(s.message());
  return 0;
}

}  // namespace rw
