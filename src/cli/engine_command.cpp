/*
 * Runs one engine's command from its arguments to its committed files, and builds the help text
 * from the same engine table. runEngineCommand parses the options, prepares the workspace, starts
 * the engine and stages the results, calling the engine's CommandExtras between these steps.
 * Output files are gathered in one OutputFiles and committed at the very end, so a failure on the
 * way returns before the commit.
 */
#include "cli/engine_command.h"

#include <algorithm>
#include <cstdio>

#include "app/presets.h"
#include "cli/output_files.h"
#include "cli/selftest_command.h"
#include "cli/terminal_progress.h"
#include "platform/file_io.h"
#include "platform/font.h"
#include "platform/system_folders.h"

namespace rw {

namespace {

constexpr const char* kCommonOptions =
    "Options of every command:\n"
    "  --picture FILE     source picture (PNG, JPEG, BMP, ICO, TIFF, EMF, WMF);\n"
    "                     default: the built-in sample\n"
    "  --text FILE        source text; default: the built-in sample\n"
    "  --set NAME=VALUE   set a panel control (repeatable): sliders and lists by number,\n"
    "                     check boxes 0/1, colours #RRGGBB, e.g. --set SizeBar=20\n"
    "  --seed N           make random choices repeatable\n"
    "  -o FILE            write the result picture (.png, .jpg, .bmp, .tif, .tiff) at 300 dpi\n"
    "  --placed FILE      write every placed character as CSV\n"
    "  --project FILE     apply a project file (.mpr) before any --set\n"
    "  --preset NAME      apply a shipped preset (a project that shows an engine at its\n"
    "                     best) before any --set; with --project, in the order given:\n"
    "%PRESETS%"
    "  --save-project FILE  write the panel, as the options leave it, as a project file\n"
    "  --pdf FILE         write the placed characters as vector text in PDF;\n"
    "                     --set DivBar=N (2..6) cuts it into N x N poster pieces\n"
    "                     NAME_1.pdf ... NAME_<N*N>.pdf, numbered down each column\n"
    "  --emf FILE         the same as a Windows enhanced metafile (.emf), N x N tiles\n"
    "                     with --set DivBar=N\n"
    "  --svg FILE         the same as SVG, tiled like --emf\n"
    "                     The text is drawn in the art font (of --project or --preset);\n"
    "                     pages have no background unless --set CBbackground=0\n";

constexpr const char* kTextResultOptions =
    "  --txt FILE         write the plain-text result\n"
    "  --html FILE        write the HTML result\n";

// The engine's messages may hold a carriage return between their lines; a terminal gets one.
std::string oneLine(std::string message) {
  std::replace(message.begin(), message.end(), '\r', ' ');
  return message;
}

}  // namespace

int fail(const std::string& message) {
  std::fprintf(stderr, "runeweave: %s\n", message.c_str());
  return 1;
}

std::string usageText() {
  std::string usage = "Usage: runeweave COMMAND [OPTIONS]\n\nCommands:\n";
  // The first line follows the command name and gets no padding; later lines are pushed right to
  // line up under it.
  const auto indented = [](const std::string& text, std::size_t column) {
    std::string out;
    for (const std::string_view line : textLines(text)) {
      if (!out.empty()) out += std::string(column, ' ');
      out.append(line).append("\n");
    }
    return out;
  };
  for (const EngineDef& def : engineTable()) {
    if (def.start == nullptr) continue;
    std::string name = "  " + std::string(def.command);
    // Pads the name to the summary's column: a five-letter command makes 7 characters and gets 6
    // spaces. resize also cuts, so a command longer than 11 letters would lose its end.
    name.resize(13, ' ');
    usage += name + indented(def.summary, 13);
  }
  usage += kSelfTestUsage;
  std::string common = kCommonOptions;
  // The 9 is the length of "%PRESETS%". The marker has to stay in kCommonOptions, because replace
  // throws when find gives npos.
  common.replace(common.find("%PRESETS%"), 9,
                 std::string(21, ' ') + presetList(shippedDataFolder()) + "\n");
  usage += "\n" + common;
  for (const EngineDef& def : engineTable()) {
    if (def.start == nullptr) continue;
    const std::string own = commandExtrasFor(def.id)->usage();
    // An engine gets a section of its own when it has extra options or text results.
    if (own.empty() && !def.textResults) continue;
    usage += std::string("\n") + def.command + " options:\n";
    if (def.textResults) usage += kTextResultOptions;
    usage += own;
  }
  return usage;
}

int runEngineCommand(const EngineDef& def, const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  Result<CommonOptions> options = parseCommonOptions(args, rest);
  if (!options) return fail(options.message());
  std::unique_ptr<CommandExtras> extras = commandExtrasFor(def.id);
  TextResultOptions textResults;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // The extras choose first, so they can claim an option that textResults also knows, as the
    // ascii extras do with --html. On false they must leave i alone, since textResults and the
    // error message below read rest[i] again.
    Result<bool> taken = extras->takeOption(rest, i);
    if (!taken) return fail(taken.message());
    if (!*taken && def.textResults) {
      taken = textResults.take(rest, i);
      if (!taken) return fail(taken.message());
    }
    if (!*taken) {
      return fail("Unknown option '" + rest[i] + "' for " + def.command +
                  " (see runeweave --help).");
    }
  }
  // Refused before the workspace is prepared, so a command with nothing to write does not load a
  // picture or run the engine.
  if (!options->output && !options->placed && !options->saveProject &&
      !options->writesVectorArt() && !textResults.txt && !textResults.html &&
      !extras->writesFiles()) {
    return fail(std::string("Nothing to write: give -o, ") +
                (def.textResults ? "--txt, --html, " : "") +
                "--placed, --pdf, --emf, --svg or --save-project.");
  }

  Workspace ws;
  TextRenderer text;
  if (Status s = extras->beforeOptions(ws, *options); !s) return fail(s.message());
  if (Status s = prepareWorkspace(ws, *options); !s) {
    return fail(s.message());
  }
  OutputFiles out;
  EngineOutputs outputs;
  // What the extras put into `outputs` may point back at them, such as a callback that captures
  // `this`, so `extras` has to outlive the run. They may also open a staged stream in `out` here.
  if (Status s = extras->beforeRun(ws, *options, outputs, out, text); !s) return fail(s.message());
  TerminalProgress progress;
  Result<EngineRun> run = def.start(ws, progress, text, outputs);
  if (!run) return fail(oneLine(run.message()));
  // A run can succeed as a Result and still carry a reason for declining; that too is printed and
  // gives the failure exit code.
  if (run->declined) return fail(oneLine(*run->declined));
  if (Status s = extras->afterRun(ws, *run, out); !s) return fail(s.message());

  const EngineResult& result = ws.result(def.id);
  // An empty picture is passed as null, which makes stageCommonOutputs skip -o instead of writing
  // an empty image.
  const Bitmap32* picture = result.picture.empty() ? nullptr : &result.picture;
  if (Status s = stageCommonOutputs(out, *options, ws, picture); !s) return fail(s.message());
  if (Status s = textResults.stage(out, result); !s) return fail(s.message());
  // Has to stay last: it comes after the extras, the common outputs and the text results have all
  // staged their files without an error.
  if (Status s = out.commit(); !s) return fail(s.message());
  return 0;
}

}  // namespace rw
