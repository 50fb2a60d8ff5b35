/*
 * Runs the text art engine once from the command line and returns 0 when its outputs are in place.
 * The font lists are filled before the workspace is prepared, and the font options are applied
 * after it, so they win over panel values set earlier. The same family list serves the name lookup
 * and the engine run, because the panel values chosen here are positions in it. Outputs are staged
 * after a successful run and committed together.
 */
#include <algorithm>
#include <optional>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_files.h"
#include "engines/text_art.h"
#include "platform/utf.h"

namespace rw {
namespace {

// Folds A to Z alone; other bytes must match exactly. The size test comes first because std::equal
// reads as many characters from b as a has.
bool sameNameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

Status selectFamily(Panel& panel, const char* list, const std::vector<std::string>& families,
                    const std::string& name) {
  for (std::size_t i = 0; i < families.size(); ++i) {
    if (sameNameNoCase(families[i], name)) {
      // Stores the position in families, so the list box must hold the families in the same order.
      panel.setValue(list, static_cast<int>(i));
      return Status::ok();
    }
  }
  return Status::error("No installed font family is called '" + name + "'.");
}

// The engine's message may hold a carriage return between its lines; the terminal gets one.
std::string oneLine(std::string message) {
  std::replace(message.begin(), message.end(), '\r', ' ');
  return message;
}

}  // namespace

int runTextArtCommand(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  Result<CommonOptions> options = parseCommonOptions(args, rest);
  if (!options) return fail(options.message());
  TextResultOptions textResults;
  std::optional<std::string> macroFont;
  std::optional<std::string> microFont;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A font option at the very end has no value and falls through to the unknown-option message.
    const bool hasValue = i + 1 < rest.size();
    if (textResults.take(rest, i)) {
      continue;
    } else if (rest[i] == "--macro-font" && hasValue) {
      macroFont = rest[++i];
    } else if (rest[i] == "--micro-font" && hasValue) {
      microFont = rest[++i];
    } else {
      return fail("Unknown option '" + rest[i] + "' for textart (see runeweave --help).");
    }
  }
  if (Status s = textResults.requireOutput(*options); !s) return fail(s.message());

  Workspace ws;
  // The font lists are filled (with their random start) before any --set picks an item.
  if (options->seed) ws.random.seed(*options->seed);
  // Seeding comes before this call, so that the random start of the lists repeats for the same
  // --seed.
  const std::vector<std::string> families = FillTextArtFontLists(ws.panel, ws.random);
  if (Status s = prepareWorkspace(ws, *options); !s) return fail(s.message());
  if (macroFont) {
    if (Status s = selectFamily(ws.panel, "MacroBox", families, *macroFont); !s) {
      return fail(s.message());
    }
  }
  if (microFont) {
    if (Status s = selectFamily(ws.panel, "MicroBox", families, *microFont); !s) {
      return fail(s.message());
    }
  }
  TextRenderer text;
  Result<TextArtResult> run = StartWordText(ws, text, families, TextArtOutputs{});
  if (!run) return fail(oneLine(run.message()));
  // A run can succeed without having drawn anything; an empty CharEdit is reported as the cause
  // first, and otherwise the length of the text.
  if (!run->ran) {
    if (ws.panel.text("CharEdit").empty()) {
      return fail("The character to write with is empty; give one with --set CharEdit=x.");
    }
    return fail("The text has more than 255 characters; text art takes at most 255.");
  }

  OutputFiles out;
  if (Status s = stageCommonOutputs(out, *options, ws, &run->picture); !s) return fail(s.message());
  if (Status s = textResults.stage(out, ws); !s) return fail(s.message());
  if (Status s = out.commit(); !s) return fail(s.message());
  return 0;
}

}  // namespace rw
