// The crazy characters' automatic run on a large picture: the whole Start command (decoding
// the picture's colours, the jittered grid, the drawing and the result composite), at the
// default settings and with the smallest, densest characters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/crazy_characters.h"
#include "sources/picture_source.h"

namespace {

std::string testdata(const char* name) {
  const char* dir = std::getenv("RW_TESTDATA");
  return std::string(dir != nullptr ? dir : RW_TESTDATA_DIR) + "/" + name;
}

void BM_CrazyAutomaticRun(benchmark::State& state) {
  rw::Workspace ws;
  ws.resolveFolders();
  ws.KeepPreview = false;
  ws.random.seed(1);
  if (!rw::OpenPicture(ws, testdata("coffee_3000x2000.jpg"))) {
    state.SkipWithError("coffee_3000x2000.jpg missing");
    return;
  }
  ws.panel.setValue("FontSizeBar4", static_cast<int>(state.range(0)));
  ws.panel.setValue("AmountBar", static_cast<int>(state.range(1)));
  rw::TextRenderer text;
  rw::RunContext run;
  long long characters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rw::ClearCrazyText(ws);
    state.ResumeTiming();
    auto result = rw::StartCrazyArt(ws, run, text, {});
    if (!result) {
      state.SkipWithError(result.message().c_str());
      return;
    }
    characters += static_cast<long long>(rw::crazyPlaced(ws).PlacedCount());
  }
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate);
  state.counters["chars"] = static_cast<double>(rw::crazyPlaced(ws).PlacedCount());
}

BENCHMARK(BM_CrazyAutomaticRun)
    ->ArgNames({"B", "D"})
    ->Args({24, 75})
    ->Args({12, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
