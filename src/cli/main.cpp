// runeweave: every engine and export of Runeweave Pro without a screen.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/engine_command.h"
#include "cli/selftest_command.h"
#include "selftest/self_test.h"
#include "movie/movie_soak.h"
#include "movie/reelweaver.h"
#include "platform/signal_cleanup.h"

int main(int argc, char** argv) {
  rw::installSignalCleanup();
  rw::bindMovieEngine();
  rw::bindMovieTester(&rw::randomizeMovie, &rw::describeMovie, &rw::checkMovie);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::fputs(rw::usageText().c_str(), args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "selftest") return rw::runSelfTestCommand({args.begin() + 1, args.end()});
  const rw::EngineDef* engine = rw::engineForCommand(args[0]);
  if (engine == nullptr) {
    return rw::fail("unknown command '" + args[0] + "' (see runeweave --help)");
  }
  args.erase(args.begin());
  try {
    return rw::runEngineCommand(*engine, args);
  } catch (const std::bad_alloc&) {
    // Unwinding has already removed the staging files and freed what the run held.
    return rw::fail(rw::kOutOfMemoryMessage);
  }
}
