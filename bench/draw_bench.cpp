// Draw art on a large drawing: RenderDrawArt over the traced outlines of a 3000 x 2000 photo
// at the smallest and the default grid, and the outline tracing itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/workspace.h"
#include "engines/draw_art.h"
#include "engines/draw_canvas.h"
#include "sources/picture_source.h"

namespace {

std::string testdata(const char* name) {
  // The environment variable RW_TESTDATA, when set, takes precedence over the folder compiled in
  // as RW_TESTDATA_DIR.
  const char* dir = std::getenv("RW_TESTDATA");
  return std::string(dir != nullptr ? dir : RW_TESTDATA_DIR) + "/" + name;
}

// On false the benchmark is already marked as skipped, so the caller has to return before its
// timing loop.
bool openPhoto(rw::Workspace& ws, benchmark::State& state) {
  ws.resolveFolders();
  ws.KeepPreview = false;
  if (rw::OpenPicture(ws, testdata("coffee_3000x2000.jpg"))) return true;
  state.SkipWithError("coffee_3000x2000.jpg missing");
  return false;
}

void BM_RenderDrawArt(benchmark::State& state) {
  rw::Workspace ws;
  if (!openPhoto(ws, state)) return;
  rw::TextRenderer text;
  ws.panel.setValue("FontSizeBar5", static_cast<int>(state.range(0)));
  rw::SetGridFontSize(ws, text);
  // Traced once ahead of the loop, so the timing covers the rendering and not the tracing.
  rw::TraceOutlines(ws, text);
  long long cells = 0;
  for (auto _ : state) {
    rw::DrawArtLines lines;
    // Emptied every iteration, so characters of earlier passes don't pile up and the final "chars"
    // is the last pass's count.
    ws.placed.clear();
    rw::RenderDrawArt(ws, text, lines);
    // Widened before the multiplication; the sum runs over all iterations because kIsRate divides
    // it by the whole elapsed time.
    cells += static_cast<long long>(ws.draw.DrawColumns) * ws.draw.DrawRows;
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
  state.counters["chars"] = static_cast<double>(ws.placed.PlacedCount());
}

void BM_TraceOutlines(benchmark::State& state) {
  rw::Workspace ws;
  if (!openPhoto(ws, state)) return;
  rw::TextRenderer text;
  rw::SetGridFontSize(ws, text);
  for (auto _ : state) rw::TraceOutlines(ws, text);
}

// The arguments 6 and 12 reach FontSizeBar5 through state.range(0); UseRealTime bases cells/s on
// wall-clock time.
BENCHMARK(BM_RenderDrawArt)->ArgName("FontSizeBar5")->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceOutlines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
