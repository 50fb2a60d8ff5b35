// Characters per second of the text mosaic's row engine on large pictures, default
// settings (anti-aliased), at size multipliers 1x and 2x.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/text_mosaic.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/resample.h"
#include "sources/text_source.h"

namespace {

std::string testdata(const char* name) {
  const char* dir = std::getenv("RW_TESTDATA");
  return std::string(dir != nullptr ? dir : RW_TESTDATA_DIR) + "/" + name;
}

const rw::Bitmap32& picture(const std::string& name) {
  static std::map<std::string, rw::Bitmap32> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto loaded = rw::readImageFile(testdata(name.c_str()));
    if (!loaded) {
      std::fprintf(stderr, "%s\n", loaded.message().c_str());
      std::exit(1);
    }
    it = cache.emplace(name, std::move(*loaded)).first;
  }
  return it->second;
}

void BM_RowEngine(benchmark::State& state, const char* file) {
  rw::Workspace ws;
  ws.resolveFolders();
  ws.panel.setValue("SizeBar", static_cast<int>(state.range(0)));
  if (!rw::ReadText(ws, ws.folders.ShippedDataFolder + "/samples/Lexiweave_E.txt")) {
    state.SkipWithError("sample text missing");
    return;
  }
  const rw::Bitmap32& source = picture(file);
  const rw::MosaicSettings settings = rw::MosaicSettings::fromPanel(ws.panel);
  const int w = rw::Round(source.width() * settings.SizeFactor / 10.0);
  const int h = rw::Round(source.height() * settings.SizeFactor / 10.0);
  rw::Bitmap32 enlarged;
  rw::resampleLanczos(source, enlarged, w, h);
  const rw::ColorMap colorMap(enlarged);
  rw::TextRenderer text;
  const rw::GlyphInkTable ink = rw::MeasureGlyphInk(text, ws.ArtFont);
  rw::RunContext run;
  rw::Bitmap32 result;
  long long chars = 0;
  for (auto _ : state) {
    state.PauseTiming();
    result.setSize(w, h, 0xFFFFFFFFu);
    ws.placed.clear();
    state.ResumeTiming();
    const rw::MosaicInputs in{settings, ws.TextLines, ws.ArtFont, ink, ws.DensityMaskBitmap,
                              ws.BackgroundColor(), false};
    const auto outcome = rw::RenderLineMosaic(result, colorMap, in, ws.placed, ws.random, text, run);
    chars += outcome.CharCount;
  }
  state.counters["chars"] = benchmark::Counter(static_cast<double>(chars) / state.iterations());
  state.counters["chars_per_s"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_RowEngine, astronaut_4000, "astronaut_4000x4000.jpg")
    ->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RowEngine, coffee_3000, "coffee_3000x2000.jpg")
    ->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
