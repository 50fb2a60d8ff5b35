#include "platform/cairo_canvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

#include "platform/utf.h"

namespace rw {
namespace {

// What the raster text needs to know about a face file to draw it the same way: whether
// the face is bold or italic by itself, and where its underline sits.
struct FaceFacts {
  bool opened = false;
  bool bold = false;
  bool italic = false;
  int unitsPerEm = 1000;
  int underlinePosition = -100;  // font units, negative below the baseline
  int underlineThickness = 50;
};

FaceFacts readFaceFacts(const std::string& file) {
  static std::mutex mutex;
  static std::map<std::string, FaceFacts> known;
  std::lock_guard lock(mutex);
  if (auto it = known.find(file); it != known.end()) return it->second;
  FaceFacts facts;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
      facts.opened = true;
      facts.unitsPerEm = std::max<int>(1, face->units_per_EM);
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      // fontconfig counts a face as bold from semi-bold (600) on; follow it where the face
      // says its weight.
      facts.bold = os2 != nullptr && os2->version != 0xFFFF
                       ? os2->usWeightClass >= 600
                       : (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
      facts.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      facts.underlinePosition = face->underline_position;
      facts.underlineThickness =
          face->underline_thickness > 0 ? face->underline_thickness : facts.unitsPerEm / 20;
      FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
  }
  known.emplace(file, facts);
  return facts;
}

struct StreamSink {
  std::FILE* file = nullptr;
  int error = 0;
};

cairo_status_t writeToStream(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<StreamSink*>(closure);
  if (sink->error != 0) return CAIRO_STATUS_WRITE_ERROR;
  if (length > 0 && std::fwrite(data, 1, length, sink->file) != length) {
    sink->error = errno != 0 ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

void setSourceColor(cairo_t* cr, WinColor c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       ((c >> 16) & 0xFF) / 255.0);
}

std::string isoDate(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+',
                std::labs(offset) / 60, std::labs(offset) % 60);
  return std::string(date) + zone;
}

// Characters the raster leaves blank (control codes) become spaces, and values that are no
// character at all the replacement character, so every character gives exactly one glyph.
std::u32string drawableText(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) {
    if (c < 32) {
      c = U' ';
    } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      c = 0xFFFD;
    }
  }
  return out;
}

}  // namespace

struct CairoCanvas::Impl {
  StreamSink sink;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool pdf = false;
  bool finished = false;

  struct Font {
    cairo_font_face_t* face = nullptr;
    FaceFacts facts;
  };
  std::map<std::string, Font> fonts;  // by "file|bold|italic"
  const Font* current = nullptr;
  bool underline = false;
  int currentEm = -1;

  ~Impl() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) {
      // An unfinished document is abandoned: nothing more may reach the stream.
      sink.error = sink.error != 0 ? sink.error : ECANCELED;
      cairo_surface_destroy(surface);
    }
    for (auto& [key, font] : fonts) cairo_font_face_destroy(font.face);
  }

  Status start() {
    cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      return Status::error(cairo_status_to_string(cairo_status(cr)));
    }
    // The layout comes from our own advances; hinted metrics would only pull the glyph
    // shapes away from where the raster put them.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return Status::ok();
  }
};

CairoCanvas::CairoCanvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CairoCanvas::~CairoCanvas() = default;

Result<std::unique_ptr<CairoCanvas>> CairoCanvas::createPdf(std::FILE* out, double widthPt,
                                                            double heightPt,
                                                            double pointsPerUnit) {
  if (out == nullptr || !(widthPt > 0) || !(heightPt > 0) || !(pointsPerUnit > 0)) {
    return Status::error("no page to draw on");
  }
  auto impl = std::make_unique<Impl>();
  impl->sink.file = out;
  impl->pdf = true;
  impl->surface =
      cairo_pdf_surface_create_for_stream(writeToStream, &impl->sink, widthPt, heightPt);
  if (Status s = impl->start(); !s) return s;
  cairo_scale(impl->cr, pointsPerUnit, pointsPerUnit);
  return std::unique_ptr<CairoCanvas>(new CairoCanvas(std::move(impl)));
}

Result<std::unique_ptr<CairoCanvas>> CairoCanvas::createSvg(std::FILE* out, double width,
                                                            double height) {
  if (out == nullptr || !(width > 0) || !(height > 0)) return Status::error("no page to draw on");
  auto impl = std::make_unique<Impl>();
  impl->sink.file = out;
  impl->surface = cairo_svg_surface_create_for_stream(writeToStream, &impl->sink, width, height);
  cairo_svg_surface_set_document_unit(impl->surface, CAIRO_SVG_UNIT_PX);
  if (Status s = impl->start(); !s) return s;
  return std::unique_ptr<CairoCanvas>(new CairoCanvas(std::move(impl)));
}

