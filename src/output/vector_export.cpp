/*
 * Carries the placed characters from the workspace to a set of tile files. saveTiles resolves the
 * names and calls the format's writer, which cuts the result with cutIntoTiles and runs drawTile
 * once per file inside writeFileSet. drawTile asks placeOnTile about each record and passes the
 * resulting runs to the canvas. Tiles, file names and progress share one order, so index k - 1
 * belongs to page k throughout.
 */
#include "output/vector_export.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <numbers>

#include "engines/glyph_helpers.h"
#include "output/picture_export.h"
#include "platform/file_io.h"
#include "platform/numbers.h"

namespace rw {

VectorArt vectorArt(const Workspace& ws, int width, int height) {
  VectorArt art;
  // Only a pointer is kept: the workspace and its active result must outlive the art and stay
  // unchanged during the export.
  art.placed = &ws.activeResult().placed;
  art.font = ws.ArtFont;
  // The box is ticked by default and then no background is drawn.
  art.fillBackground = !ws.panel.checked("CBbackground");
  art.background = ws.BackgroundColor();
  art.alwaysCentred = ws.ActiveEngine == Engine::Crazy;
  art.width = std::max(0, width);
  art.height = std::max(0, height);
  return art;
}

std::vector<Tile> cutIntoTiles(int width, int height, int n, int padX, int padY,
                               bool padsTakeCharacters) {
  std::vector<Tile> tiles;
  if (n < 1) return tiles;
  const double shareX = static_cast<double>(std::max(0, width)) / n;
  const double shareY = static_cast<double>(std::max(0, height)) / n;
  // Columns are the outer loop, matching the page numbers. For 1000 x 600, n = 2 and pads 40 and
  // 60, column 2, row 1 is page 3: it starts at (500, 0) and measures 540 x 360. A record at X =
  // 510 is its own, and with padsTakeCharacters also column 1's, whose limit is 540.
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= n; ++r) {
      Tile t;
      t.page = (c - 1) * n + r;
      t.column = c;
      t.row = r;
      t.x0 = shareX * (c - 1);
      t.y0 = shareY * (r - 1);
      t.xLimit = shareX * c + (padsTakeCharacters ? padX : 0);
      t.yLimit = shareY * r + (padsTakeCharacters ? padY : 0);
      t.spanX = shareX + padX;
      t.spanY = shareY + padY;
      t.width = Round(t.spanX);
      t.height = Round(t.spanY);
      tiles.push_back(t);
    }
  }
  return tiles;
}

std::optional<TextRun> placeOnTile(const VectorArt& art, const TPlaced& record, const Tile& tile,
                                   RightAngleTest test, TextRenderer& metrics) {
  // The lower bound is inclusive and the upper exclusive, so without pads a record on a cut goes
  // to one tile only. Records left of or above the result belong to none.
  if (!(tile.x0 <= record.X && record.X < tile.xLimit && tile.y0 <= record.Y &&
        record.Y < tile.yLimit)) {
    return std::nullopt;
  }
  if (record.Text.empty() || record.Size <= 0) return std::nullopt;
  TextRun run;
  run.font = art.font;
  run.font.size = record.Size;
  run.font.color = record.Color;
  // A view, not a copy: the record must outlive the run.
  run.text = record.Text;
  run.advances.reserve(record.Text.size());
  for (const char32_t& c : record.Text) {
    // Characters are measured one by one and summed, so the run's width always agrees with its
    // advances.
    run.advances.push_back(metrics.textWidth(run.font, std::u32string_view(&c, 1)));
    run.width += run.advances.back();
  }
  run.height = metrics.textHeight(run.font);
  run.ascent = metrics.ascent(run.font);
  run.em = std::clamp(emPixels(record.Size), 1, 4096);
  const int x = Round(record.X - tile.x0);
  const int y = Round(record.Y - tile.y0);
  // Angle 0 still takes this path for always-centred art, because there the record's point is the
  // middle of the text and not its top-left corner.
  if (art.alwaysCentred || record.Angle != 0) {
    const CanvasTextOrigin at =
        rotatedCanvasTextOrigin(record.Angle, x, y, run.width, run.height, test);
    run.x = at.x;
    run.y = at.y;
    run.angle = at.angle;
    run.rotated = true;
  } else {
    run.x = x;
    run.y = y;
  }
  return run;
}

