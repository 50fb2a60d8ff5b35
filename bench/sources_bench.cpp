// The picture source on the largest sample photograph (4000 x 4000 JPEG): OpenPicture
// (decode, alpha scan, preview), JPEG decoding on one and on two decoders, the memory of a
// fresh raster, PreProcess (the colour correction every engine run applies to its enlarged
// colour map), the live colour preview of the thumbnail and PrepareDensityMask with the
// default fuzziness.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/workspace.h"
#include "platform/bitmap32.h"
#include "platform/image_io.h"
#include "platform/system_folders.h"
#include "sources/color_correction.h"
#include "sources/density_mask.h"
#include "sources/picture_source.h"

namespace {

constexpr const char* kLargest = "astronaut_4000x4000.jpg";

std::string testdata(const char* name) {
  const char* dir = std::getenv("RW_TESTDATA");
  return std::string(dir != nullptr ? dir : RW_TESTDATA_DIR) + "/" + name;
}

void BM_OpenPicture(benchmark::State& state) {
  rw::Workspace ws;
  const std::string path = testdata(kLargest);
  for (auto _ : state) {
    const rw::Status s = rw::OpenPicture(ws, path);
    if (!s) {
      state.SkipWithError(s.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(ws.SourceBitmap.data());
  }
  state.counters["megapixels/s"] = benchmark::Counter(
      static_cast<double>(ws.SourceBitmap.pixelCount()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = rw::peakResidentMB();
}
BENCHMARK(BM_OpenPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding the large photographs by one libjpeg decoder (shared 0) beside readImageFile's
// way, which splits the rows between two decoders on two cores (shared 1).
void BM_JpegDecode(benchmark::State& state, const char* name) {
  const std::string path = testdata(name);
  const bool shared = state.range(0) != 0;
  std::size_t pixels = 0;
  for (auto _ : state) {
    rw::Result<rw::Bitmap32> decoded = shared ? rw::readImageFile(path) : rw::readJpegFileWay(path, {});
    if (!decoded) {
      state.SkipWithError(decoded.message().c_str());
      return;
    }
    pixels = decoded->pixelCount();
    benchmark::DoNotOptimize(decoded->data());
  }
  state.counters["megapixels/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6,
                                                      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_JpegDecode, astronaut_4000, "astronaut_4000x4000.jpg")
    ->ArgNames({"shared"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_JpegDecode, coffee_3000, "coffee_3000x2000.jpg")
    ->ArgNames({"shared"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh 6000 x 4000 raster (the 2x mosaic of the large photo) allocated and written
// once: by malloc with its pages coming on first touch (way 0), and as rasters are
// allocated, aligned to large pages and advised as such with its pages made present in one
// call (way 1).
void BM_RasterMemory(benchmark::State& state) {
  constexpr std::size_t kBytes = std::size_t{6000} * 4000 * 4;
  const bool raster = state.range(0) != 0;
  for (auto _ : state) {
    void* p = raster ? rw::allocatePresentRasterMemory(kBytes) : std::malloc(kBytes);
    if (p == nullptr) {
      state.SkipWithError("out of memory");
      return;
    }
    std::memset(p, 0xff, kBytes);
    benchmark::DoNotOptimize(p);
    if (raster) {
      rw::freeRasterMemory(p, kBytes);
    } else {
      std::free(p);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_RasterMemory)->ArgNames({"raster"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Brightness, contrast and saturation all set: the full per-pixel path.
void BM_PreProcess(benchmark::State& state) {
  auto loaded = rw::readImageFile(testdata(kLargest));
  if (!loaded) {
    state.SkipWithError(loaded.message().c_str());
    return;
  }
  rw::Panel panel;
  panel.setValue("BrightnessBar", 30);
  panel.setValue("ContrastBar", 40);
  panel.setValue("SaturationBar", static_cast<int>(state.range(0)));
  rw::Bitmap32 raster;
  for (auto _ : state) {
    state.PauseTiming();
    raster = *loaded;
    state.ResumeTiming();
    rw::PreProcess(raster, panel);
    benchmark::DoNotOptimize(raster.data());
  }
  state.counters["megapixels/s"] = benchmark::Counter(
      static_cast<double>(loaded->pixelCount()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PreProcess)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of a colour slider: the thumbnail's reduced copy corrected again.
void BM_ColourPreview(benchmark::State& state) {
  rw::Workspace ws;
  if (!rw::OpenPicture(ws, testdata(kLargest))) {
    state.SkipWithError("picture missing");
    return;
  }
  ws.panel.setValue("ContrastBar", 40);
  ws.panel.setValue("SaturationBar", 20);
  int brightness = 0;
  for (auto _ : state) {
    ws.panel.setValue("BrightnessBar", brightness = (brightness + 7) % 128);
    rw::Bitmap32 shown = rw::PreProcessBarChange(ws, false);
    benchmark::DoNotOptimize(shown.data());
  }
  state.counters["preview_pixels"] = static_cast<double>(ws.PreviewView.pixelCount());
}
BENCHMARK(BM_ColourPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// A painted mask the size of the picture, blurred with FuzzyBar at its default 3 and at 10.
void BM_PrepareDensityMask(benchmark::State& state) {
  rw::Workspace ws;
  if (!rw::OpenPicture(ws, testdata(kLargest))) {
    state.SkipWithError("picture missing");
    return;
  }
  ws.panel.setValue("MaskBar", 10);
  for (int y = 0; y < ws.SourceBitmap.height(); y += 97) {
    rw::DensMaskMouseDown(ws, 0, y);
    rw::DensMaskMouseMove(ws, ws.SourceBitmap.width() - 1, y / 2);
    rw::DensMaskMouseUp(ws);
  }
  ws.panel.setValue("FuzzyBar", static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rw::PrepareDensityMask(ws);
    benchmark::DoNotOptimize(ws.DensityMaskBitmap.data());
  }
}
BENCHMARK(BM_PrepareDensityMask)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
