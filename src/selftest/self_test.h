// The self-test: a soak of one art engine. Each run sets the engine's controls (and the shared
// picture corrections and art font) to random values through the panel's clamping, keeps them
// as a project file and in the log, runs the engine, saves its picture as JPEG and logs its
// size, the time taken and the memory in use. A run that fails is logged and the next starts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "platform/font.h"

namespace rw {

inline constexpr int kSelfTestRuns = 100;

struct SelfTestOptions {
  int runs = kSelfTestRuns;
  // Each run seeds the generator from the clock; a seed makes run i seed it with seed + i, so
  // any run can be repeated alone.
  std::optional<std::uint64_t> seed;
  // Where the log files, the result pictures and the Projects folder go.
  std::string folder;
  // Told the number of each run as it starts ("i / 100" on the test button).
  std::function<void(int run, int runs)> runStarted;
};

struct SelfTestReport {
  bool ran = false;  // false when the active engine has no tester
  int runs = 0;
  int errors = 0;
  double seconds = 0.0;
  int peakMB = 0;  // the most memory in use after any run
};

// Whether `engine` has a tester: the text mosaic, ASCII art, word art, crazy characters, draw
// art and text art (which the density mask page stands for), and movies once bound.
bool hasTester(Engine engine);

// The movie tester's steps, which live in the movie layer beside this one: each program binds
// them at its start, as it binds the movie engine's start.
void bindMovieTester(void (*randomize)(Workspace&, TextRenderer&),
                     std::vector<std::string> (*describe)(const Workspace&, int),
                     Status (*check)(Workspace&));

// StartTester: the tester of ws.ActiveEngine. ProjectsFolder is options.folder/Projects during
// the runs and comes back however they end. `dump` is the log: lines are appended, never
// removed, and the whole of it is written to the tester's log file before each engine run
// and once more after the last. A run that fails, or that its engine refuses, is an error.
SelfTestReport StartTester(Workspace& ws, RunContext& run, TextRenderer& text,
                           const SelfTestOptions& options, std::vector<std::string>& dump);

// RandomizeCommonSettings: the art font's face and the three picture corrections.
void RandomizeCommonSettings(Workspace& ws);

}  // namespace rw