ExportProgress::ExportProgress(RunContext* run, std::size_t tiles, std::size_t recordsPerTile)
    : run_(run), records_(std::max<std::size_t>(1, recordsPerTile)) {
  if (run_ != nullptr) {
    run_->setMaximum(static_cast<int>(std::min<std::size_t>(tiles, 1000) * 100));
    run_->setPosition(0);
  }
}

bool ExportProgress::step(std::size_t tile, std::size_t record) {
  if (run_ == nullptr) return true;
  // A tile counts for 100 steps: tile 2 at record 50 of 200 gives 200 + 25 = 225.
  run_->setPosition(static_cast<int>(tile * 100 + record * 100 / records_));
  // Events are handled before the flag is read, so a cancel arriving in them takes effect at this
  // step.
  run_->processEvents();
  return run_->continueFlag();
}

Status drawTile(TextCanvas& canvas, const VectorArt& art, const Tile& tile, RightAngleTest test,
                TextRenderer& metrics, ExportProgress& progress, std::size_t tileIndex) {
  if (!progress.step(tileIndex, 0)) return Status::error(kExportCancelled);
  if (art.fillBackground) {
    if (Status s = canvas.fill(tile.width, tile.height, art.background); !s) return s;
  }
  if (art.placed == nullptr) return Status::ok();
  const PlacedEntries& records = art.placed->entries();
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Polling once per 4096 records keeps event handling cheap on long lists; the start of the
    // tile was already reported above.
    if (i % 4096 == 4095 && !progress.step(tileIndex, i)) return Status::error(kExportCancelled);
    if (std::optional<TextRun> run = placeOnTile(art, records[i], tile, test, metrics)) {
      if (Status s = canvas.text(*run); !s) return s;
    }
  }
  return Status::ok();
}

std::string exportBase(const std::string& chosen) {
  std::filesystem::path path(chosen);
  if (path.has_extension()) path.replace_extension();
  return path.string();
}

std::vector<std::string> tileFileNames(const std::string& base, std::string_view extension, int n) {
  std::vector<std::string> names;
  if (n < 1) return names;
  if (n == 1) {
    names.push_back(base + std::string(extension));
    return names;
  }
  // With n = 2 the names end in _1 to _4, down the first column and then the second, as the tiles
  // are ordered.
  for (int k = 1; k <= n * n; ++k) {
    names.push_back(base + "_" + std::to_string(k) + std::string(extension));
  }
  return names;
}

Status writeFileSet(const std::vector<std::string>& files, const std::string& what,
                    const WriteOne& writeOne) {
  std::vector<std::unique_ptr<AtomicFileWriter>> ready;
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto writer = std::make_unique<AtomicFileWriter>(files[i], what);
    if (Status s = writer->open(); !s) return s;
    if (Status s = writeOne(i, writer->file()); !s) {
      // A cancel is recognised by its exact text and passed on without a file name, so callbacks
      // must return kExportCancelled unaltered.
      if (s.message() == kExportCancelled) return s;
      return writer->fail(s.message());
    }
    // Cleared so that an old error is not reported for this file. If the stream's error flag dates
    // from an earlier write, errno may stay 0 and EIO stands in.
    errno = 0;
    if (std::fflush(writer->file()) != 0 || std::ferror(writer->file())) {
      return writer->fail("", errno != 0 ? errno : EIO);
    }
    // The file waits, closed, under its temporary name until the whole set is written.
    writer->releaseToPath();
    ready.push_back(std::move(writer));
  }
  // Renaming starts only after the last file is complete, so a cancel or drawing error on a late
  // tile leaves existing files of these names untouched.
  for (auto& writer : ready) {
    if (Status s = writer->commit(); !s) return s;
  }
  return Status::ok();
}

Result<std::vector<std::string>> saveTiles(const Workspace& ws, const std::string& chosen,
                                           std::string_view extension, int n,
                                           const WriteTiles& write) {
  // The extension goes first because the tile number has to stand between base and extension.
  Result<std::string> base = ResolveSaveFolder(exportBase(chosen), ws.LanguageText);
  if (!base) return base.status();
  std::vector<std::string> files = tileFileNames(*base, extension, n);
  // n below 1 yields no names: the writer is not called and the empty list counts as success.
  if (files.empty()) return files;
  if (Status s = write(files); !s) return s;
  return files;
}

}  // namespace rw
