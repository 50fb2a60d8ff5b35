// The one command path every engine's subcommand takes: the common options, the workspace,
// the run, and the files it writes. An engine with options of its own adds them through
// CommandExtras; a plain engine needs nothing here beyond its row in the engine table.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "cli/command_line.h"
#include "engines/engine.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

class OutputFiles;

class CommandExtras {
 public:
  virtual ~CommandExtras() = default;

  // The command's own options for the usage text ("" when it has none).
  virtual const char* usage() const { return ""; }
  // Takes the option at rest[i] with its value, moving i past them. False when it is not one
  // of this command's options; an error when it is, but is wrong.
  virtual Result<bool> takeOption(const std::vector<std::string>& /*rest*/, std::size_t& /*i*/) {
    return false;
  }
  // Whether the command's own options name a file to write.
  virtual bool writesFiles() const { return false; }
  // Before the panel takes the options (font lists whose random start --set may override).
  virtual Status beforeOptions(Workspace& /*ws*/, const CommonOptions& /*options*/) {
    return Status::ok();
  }
  // After the workspace is ready and before the run: sources and what the run should write.
  virtual Status beforeRun(Workspace& /*ws*/, const CommonOptions& /*options*/,
                           EngineOutputs& /*outputs*/, OutputFiles& /*out*/,
                           TextRenderer& /*text*/) {
    return Status::ok();
  }
  // After the run, before the common files are staged.
  virtual Status afterRun(Workspace& /*ws*/, const EngineRun& /*run*/, OutputFiles& /*out*/) {
    return Status::ok();
  }
};

// The extras of the engines that have some; a plain CommandExtras for the others.
std::unique_ptr<CommandExtras> commandExtrasFor(Engine id);

int runEngineCommand(const EngineDef& def, const std::vector<std::string>& args);

// The usage text, made from the engine table.
std::string usageText();

// Prints "runeweave: message" on stderr and gives the failure exit code.
int fail(const std::string& message);

}  // namespace rw
