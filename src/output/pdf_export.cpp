/*
 * Writes the mosaic as PDF files, one page in each. SavePDF builds the art once and cuts it into
 * pieces; for each piece a cairo page is made, given its metadata, drawn through CairoTextCanvas
 * and finished.
 */
#include "output/pdf_export.h"

#include <cstdio>

#include "app/version.h"
#include "output/cairo_text_canvas.h"
#include "platform/cairo_canvas.h"
#include "platform/numbers.h"

namespace rw {

// The margins are 2 and 3 times the slider, so 12 gives 24 and 36, where the metafile tiles use 24
// for both.
std::vector<Tile> pdfPieces(int width, int height, int divisions, int fontSizeBar) {
  return cutIntoTiles(width, height, divisions, 2 * fontSizeBar, 3 * fontSizeBar, true);
}

// The page is measured from the piece's span and rounded to whole points: kScreenPixelsPerInch
// pixels make 72 points, one inch.
PdfPageSize pdfPageSize(const Tile& piece) {
  const double pointsPerPixel = 72.0 / kScreenPixelsPerInch;
  return {static_cast<double>(Round(pointsPerPixel * piece.spanX)),
          static_cast<double>(Round(pointsPerPixel * piece.spanY))};
}

Status writePdfPieces(const VectorArt& art, int divisions, int fontSizeBar,
                      const std::vector<std::string>& files, std::time_t created, RunContext* run) {
  const std::vector<Tile> pieces = pdfPieces(art.width, art.height, divisions, fontSizeBar);
  if (pieces.size() != files.size()) return Status::error("one file name per piece is needed");
  TextRenderer metrics;
  ExportProgress progress(run, pieces.size(), art.placed ? art.placed->PlacedCount() : 0);
  return writeFileSet(files, "PDF file", [&](std::size_t index, std::FILE* out) -> Status {
    const Tile& piece = pieces[index];
    // A very small or empty piece can round to 0 points, so the page is held to at least 1 x 1.
    const PdfPageSize size = pdfPageSize(piece);
    // Drawing happens in result pixels; the page is measured in points.
    Result<std::unique_ptr<CairoCanvas>> page =
        CairoCanvas::createPdf(out, std::max(1.0, size.widthPt), std::max(1.0, size.heightPt),
                               72.0 / kScreenPixelsPerInch);
    if (!page) return page.status();
    char title[96];
    // The title carries the piece's page and the total, which is 9 for 3 divisions; snprintf cuts
    // it to the buffer.
    std::snprintf(title, sizeof title, kPdfTitleFormat, piece.page, divisions * divisions);
    PdfMetadata info;
    info.title = title;
    info.subject = kPdfSubject;
    info.keywords = kPdfKeywords;
    info.author = kPdfAuthor;
    info.creator = std::string(kProgramName) + " " + std::string(kProgramVersion);
    // The time comes from the caller, so all pieces of one export carry the same.
    info.created = created;
    (*page)->setMetadata(info);
    CairoTextCanvas canvas(**page, metrics);
    if (Status s = drawTile(canvas, art, piece, RightAngleTest::Trunc, metrics, progress, index);
        !s) {
      return s;
    }
    // Finishing can fail as well, and its status decides whether this piece counts as written.
    return (*page)->finish();
  });
}

Result<std::vector<std::string>> SavePDF(const Workspace& ws, int width, int height,
                                         const std::string& chosen, RunContext* run) {
  const int divisions = ws.panel.value("DivBar");
  const int fontSizeBar = ws.panel.value("FontSizeBar");
  const VectorArt art = vectorArt(ws, width, height);
  return saveTiles(ws, chosen, ".pdf", divisions, [&](const std::vector<std::string>& files) {
    // The clock is read once here for the whole set of pieces.
    return writePdfPieces(art, divisions, fontSizeBar, files, std::time(nullptr), run);
  });
}

}  // namespace rw
