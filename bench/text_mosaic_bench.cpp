// The text mosaic on the large test pictures, default settings (anti-aliased), at size
// multipliers 1x and 2x:
// - BM_RowEngine: characters per second of the row engine alone;
// - BM_MosaicBeforeEncoding: the whole run up to the finished result raster (result raster,
//   colour map, glyph measuring, rendering), beside BM_WritePassFresh and BM_WritePassWarm,
//   the memory-bandwidth floor: one write pass over a new raster of the result's size, and
//   over one whose pages are already mapped;
// - BM_PngWriter: the parallel PNG writer on that result, beside BM_PngZlibPeer, zlib's
//   run-length deflate (the fast level) of the same filtered rows on the same cores.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/engine.h"
#include "engines/text_mosaic.h"
#include "platform/image_io.h"
#include "platform/numbers.h"
#include "platform/png_parallel.h"
#include "platform/resample.h"
#include "platform/system_folders.h"
#include "sources/picture_source.h"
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

// A workspace with the picture open and the sample text chosen, at size multiplier `size`.
void prepareMosaic(rw::Workspace& ws, const char* file, int size) {
  ws.resolveFolders();
  ws.SourceBitmap = picture(file);
  ws.TextFile = ws.folders.ShippedDataFolder + "/samples/Lexiweave_E.txt";
  ws.panel.setValue("SizeBar", size);
}

// The mosaic a run leaves, made once per picture and size.
const rw::Bitmap32& mosaic(const char* file, int size) {
  static std::map<std::pair<std::string, int>, rw::Bitmap32> made;
  auto& slot = made[{file, size}];
  if (slot.empty()) {
    rw::Workspace ws;
    prepareMosaic(ws, file, size);
    rw::TextRenderer text;
    rw::RunContext run;
    if (!rw::findEngine(rw::Engine::TextMosaic)->start(ws, run, text, rw::EngineOutputs{})) std::exit(1);
    slot = std::move(ws.result(rw::Engine::TextMosaic).picture);
  }
  return slot;
}

void BM_MosaicBeforeEncoding(benchmark::State& state, const char* file) {
  rw::Workspace ws;
  prepareMosaic(ws, file, static_cast<int>(state.range(0)));
  rw::TextRenderer text;
  rw::RunContext run;
  const rw::EngineDef* engine = rw::findEngine(rw::Engine::TextMosaic);
  for (auto _ : state) {
    state.PauseTiming();
    ws.result(rw::Engine::TextMosaic).picture.release();  // as in a fresh run
    state.ResumeTiming();
    if (!engine->start(ws, run, text, rw::EngineOutputs{})) {
      state.SkipWithError("mosaic failed");
      return;
    }
  }
  const rw::Bitmap32& result = ws.result(rw::Engine::TextMosaic).picture;
  state.counters["megapixels"] = static_cast<double>(result.pixelCount()) / 1e6;
  state.counters["peak_MB"] = rw::peakResidentMB();
}

// The result's size at multiplier `size`, as the engine computes it.
std::pair<int, int> resultSize(const char* file, int size) {
  const rw::Bitmap32& source = picture(file);
  return {rw::Round(source.width() * size / 10.0), rw::Round(source.height() * size / 10.0)};
}

void BM_WritePassFresh(benchmark::State& state, const char* file) {
  const auto [w, h] = resultSize(file, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rw::Bitmap32 raster;
    raster.setSize(w, h, 0xFFFFFFFFu);
    benchmark::DoNotOptimize(raster.data());
    state.PauseTiming();
    raster.release();
    state.ResumeTiming();
  }
}

void BM_WritePassWarm(benchmark::State& state, const char* file) {
  const auto [w, h] = resultSize(file, static_cast<int>(state.range(0)));
  rw::Bitmap32 raster(w, h, 0);
  rw::Color32 fill = 0;
  for (auto _ : state) {
    raster.clear(++fill);
    benchmark::DoNotOptimize(raster.data());
  }
}