void CairoCanvas::setMetadata(const PdfMetadata& info) {
  if (!impl_->pdf) return;
  cairo_surface_t* s = impl_->surface;
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_SUBJECT, info.subject.c_str());
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_KEYWORDS, info.keywords.c_str());
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_AUTHOR, info.author.c_str());
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE,
                                 isoDate(info.created).c_str());
}

void CairoCanvas::fillRect(double x, double y, double width, double height, WinColor color) {
  cairo_t* cr = impl_->cr;
  setSourceColor(cr, color);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

Status CairoCanvas::setFont(const std::string& faceFile, bool bold, bool italic,
                            bool underline) {
  impl_->underline = underline;
  const std::string key = faceFile + (bold ? "|1" : "|0") + (italic ? "|1" : "|0");
  auto it = impl_->fonts.find(key);
  if (it == impl_->fonts.end()) {
    Impl::Font font;
    font.facts = readFaceFacts(faceFile);
    if (!font.facts.opened) return Status::error("cannot open the font file '" + faceFile + "'");
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(faceFile.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    font.face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    if (cairo_font_face_status(font.face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(font.face);
      return Status::error("cannot use the font file '" + faceFile + "'");
    }
    unsigned synthesis = 0;
    if (bold && !font.facts.bold) synthesis |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (italic && !font.facts.italic) synthesis |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (synthesis != 0) cairo_ft_font_face_set_synthesize(font.face, synthesis);
    it = impl_->fonts.emplace(key, font).first;
  }
  if (impl_->current != &it->second) {
    impl_->current = &it->second;
    cairo_set_font_face(impl_->cr, it->second.face);
    impl_->currentEm = -1;
  }
  return Status::ok();
}

void CairoCanvas::drawText(const CanvasText& t) {
  if (impl_->current == nullptr || t.text.empty() || t.em <= 0) return;
  cairo_t* cr = impl_->cr;
  if (impl_->currentEm != t.em) {
    cairo_set_font_size(cr, t.em);
    impl_->currentEm = t.em;
  }
  const std::string utf8 = toUtf8(drawableText(t.text));
  cairo_glyph_t* glyphs = nullptr;
  int glyphCount = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int clusterCount = 0;
  cairo_text_cluster_flags_t flags{};
  const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
      cairo_get_scaled_font(cr), 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
      &glyphCount, &clusters, &clusterCount, &flags);
  if (status != CAIRO_STATUS_SUCCESS) return;

  // One glyph per character is what the face's character map gives; then each glyph goes
  // where the raster put it. Otherwise cairo's own advances stand.
  double pen = 0;
  const bool ownAdvances =
      static_cast<std::size_t>(glyphCount) == t.text.size() && t.advances.size() == t.text.size();
  for (int i = 0; i < glyphCount; ++i) {
    if (ownAdvances) {
      glyphs[i].x = pen;
      pen += t.advances[static_cast<std::size_t>(i)];
    }
    glyphs[i].y = t.ascent;
  }
  if (!ownAdvances) {
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(cairo_get_scaled_font(cr), glyphs, glyphCount, &extents);
    pen = extents.x_advance;
  }

  cairo_save(cr);
  cairo_translate(cr, t.x, t.y);
  if (t.angleTenths != 0) cairo_rotate(cr, t.angleTenths / 1800.0 * std::numbers::pi);
  setSourceColor(cr, t.color);
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyphCount,
                         clusters, clusterCount, flags);
  if (impl_->underline && pen > 0) {
    // The raster's underline: rounded from the face's own position and thickness.
    const FaceFacts& f = impl_->current->facts;
    const int upm = f.unitsPerEm;
    const int thickness = std::max(1, (f.underlineThickness * t.em + upm / 2) / upm);
    const int offset = std::max(1, (-f.underlinePosition * t.em + upm / 2) / upm);
    cairo_rectangle(cr, 0, t.ascent + offset, pen, thickness);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

Status CairoCanvas::finish() {
  if (impl_->finished) return Status::error("the document is already complete");
  impl_->finished = true;
  cairo_status_t status = cairo_status(impl_->cr);
  if (impl_->pdf && status == CAIRO_STATUS_SUCCESS) cairo_show_page(impl_->cr);
  cairo_destroy(impl_->cr);
  impl_->cr = nullptr;
  cairo_surface_finish(impl_->surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(impl_->surface);
  cairo_surface_destroy(impl_->surface);
  impl_->surface = nullptr;
  if (impl_->sink.error != 0) return Status::error(std::strerror(impl_->sink.error));
  if (status != CAIRO_STATUS_SUCCESS) return Status::error(cairo_status_to_string(status));
  return Status::ok();
}

}  // namespace rw
