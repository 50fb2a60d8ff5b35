// The testers of the self-test: what each sets at random, the lines it logs and how it
// runs its engine. The runner (self_test.cpp) does the rest of every run alike.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "platform/font.h"

namespace rw {

struct Tester {
  Engine engine;
  // Names the run's files: NAME_NN (project), NAMEdump.txt (log), NAMEResult_NN.jpg.
  const char* name;
  // The engine's controls at random, the shared ones included where the tester takes them.
  void (*randomize)(Workspace& ws, TextRenderer& text);
  // The header line (with the run number) and the parameter lines.
  std::vector<std::string> (*describe)(const Workspace& ws, int run);
  // After the log is written, before the engine: what the tester does by hand. May be null.
  void (*prepare)(Workspace& ws, TextRenderer& text);
  // How many times in a row the engine runs. Null: once.
  int (*engineRuns)(Workspace& ws);
  // After the engine: what the tester checks of the result beyond its success. May be null.
  Status (*check)(Workspace& ws);
};

const Tester* testerFor(Engine engine);

}  // namespace rw