// Both writers put their output in memory that is allocated and mapped once, outside the
// timing, so that neither pays for fresh pages.
std::size_t outputBound(const rw::Bitmap32& b) {
  return deflateBound(nullptr, (static_cast<uLong>(b.width()) * 3 + 1) * b.height()) + 4096;
}

void BM_PngWriter(benchmark::State& state, const char* file) {
  const rw::Bitmap32& result = mosaic(file, static_cast<int>(state.range(0)));
  std::vector<char> buffer(outputBound(result));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::FILE* out = fmemopen(buffer.data(), buffer.size(), "wb");
    if (!rw::writePngParallel(result, out, 300, false)) state.SkipWithError("PNG failed");
    bytes = static_cast<std::size_t>(std::ftell(out));
    std::fclose(out);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Up-filtered RGB rows of one band deflated by zlib as the fast level does it (run-length
// strategy), ending in a sync flush so that the bands would join into one stream.
std::size_t zlibBand(const rw::Bitmap32& b, int y0, int y1, std::vector<unsigned char>& out) {
  const std::size_t rowBytes = static_cast<std::size_t>(b.width()) * 3;
  std::vector<unsigned char> previous(rowBytes), raw(rowBytes), row(rowBytes + 1);
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  auto unpack = [&](int y, unsigned char* d) {
    for (int x = 0; x < b.width(); ++x) {
      const rw::Color32 c = b.pixel(x, y);
      *d++ = rw::redOf(c);
      *d++ = rw::greenOf(c);
      *d++ = rw::blueOf(c);
    }
  };
  if (y0 > 0) unpack(y0 - 1, previous.data());
  uLong adler = 1;
  for (int y = y0; y < y1; ++y) {
    unpack(y, raw.data());
    row[0] = 2;
    for (std::size_t i = 0; i < rowBytes; ++i) row[i + 1] = static_cast<unsigned char>(raw[i] - previous[i]);
    previous.swap(raw);
    adler = adler32(adler, row.data(), static_cast<uInt>(row.size()));
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    deflate(&z, y + 1 == y1 ? Z_SYNC_FLUSH : Z_NO_FLUSH);
  }
  benchmark::DoNotOptimize(adler);
  const std::size_t size = z.total_out;
  deflateEnd(&z);
  return size;
}

void BM_PngZlibPeer(benchmark::State& state, const char* file) {
  const rw::Bitmap32& result = mosaic(file, static_cast<int>(state.range(0)));
  const int bands = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::vector<unsigned char>> outputs(static_cast<std::size_t>(bands),
                                                  std::vector<unsigned char>(outputBound(result)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::size_t> sizes(static_cast<std::size_t>(bands));
    std::vector<std::thread> workers;
    for (int i = 0; i < bands; ++i) {
      workers.emplace_back([&, i] {
        sizes[i] = zlibBand(result, result.height() * i / bands, result.height() * (i + 1) / bands,
                            outputs[static_cast<std::size_t>(i)]);
      });
    }
    for (std::thread& t : workers) t.join();
    bytes = 0;
    for (std::size_t s : sizes) bytes += s;
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

#define RW_MOSAIC_BENCHMARKS(function)                                      \
  BENCHMARK_CAPTURE(function, astronaut_4000, "astronaut_4000x4000.jpg")   \
      ->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);                   \
  BENCHMARK_CAPTURE(function, coffee_3000, "coffee_3000x2000.jpg")         \
      ->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

RW_MOSAIC_BENCHMARKS(BM_RowEngine)
RW_MOSAIC_BENCHMARKS(BM_MosaicBeforeEncoding)
RW_MOSAIC_BENCHMARKS(BM_WritePassFresh)
RW_MOSAIC_BENCHMARKS(BM_WritePassWarm)
RW_MOSAIC_BENCHMARKS(BM_PngWriter)
RW_MOSAIC_BENCHMARKS(BM_PngZlibPeer)

BENCHMARK_MAIN();
