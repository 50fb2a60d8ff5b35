/*
 * Runs the soak test for one engine after another and returns 1 when any run reported an error.
 * Parsing yields a list of engine entries, the test options and the text or picture sources; each
 * engine then gets a workspace of its own, so no workspace settings carry over between engines.
 * Live progress and marked log lines go to stderr, while the summary of each engine goes to
 * stdout. A workspace that cannot be prepared ends the command and skips the engines still to
 * come.
 */
#include "cli/selftest_command.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "cli/command_line.h"
#include "app/language_file.h"
#include "cli/engine_command.h"
#include "engines/engine.h"
#include "engines/text_art.h"
#include "selftest/self_test.h"

namespace rw {

const char* const kSelfTestUsage =
    "  selftest     soak test: each engine runs many times with random settings; the\n"
    "               log, a project and the picture of every run go to --out DIR\n"
    "               (default runeweave-selftest); exits 1 when any run failed\n"
    "               --engine NAME[,NAME...]  mosaic, ascii, word, crazy, draw, textart, movie\n"
    "                                        (default: all of them)\n"
    "               --runs N (default 100), --seed S (run i uses S + i), --picture, --text\n";

namespace {

struct SelfTestCommand {
  std::vector<const EngineDef*> engines;
  SelfTestOptions options;
  CommonOptions sources;  // --picture and --text
};

// The end check refuses 12x, and the error code refuses an empty text or a number too large for
// int. Zero is refused too, which also holds for --seed.
Result<int> number(const std::string& option, const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
    return Status::error(option + " needs a whole number of at least 1, not '" + text + "'.");
  }
  return value;
}

// Splits the list at commas. For mosaic,word the comma is at 6, giving mosaic and start 7; the
// next search finds none, so end is the size 11 and start 12 ends the loop. A name given twice is
// added twice.
Status addEngines(SelfTestCommand& command, const std::string& list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    const std::string name = list.substr(start, end - start);
    const EngineDef* def = engineForCommand(name);
    if (def == nullptr || !hasTester(def->id)) {
      return Status::error("No self-test for '" + name +
                           "': give mosaic, ascii, word, crazy, draw, textart or movie.");
    }
    command.engines.push_back(def);
    start = end + 1;
  }
  return Status::ok();
}

Result<SelfTestCommand> parse(const std::vector<std::string>& args) {
  SelfTestCommand command;
  command.options.folder = "runeweave-selftest";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) return Status::error(option + " needs a value.");
    const std::string& value = args[++i];
    if (option == "--engine") {
      if (Status s = addEngines(command, value); !s) return s;
    } else if (option == "--runs") {
      Result<int> runs = number(option, value);
      if (!runs) return runs.status();
      command.options.runs = *runs;
    } else if (option == "--seed") {
      Result<int> seed = number(option, value);
      if (!seed) return seed.status();
      command.options.seed = static_cast<std::uint64_t>(*seed);
    } else if (option == "--out") {
      command.options.folder = value;
    } else if (option == "--picture") {
      command.sources.picture = value;
    } else if (option == "--text") {
      command.sources.text = value;
    } else {
      return Status::error("Unknown option '" + option + "' for selftest (see runeweave --help).");
    }
  }
  // Without --engine, the table supplies the engines that have both a start entry and a tester.
  // The list holds pointers into that table, so its entries must stay where they are.
  if (command.engines.empty()) {
    for (const EngineDef& def : engineTable()) {
      if (def.start != nullptr && hasTester(def.id)) command.engines.push_back(&def);
    }
  }
  return command;
}

}  // namespace

int runSelfTestCommand(const std::vector<std::string>& args) {
  Result<SelfTestCommand> command = parse(args);
  if (!command) return fail(command.message());
  if (Status s = createFolderWithParents(command->options.folder); !s) return fail(s.message());
  const bool terminal = isatty(STDERR_FILENO) != 0;
  int failedRuns = 0;
  for (const EngineDef* def : command->engines) {
    Workspace ws;
    TextRenderer text;
    if (Status s = prepareWorkspace(ws, command->sources); !s) return fail(s.message());
    // The log names list items by their English captions.
    ws.LanguageText = LoadLanguageFile(languageFilePath(ws.folders.LanguagesFolder, "English")).texts;
    if (def->id == Engine::TextArt) ws.TextArtFonts = FillTextArtFontLists(ws.panel, ws.random);
    // StartTester is not given def; the engine is named to it through the workspace.
    ws.ActiveEngine = def->id;
    // A copy for this engine, since the callback below captures its def.
    SelfTestOptions options = command->options;
    if (terminal) {
      options.runStarted = [def](int run, int runs) {
        std::fprintf(stderr, "\r%s: run %d / %d ", def->command, run, runs);
      };
    }
    RunContext silent;
    std::vector<std::string> dump;
    const SelfTestReport report = StartTester(ws, silent, text, options, dump);
    if (terminal) std::fputs("\r", stderr);
    for (const std::string& line : dump) {
      if (line.starts_with(">>>>")) std::fprintf(stderr, "%s: %s\n", def->command, line.c_str());
    }
    std::printf("%s: %d runs, %d errors, %.1f s, peak %d MB\n", def->command, report.runs,
                report.errors, report.seconds, report.peakMB);
    // Flushed so that each summary appears when its engine is done, even when stdout is a pipe.
    std::fflush(stdout);
    failedRuns += report.errors;
  }
  return failedRuns == 0 ? 0 : 1;
}

}  // namespace rw
