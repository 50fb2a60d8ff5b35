// What the PDF, EMF and SVG exports share: the art they redraw from the placed list, the
// cutting of the result into n x n tiles, where each record's text lands on a tile, and the
// writing of a set of files that appear together or not at all.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/placed_list.h"
#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/glyph_helpers.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

// The art as the vector exports see it.
struct VectorArt {
  const PlacedList* placed = nullptr;
  FontSpec font;                // face and style of the art font; records bring size and colour
  bool fillBackground = false;  // CBbackground unticked
  WinColor background = 0xFFFFFF;
  bool alwaysCentred = false;  // crazy characters: every record is centred on its point
  int width = 0;               // the result, W x H pixels
  int height = 0;
};

// The art of `ws` for a result of `width` x `height` pixels (the active view's picture).
VectorArt vectorArt(const Workspace& ws, int width, int height);

// One of n x n tiles, in result pixels. A record belongs to it when
// x0 <= X < xLimit and y0 <= Y < yLimit (exact comparisons).
struct Tile {
  int page = 1;  // numbered down each column, then column by column
  int column = 1;
  int row = 1;
  double x0 = 0;
  double y0 = 0;
  double xLimit = 0;
  double yLimit = 0;
  double spanX = 0;  // W / n + padX, unrounded
  double spanY = 0;
  int width = 0;  // the page: round(spanX) x round(spanY)
  int height = 0;
};

// Cuts a width x height result into n x n tiles whose pages are padX and padY wider than
// their share. With `padsTakeCharacters` a tile also takes the records in its pads (they
// are then drawn on two tiles); without, the pads only give room to text that starts inside.
// n below 1 gives no tiles.
std::vector<Tile> cutIntoTiles(int width, int height, int n, int padX, int padY,
                               bool padsTakeCharacters);

// One record as it is drawn on a tile.
struct TextRun {
  int x = 0;  // top-left of the text cell on the tile, pixels
  int y = 0;
  int angle = 0;         // tenths of a degree, clockwise about (x, y)
  bool rotated = false;  // drawn through the rotated-text path (centred)
  FontSpec font;         // the art font's face and style with the record's size and colour
  std::u32string_view text;
  std::vector<int> advances;  // per character
  int width = 0;
  int height = 0;
  int ascent = 0;
  int em = 0;
};

// Where `record` is drawn on `tile`; nothing when it is not the tile's or draws nothing.
std::optional<TextRun> placeOnTile(const VectorArt& art, const TPlaced& record, const Tile& tile,
                                   RightAngleTest test, TextRenderer& metrics);

// A page the exports draw on.
class TextCanvas {
 public:
  virtual ~TextCanvas() = default;
  virtual Status fill(int width, int height, WinColor color) = 0;
  virtual Status text(const TextRun& run) = 0;
};

// Progress over all tiles of one export; false from step() means the user cancelled.
class ExportProgress {
 public:
  ExportProgress(RunContext* run, std::size_t tiles, std::size_t recordsPerTile);
  bool step(std::size_t tile, std::size_t record);

 private:
  RunContext* run_;
  std::size_t records_;
};

// Fills the tile's page when the art asks for a background, then draws the records that
// belong to the tile, in list order.
Status drawTile(TextCanvas& canvas, const VectorArt& art, const Tile& tile, RightAngleTest test,
                TextRenderer& metrics, ExportProgress& progress, std::size_t tileIndex);

// The chosen name without its extension: "report.final.pdf" gives "report.final".
std::string exportBase(const std::string& chosen);
// base + extension for one tile, base + "_k" + extension for n x n tiles.
std::vector<std::string> tileFileNames(const std::string& base, std::string_view extension, int n);

// Writes every file through `writeOne(index, stream)` into a temporary file beside it; only
// when all are complete are they renamed into place, so a failure or a cancel leaves none of
// them (and no partial file). Messages name the file: "Cannot write <what> '<file>': ...".
using WriteOne = std::function<Status(std::size_t index, std::FILE* out)>;
Status writeFileSet(const std::vector<std::string>& files, const std::string& what,
                    const WriteOne& writeOne);

// The save commands' common road: the folder check on the chosen name without its
// extension, the names of the n x n files, then `write` on them. Gives the files written.
using WriteTiles = std::function<Status(const std::vector<std::string>& files)>;
Result<std::vector<std::string>> saveTiles(const Workspace& ws, const std::string& chosen,
                                           std::string_view extension, int n,
                                           const WriteTiles& write);

// The message of an export the user cancelled.
inline constexpr const char* kExportCancelled = "The export was cancelled.";

}  // namespace rw
