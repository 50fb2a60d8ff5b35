// The table of art engines: everything the window, the command line and the self-test need to
// know of an engine, so that none of them switches on which engine it is. A new engine is its
// own files plus one row of this table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/panel.h"
#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/engine_run.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

using EngineStart = Result<EngineRun> (*)(Workspace& ws, RunContext& run, TextRenderer& text,
                                          const EngineOutputs& outputs);

struct EngineDef {
  Engine id;
  PanelPage page;        // the parameter panel that starts it
  int viewerTab;         // its viewer page, in tab order
  const char* command;   // the command line's subcommand
  const char* summary;   // the command's lines in the usage text
  const char* sizeSlider;  // the size multiplier; nullptr where the engine has none
  const char* tempFile;    // name of the untextured result copy in TempFolder
  const char* rowFile;     // name of the row text file in PicturesFolder, or nullptr
  int startCaption;        // language text of the Start button
  int progressTitle;       // language text of the progress window's title
  bool textResults;        // fills ResultTextLines and ResultHtmlLines
  bool startButton;        // false: started from its own controls, the Start button hides
  bool liveRuns;           // runs on the interface thread after every change of its panel
  Engine pageEngine;       // ActiveEngine while its panel is shown
  EngineStart start;       // nullptr while the engine is still to come
  // Why the engine would decline the sources as they stand, asked before any window opens;
  // nullptr when it takes any.
  std::optional<std::string> (*declines)(const Workspace& ws) = nullptr;
  // Where "Apply" puts the textured result; nullptr: it replaces the result picture. False
  // when the untextured file is not the drawing on show, and nothing changed.
  bool (*takeTextured)(Workspace& ws, Bitmap32&& textured) = nullptr;
  // Its result is a canvas that every run adds to, not a picture each run makes anew.
  bool addsToLastResult = false;
};

std::span<const EngineDef> engineTable();
// The movie loop renders its frames through this table, so it lives in a layer above it: its
// row's start is bound once at program start, before any run.
void bindEngineStart(Engine id, EngineStart start);
// The row of an engine; nullptr for the pages that are no engine (the density mask).
const EngineDef* findEngine(Engine id);
const EngineDef* engineForPage(PanelPage page);
const EngineDef* engineForCommand(std::string_view command);

// The size slider ShowSize reads for the active engine.
const char* sizeSliderOf(Engine active);

// Where an engine's untextured result copy goes.
std::string tempResultPath(const Workspace& ws, const EngineDef& def);

// What a run says when memory runs out anywhere in it.
inline constexpr const char* kOutOfMemoryMessage =
    "Not enough memory for this run; try a smaller size multiplier, picture or text.";
// Runs `start`; memory that runs out anywhere in the run ends it with kOutOfMemoryMessage
// instead of ending the program.
Result<EngineRun> startGuarded(EngineStart start, Workspace& ws, RunContext& run,
                               TextRenderer& text, const EngineOutputs& outputs);

}  // namespace rw
