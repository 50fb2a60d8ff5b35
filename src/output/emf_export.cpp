/*
 * Writes the mosaic as enhanced metafiles, one per tile. SaveAsMetaFile reads the panel and builds
 * the art once, writeMetafileTiles opens a writer and a canvas for each tile, and drawTile sends
 * its fills and text runs to EmfTextCanvas. The canvas remembers the selected font and colour, so
 * records are written only when these change, and it keeps a limited number of font objects alive
 * for reuse.
 */
#include "output/emf_export.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>

#include "platform/emf_writer.h"

namespace rw {
namespace {

constexpr std::uint32_t kNullBrush = 0x80000005;  // stock object NULL_BRUSH
// Fonts stay in the handle table for reuse (a mosaic has few sizes); past this many the least
// recently used goes, so a run of random sizes and angles cannot grow the table without bound.
constexpr std::size_t kCachedFonts = 64;

// One canvas serves one metafile: its handles and remembered state belong to the writer it was
// made with.
class EmfTextCanvas : public TextCanvas {
 public:
  explicit EmfTextCanvas(EmfWriter& out) : out_(out) {
    out_.setBkMode(kEmfTransparent);
    out_.setTextAlign(0);  // TA_LEFT | TA_TOP: the reference point is the cell's top-left
  }

  Status fill(int width, int height, WinColor color) override {
    const std::uint32_t brush = out_.createSolidBrush(color);
    out_.selectObject(brush);
    // The null pen keeps the rectangle from getting an outline.
    out_.selectObject(kEmfNullPen);
    out_.rectangle({0, 0, width, height});
    // The brush is deselected before it is deleted, since an object still selected must not be
    // deleted.
    out_.selectObject(kNullBrush);
    out_.deleteObject(brush);
    return Status::ok();
  }

  Status text(const TextRun& run) override {
    const FontSpec& wanted = run.font;
    EmfFont font;
    font.face = wanted.face;
    // A negative height asks for the em height; a positive one would mean the whole cell, with
    // smaller letters.
    font.height = -run.em;
    // Run angles turn clockwise on the page and escapement counter-clockwise, both in tenths of a
    // degree: a run at 900 reads downwards and gets -900.
    font.escapement = -run.angle;
    // The rotated path builds its own font: weight 800 when bold, else the default.
    font.weight = run.rotated ? (wanted.bold ? 800 : 0) : (wanted.bold ? 700 : 400);
    font.italic = wanted.italic;
    font.underline = wanted.underline;
    const auto key = std::make_tuple(font.height, font.escapement, font.weight);
    // Advances with each run, so no two cached fonts share a lastUse and the oldest is unique.
    ++clock_;
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
      const std::uint32_t handle = out_.createFont(font);
      out_.selectObject(handle);
      selected_ = handle;
      // The new font is not in the map yet, so the search sees only older ones: with 64 cached,
      // the 65th pushes one out and the count stays at 64.
      if (fonts_.size() >= kCachedFonts) {
        // The least recently used font goes; it is never the one just selected.
        auto oldest = std::min_element(
            fonts_.begin(), fonts_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        out_.deleteObject(oldest->second.handle);
        fonts_.erase(oldest);
      }
      it = fonts_.emplace(key, CachedFont{handle, clock_}).first;
    }
    it->second.lastUse = clock_;
    // A new font was selected when it was created; this is for a cached font that is not the
    // current one.
    if (selected_ != it->second.handle) {
      out_.selectObject(it->second.handle);
      selected_ = it->second.handle;
    }
    // color_ starts empty, so the first run always writes its colour.
    if (color_ != wanted.color) {
      out_.setTextColor(wanted.color);
      color_ = wanted.color;
    }
    out_.textOut(run.x, run.y, run.text, run.advances, boundsOf(run));
    return Status::ok();
  }

 private:
  // Turns three corners of the text box about the fourth, the reference point, and takes the box
  // around them. A run at (100, 50), 40 wide and 10 high, at angle 900 has corners at (100, 90),
  // (90, 50) and (90, 90), so its bounds are 90, 50, 100, 90.
  static EmfRect boundsOf(const TextRun& run) {
    const double r = run.angle / 1800.0 * std::numbers::pi;
    const double c = std::cos(r);
    const double s = std::sin(r);
    double left = run.x, right = run.x, top = run.y, bottom = run.y;
    for (const auto& [u, v] :
         {std::pair{run.width, 0}, std::pair{0, run.height}, std::pair{run.width, run.height}}) {
      const double x = run.x + u * c - v * s;
      const double y = run.y + u * s + v * c;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    // Rounded outwards, so the whole-number box still covers the text.
    return {static_cast<std::int32_t>(std::floor(left)), static_cast<std::int32_t>(std::floor(top)),
            static_cast<std::int32_t>(std::ceil(right)),
            static_cast<std::int32_t>(std::ceil(bottom))};
  }

  EmfWriter& out_;
  struct CachedFont {
    std::uint32_t handle = 0;
    std::uint64_t lastUse = 0;
  };
  std::map<std::tuple<int, int, int>, CachedFont> fonts_;
  std::uint64_t clock_ = 0;
  // Empty until the first font is selected.
  std::optional<std::uint32_t> selected_;
  std::optional<WinColor> color_;
};

}  // namespace

// The same margin goes to both directions: slider 12 gives 24, so a 900 x 600 result cut 3 x 3 has
// tiles of 324 x 224.
std::vector<Tile> metafileTiles(int width, int height, int divisions, int fontSizeBar) {
  const int margin = 2 * fontSizeBar;
  return cutIntoTiles(width, height, divisions, margin, margin, false);
}

Status writeMetafileTiles(const VectorArt& art, int divisions, int fontSizeBar,
                          const std::vector<std::string>& files, RunContext* run) {
  const std::vector<Tile> tiles = metafileTiles(art.width, art.height, divisions, fontSizeBar);
  // Tiles and names are matched by index below, so their counts must agree before a file is
  // opened.
  if (tiles.size() != files.size()) return Status::error("one file name per tile is needed");
  TextRenderer metrics;
  // Art without placed characters counts as 0 for the progress.
  ExportProgress progress(run, tiles.size(), art.placed ? art.placed->PlacedCount() : 0);
  return writeFileSet(files, "metafile", [&](std::size_t index, std::FILE* out) -> Status {
    const Tile& tile = tiles[index];
    EmfWriter writer(out, tile.width, tile.height, kMetafileCreator, kMetafileTitle);
    EmfTextCanvas canvas(writer);
    if (Status s = drawTile(canvas, art, tile, RightAngleTest::Round, metrics, progress, index);
        !s) {
      return s;
    }
    return writer.finish();
  });
}

Result<std::vector<std::string>> SaveAsMetaFile(const Workspace& ws, int width, int height,
                                                const std::string& chosen, RunContext* run) {
  const int divisions = ws.panel.value("DivBar");
  const int fontSizeBar = ws.panel.value("FontSizeBar");
  const VectorArt art = vectorArt(ws, width, height);
  // The callback holds the art and settings by reference, so it must run before this function
  // returns.
  return saveTiles(ws, chosen, ".emf", divisions, [&](const std::vector<std::string>& files) {
    return writeMetafileTiles(art, divisions, fontSizeBar, files, run);
  });
}

}  // namespace rw
