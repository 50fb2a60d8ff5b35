// The layered canvas at 1920 x 1080, what a 20 ms painting tick has to fit in: the full
// composite of the crazy-characters stack (2 layers) and the draw-art stack (5 layers), the
// dirty composite of a 64 x 64 stroke, the stroke itself, a whole tick, and the undo snapshot
// a mouse press takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "platform/layered_canvas.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

rw::Bitmap32 noise(std::uint32_t seed) {
  rw::Bitmap32 b(kWidth, kHeight);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < b.pixelCount(); ++i) b.data()[i] = rng() | 0xFF000000u;
  return b;
}

// Picture under a drawing at the default transparency.
rw::LayeredCanvas crazyStack() {
  rw::LayeredCanvas canvas(2);
  canvas.reset(kWidth, kHeight, 0xFFFFFFFFu);
  canvas.setLayer(0, noise(1));
  canvas.setLayer(1, noise(2));
  canvas.setOpacity(1, 64);
  canvas.setCurrentLayer(1);
  return canvas;
}

// White base, faint picture, grid, text art and lines, all shown.
rw::LayeredCanvas drawStack() {
  rw::LayeredCanvas canvas(5);
  canvas.reset(kWidth, kHeight, 0xFFFFFFFFu);
  for (int i = 1; i < 5; ++i) canvas.setLayer(i, noise(static_cast<std::uint32_t>(i)));
  canvas.setOpacity(1, 64);
  for (int i = 2; i < 5; ++i) canvas.setMode(i, rw::LayerMode::Darkest);
  canvas.setOpacity(2, 128);
  canvas.setCurrentLayer(4);
  return canvas;
}

rw::LayeredCanvas stackOf(int layers) { return layers == 2 ? crazyStack() : drawStack(); }

void BM_CompositeFull(benchmark::State& state) {
  const rw::LayeredCanvas canvas = stackOf(static_cast<int>(state.range(0)));
  rw::Bitmap32 view;
  for (auto _ : state) {
    canvas.composite(view);
    benchmark::DoNotOptimize(view.data());
  }
  state.counters["megapixels/s"] =
      benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompositeFull)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompositeDirty64(benchmark::State& state) {
  const rw::LayeredCanvas canvas = stackOf(static_cast<int>(state.range(0)));
  rw::Bitmap32 view = canvas.composite();
  for (auto _ : state) {
    canvas.compositeRect(view, {900, 500, 964, 564});
    benchmark::DoNotOptimize(view.data());
  }
}
BENCHMARK(BM_CompositeDirty64)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A diagonal of 56 pixels with a pen of 8 covers a 64 x 64 box.
void BM_PenStroke(benchmark::State& state) {
  rw::LayeredCanvas canvas = drawStack();
  canvas.setPen(8, 0xFF000000u);
  for (auto _ : state) {
    canvas.moveTo(904, 504);
    canvas.lineTo(960, 560);
  }
}
BENCHMARK(BM_PenStroke)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One painting tick: the stroke, then only its part of the view composited again.
void BM_PaintTick(benchmark::State& state) {
  rw::LayeredCanvas canvas = drawStack();
  rw::Bitmap32 view = canvas.composite();
  canvas.takeDirty();
  canvas.setPen(8, 0xFF000000u);
  for (auto _ : state) {
    canvas.moveTo(904, 504);
    canvas.lineTo(960, 560);
    canvas.compositeRect(view, canvas.takeDirty());
    benchmark::DoNotOptimize(view.data());
  }
}
BENCHMARK(BM_PaintTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A long stroke straight across the canvas, as a fast mouse gives between two ticks.
void BM_PenStrokeAcross(benchmark::State& state) {
  rw::LayeredCanvas canvas = drawStack();
  canvas.setPen(48, 0xFF000000u);
  for (auto _ : state) {
    canvas.moveTo(0, 0);
    canvas.lineTo(kWidth - 1, kHeight - 1);
  }
}
BENCHMARK(BM_PenStrokeAcross)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveUndo(benchmark::State& state) {
  rw::LayeredCanvas canvas = drawStack();
  for (auto _ : state) canvas.saveUndo();
}
BENCHMARK(BM_SaveUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
