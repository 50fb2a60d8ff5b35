// Vector pages drawn through cairo: a one-page PDF or SVG document with filled rectangles
// and text in a font file's face, written to an open stream. Text is placed glyph by glyph
// at the caller's advances, so a page lays out exactly like the raster the engines drew.
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

struct PdfMetadata {
  std::string title;
  std::string subject;
  std::string keywords;
  std::string author;
  std::string creator;
  std::time_t created = 0;  // written as local time with its offset from UTC
};

// One line of text: the top-left of its text cell at (x, y) in drawing units, turned
// clockwise by `angleTenths` tenths of a degree about that point. Character i starts at the
// sum of the advances before it; the baseline lies `ascent` below the top. Sizes are in
// drawing units (pixels of the result).
struct CanvasText {
  double x = 0;
  double y = 0;
  int angleTenths = 0;
  std::u32string_view text;
  std::span<const int> advances;  // one per character of `text`
  int em = 0;
  int ascent = 0;
  WinColor color = 0;
};

class CairoCanvas {
 public:
  // A PDF page of `widthPt` x `heightPt` points; drawing units are `pointsPerUnit` points.
  static Result<std::unique_ptr<CairoCanvas>> createPdf(std::FILE* out, double widthPt,
                                                        double heightPt, double pointsPerUnit);
  // An SVG document of `width` x `height` pixels; drawing units are pixels.
  static Result<std::unique_ptr<CairoCanvas>> createSvg(std::FILE* out, double width,
                                                        double height);
  ~CairoCanvas();
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // Document information of a PDF (ignored for SVG); set before finish().
  void setMetadata(const PdfMetadata& info);

  void fillRect(double x, double y, double width, double height, WinColor color);

  // The face for the text that follows: the font file fontconfig chose for the family and
  // style (index 0 of the file). A weight or slant the face itself lacks is synthesised,
  // as the raster text does; `underline` draws a line under each text.
  Status setFont(const std::string& faceFile, bool bold, bool italic, bool underline);
  void drawText(const CanvasText& text);

  // Completes the document on the stream; reports the first drawing or writing error.
  Status finish();

 private:
  struct Impl;
  explicit CairoCanvas(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace rw
