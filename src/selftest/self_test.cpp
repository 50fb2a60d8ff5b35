#include "selftest/self_test.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/project_file.h"
#include "app/utilities.h"
#include "engines/engine.h"
#include "platform/image_io.h"
#include "platform/result_lines.h"
#include "platform/system_folders.h"
#include "selftest/testers.h"

namespace rw {

namespace {

// ProjectsFolder points into the self-test's folder for as long as it lives.
class ProjectsRedirect {
 public:
  ProjectsRedirect(Workspace& ws, std::string folder)
      : ws_(ws), saved_(std::exchange(ws.folders.ProjectsFolder, std::move(folder))) {}
  ~ProjectsRedirect() { ws_.folders.ProjectsFolder = saved_; }
  ProjectsRedirect(const ProjectsRedirect&) = delete;
  ProjectsRedirect& operator=(const ProjectsRedirect&) = delete;

 private:
  Workspace& ws_;
  std::string saved_;
};

std::string dumpFile(const SelfTestOptions& options, const Tester& tester) {
  return options.folder + "/" + tester.name + "dump.txt";
}

std::string errorLine(const std::string& message) {
  return ">>>>>>>>>>>>>>>> ERROR: " + message + " <<<<<<<<<<<<<<<<<<<<<";
}

void check(const Status& s) {
  if (!s) throw std::runtime_error(s.message());
}

// One run, steps 2 to 11: an error anywhere ends it with an exception.
void runOnce(Workspace& ws, RunContext& run, TextRenderer& text, const Tester& tester,
             const SelfTestOptions& options, int i, std::vector<std::string>& dump,
             std::chrono::steady_clock::time_point started, SelfTestReport& report) {
  tester.randomize(ws, text);
  if (options.runStarted) options.runStarted(i, options.runs);
  ws.ProjectFile = ws.folders.ProjectsFolder + "/" + formatted("%s_%2.2d", tester.name, i) + ".mpr";
  check(WriteProject(ws, ws.ProjectFile));
  for (std::string& line : tester.describe(ws, i)) dump.push_back(std::move(line));
  // Written before the engine runs, so that after a crash the file ends with its settings.
  check(writeResultLines(dumpFile(options, tester), dump));
  run.processEvents();
  if (tester.prepare != nullptr) tester.prepare(ws, text);

  const EngineDef* def = findEngine(tester.engine);
  // The movie row is bound by the program at its start; a program that did not cannot run it.
  if (def == nullptr || def->start == nullptr) throw std::runtime_error("This engine cannot run here.");
  const int engineRuns = tester.engineRuns != nullptr ? tester.engineRuns(ws) : 1;
  for (int k = 0; k < engineRuns; ++k) {
    Result<EngineRun> made = def->start(ws, run, text, EngineOutputs{});
    if (!made) throw std::runtime_error(made.message());
    // A run the engine refused made no picture: that is a failure of the run, not a result.
    if (made->declined) throw std::runtime_error(*made->declined);
  }
  if (tester.check != nullptr) check(tester.check(ws));
  const MemoryStatus memory = ReadMemoryStatus();
  report.peakMB = std::max(report.peakMB, memory.UsedMB);
  const Bitmap32& picture = ws.result(tester.engine).picture;
  if (!picture.empty()) {
    check(writeJpeg(picture, options.folder + "/" + formatted("%sResult_%2.2d.jpg", tester.name, i)));
  }
  dump.push_back(formatted("  * Bitmap size: %d x %d", picture.width(), picture.height()));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  dump.push_back(formatted("  * Processing time: %4.1f sec RAM = %d", seconds, memory.UsedMB));
}

}  // namespace

bool hasTester(Engine engine) { return testerFor(engine) != nullptr; }

SelfTestReport StartTester(Workspace& ws, RunContext& run, TextRenderer& text,
                           const SelfTestOptions& options, std::vector<std::string>& dump) {
  SelfTestReport report;
  const Tester* tester = testerFor(ws.ActiveEngine);
  if (tester == nullptr) return report;
  report.ran = true;
  ProjectsRedirect projects(ws, options.folder + "/Projects");
  (void)createFolderWithParents(ws.folders.ProjectsFolder);
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 1; i <= options.runs; ++i) {
    if (options.seed) {
      ws.random.seed(*options.seed + static_cast<std::uint64_t>(i));
    } else {
      ws.random.seedFromClock();
    }
    const auto started = std::chrono::steady_clock::now();
    ++report.runs;
    try {
      runOnce(ws, run, text, *tester, options, i, dump, started, report);
    } catch (const std::exception& e) {
      dump.push_back(errorLine(e.what()));
      ++report.errors;
      ws.ReleaseMemory();
    }
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // Each run writes the log before its engine starts; the last run's own lines come now.
  (void)writeResultLines(dumpFile(options, *tester), dump);
  return report;
}

}  // namespace rw
