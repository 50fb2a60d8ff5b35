// PDF export: the placed characters redrawn as real text in the art font, on one page or cut
// into N x N one-page documents for posters. Each piece has extra room on the right and at
// the bottom, and takes the characters that start there too, so a character near an edge
// is drawn on both pieces.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "output/vector_export.h"
#include "platform/result.h"

namespace rw {

inline constexpr const char* kPdfTitleFormat = "Runeweave Pro document page %d/%d";
inline constexpr const char* kPdfSubject = "Runeweave Pro PDF print";
inline constexpr const char* kPdfKeywords =
    "Runeweave Pro, Text Mosaic, ASCII Art, Word Art, Draw Art, Crazy Characters";
inline constexpr const char* kPdfAuthor = "Runeweave Pro by Hollin - typographic art from pictures";
inline constexpr double kScreenPixelsPerInch = 96;

// The N x N pieces of a width x height result: pads of 2 and 3 times the font size slider
// on the right and at the bottom.
std::vector<Tile> pdfPieces(int width, int height, int divisions, int fontSizeBar);

struct PdfPageSize {
  double widthPt = 0;  // rounded to whole points
  double heightPt = 0;
};
PdfPageSize pdfPageSize(const Tile& piece);

// Writes piece k of `divisions` x `divisions` to files[k - 1] (one name per piece), all or
// none. `created` goes into every document's information.
Status writePdfPieces(const VectorArt& art, int divisions, int fontSizeBar,
                      const std::vector<std::string>& files, std::time_t created,
                      RunContext* run = nullptr);

// The save command after its dialog: N from DivBar, the pads from FontSizeBar, the art of
// the workspace for a width x height result (the active view's picture), the files named
// from `chosen` without its extension ("base.pdf" or "base_1.pdf" ... "base_<N*N>.pdf").
// Gives the files written; on failure or cancel none is written.
Result<std::vector<std::string>> SavePDF(const Workspace& ws, int width, int height,
                                         const std::string& chosen, RunContext* run = nullptr);

}  // namespace rw
