// PDF and SVG export time against the number of placed characters, 2 k to 140 k: a text
// mosaic's rows of single characters of many colours and sizes (as the match engine sizes
// them by the picture), as the exports redraw it. The time per character should stay about
// the same across the range. Also the metafile export read back as a picture.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "output/emf_export.h"
#include "output/pdf_export.h"
#include "output/svg_export.h"
#include "platform/image_io.h"

namespace {

constexpr int kCell = 12;  // pixels per character, about a size-8 mosaic

struct Mosaic {
  rw::PlacedList placed;
  rw::VectorArt art;
};

Mosaic mosaicOf(int characters) {
  Mosaic m;
  const int columns = 400;
  const std::u32string letters = U"Runeweave mosaic text";
  for (int i = 0; i < characters; ++i) {
    const int column = i % columns;
    const int row = i / columns;
    const std::uint32_t hash = static_cast<std::uint32_t>(i) * 2654435761u;
    const auto color = static_cast<rw::WinColor>(hash & 0xFFFFFFu);
    const int size = 4 + static_cast<int>((hash >> 24) % 9);  // 4..12 points
    m.placed.RecordPlaced(column * kCell, row * kCell + static_cast<int>((hash >> 20) % 3), 0,
                          std::u32string(1, letters[i % letters.size()]), size, color);
  }
  m.art.placed = &m.placed;
  m.art.font.face = "Arial";
  m.art.font.bold = true;
  m.art.width = columns * kCell;
  m.art.height = (characters / columns + 1) * kCell;
  return m;
}

std::string scratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "rw-vector-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  static const int removedAtExit = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  (void)removedAtExit;
  return folder;
}

void BM_PdfExport(benchmark::State& state) {
  const Mosaic m = mosaicOf(static_cast<int>(state.range(0)));
  const std::string file = scratchFolder() + "/art.pdf";
  for (auto _ : state) {
    if (!rw::writePdfPieces(m.art, 1, 16, {file}, 0)) state.SkipWithError("PDF export failed");
  }
  state.counters["us_per_char"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
  std::filesystem::remove(file);
}

void BM_SvgExport(benchmark::State& state) {
  const Mosaic m = mosaicOf(static_cast<int>(state.range(0)));
  const std::string file = scratchFolder() + "/art.svg";
  for (auto _ : state) {
    if (!rw::writeSvgTiles(m.art, 1, 16, {file})) state.SkipWithError("SVG export failed");
  }
  state.counters["us_per_char"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
  std::filesystem::remove(file);
}

// The metafile export read back as a source picture: libemf2svg and librsvg in a child
// process (its start included), at the frame's size.
void BM_EmfReadBack(benchmark::State& state) {
  const Mosaic m = mosaicOf(static_cast<int>(state.range(0)));
  const std::string file = scratchFolder() + "/art.emf";
  if (!rw::writeMetafileTiles(m.art, 1, 16, {file})) state.SkipWithError("EMF export failed");
  for (auto _ : state) {
    rw::Result<rw::Bitmap32> picture = rw::readImageFile(file);
    if (!picture) state.SkipWithError(picture.message().c_str());
    benchmark::DoNotOptimize(picture);
  }
  state.counters["us_per_char"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
  std::filesystem::remove(file);
}

#define CHARACTER_COUNTS ->Arg(2'000)->Arg(8'500)->Arg(34'500)->Arg(70'000)->Arg(140'000)
BENCHMARK(BM_PdfExport) CHARACTER_COUNTS->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SvgExport) CHARACTER_COUNTS->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EmfReadBack)->Arg(2'000)->Arg(8'500)->Arg(34'500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
