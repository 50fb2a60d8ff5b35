/*
 * Draws text runs on a cairo page, changing the page's font only when face or style differs from
 * the last run.
 */
#include "output/cairo_text_canvas.h"

namespace rw {

Status CairoTextCanvas::fill(int width, int height, WinColor color) {
  page_.fillRect(0, 0, width, height, color);
  return Status::ok();
}

Status CairoTextCanvas::text(const TextRun& run) {
  const FontSpec& f = run.font;
  // Size and colour are not compared, because each run passes its own em and colour to drawText.
  if (!haveFont_ || f.face != style_.face || f.bold != style_.bold || f.italic != style_.italic ||
      f.underline != style_.underline) {
    const std::string file = metrics_.faceFile(f);
    if (file.empty()) return Status::error("no font file for the face '" + f.face + "'");
    if (Status s = page_.setFont(file, f.bold, f.italic, f.underline); !s) return s;
    // Remembered only after setFont succeeded, so a failed face is tried again.
    style_ = f;
    haveFont_ = true;
  }
  CanvasText t;
  t.x = run.x;
  t.y = run.y;
  t.angleTenths = run.angle;
  t.text = run.text;
  t.advances = run.advances;
  t.em = run.em;
  t.ascent = run.ascent;
  t.color = f.color;
  page_.drawText(t);
  return Status::ok();
}

}  // namespace rw
