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
#include <vector>

#include "platform/utf.h"

namespace rw {
namespace {

// What the raster text needs to know about a face file to draw it the same way: whether
// the face is bold or italic by itself, and where its underline sits.
struct FaceFacts {
  bool opened = false;
  std::string family;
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
      if (face->family_name != nullptr) facts.family = face->family_name;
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

// A face file of `family`'s style that has character `c`, as the raster's per-character
// fallback finds it; empty when none has it.
std::string fallbackFaceFile(const std::string& family, bool bold, bool italic, char32_t c) {
  static std::mutex mutex;  // fontconfig's matching is not documented as thread-safe
  std::lock_guard lock(mutex);
  FcInit();
  std::string file;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(
      pattern, FC_FAMILY,
      reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* name = nullptr;
    FcCharSet* found = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch && name != nullptr &&
        index == 0 && FcPatternGetCharSet(match, FC_CHARSET, 0, &found) == FcResultMatch &&
        FcCharSetHasChar(found, c)) {
      file = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(match);
  }
  FcCharSetDestroy(charset);
  FcPatternDestroy(pattern);
  return file;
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
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60,
                std::labs(offset) % 60);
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
  std::map<std::string, Font> fonts;          // by "file|bold|italic"
  std::map<char32_t, const Font*> fallbacks;  // for the current font; null: none has it
  const Font* current = nullptr;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  const Font* faceSet = nullptr;  // the face cairo draws with now
  int currentEm = -1;

  // Before a page is written, cairo's page analysis merges the area of every drawing into
  // one region, at a cost that grows with the region: a page of many thousands of small
  // glyph runs took time growing with their square. Drawn in groups of kBatchDrawings, each
  // group is analysed on its own and the page sees one drawing per group; the output keeps
  // the same vector text, each group a form of its own.
  static constexpr int kBatchDrawings = 256;
  int drawingsInBatch = 0;
  bool batchOpen = false;

  void beforeDrawing() {
    if (batchOpen && drawingsInBatch >= kBatchDrawings) closeBatch();
    if (!batchOpen) {
      cairo_push_group(cr);
      batchOpen = true;
      drawingsInBatch = 0;
    }
    ++drawingsInBatch;
  }

  void closeBatch() {
    if (!batchOpen) return;
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    batchOpen = false;
    // The group kept its own graphics state: the font must be chosen again.
    faceSet = nullptr;
    currentEm = -1;
  }

  // The face of a font file in a style; a weight or slant the face lacks is synthesised.
  const Font* font(const std::string& file, bool wantBold, bool wantItalic) {
    const std::string key = file + (wantBold ? "|1" : "|0") + (wantItalic ? "|1" : "|0");
    if (auto it = fonts.find(key); it != fonts.end()) return &it->second;
    Font f;
    f.facts = readFaceFacts(file);
    if (!f.facts.opened) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    f.face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    if (cairo_font_face_status(f.face) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(f.face);
      return nullptr;
    }
    unsigned synthesis = 0;
    if (wantBold && !f.facts.bold) synthesis |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (wantItalic && !f.facts.italic) synthesis |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (synthesis != 0) cairo_ft_font_face_set_synthesize(f.face, synthesis);
    return &fonts.emplace(key, f).first->second;
  }

  const Font* fallback(char32_t c) {
    if (auto it = fallbacks.find(c); it != fallbacks.end()) return it->second;
    const std::string file = fallbackFaceFile(current->facts.family, bold, italic, c);
    const Font* f = file.empty() ? nullptr : font(file, bold, italic);
    fallbacks.emplace(c, f);
    return f;
  }

  void useFace(const Font* f, int em) {
    if (faceSet != f) {
      cairo_set_font_face(cr, f->face);
      faceSet = f;
      currentEm = -1;
    }
    if (currentEm != em) {
      cairo_set_font_size(cr, em);
      currentEm = em;
    }
  }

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
                                                            double heightPt, double pointsPerUnit) {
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
  cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, isoDate(info.created).c_str());
}

void CairoCanvas::fillRect(double x, double y, double width, double height, WinColor color) {
  impl_->beforeDrawing();
  cairo_t* cr = impl_->cr;
  setSourceColor(cr, color);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

Status CairoCanvas::setFont(const std::string& faceFile, bool bold, bool italic, bool underline) {
  impl_->underline = underline;
  const Impl::Font* f = impl_->font(faceFile, bold, italic);
  if (f == nullptr) return Status::error("cannot use the font file '" + faceFile + "'");
  if (f != impl_->current) {
    impl_->current = f;
    impl_->bold = bold;
    impl_->italic = italic;
    impl_->fallbacks.clear();
  }
  return Status::ok();
}

namespace {

// Glyphs for `utf8` in the scaled font cairo draws with now, one per character or none.
struct Glyphs {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int clusterCount = 0;
  cairo_text_cluster_flags_t flags{};
  ~Glyphs() {
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
  }
  bool make(cairo_t* cr, const std::string& utf8) {
    return cairo_scaled_font_text_to_glyphs(
               cairo_get_scaled_font(cr), 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
               &count, &clusters, &clusterCount, &flags) == CAIRO_STATUS_SUCCESS;
  }
};

}  // namespace

void CairoCanvas::drawText(const CanvasText& t) {
  Impl& im = *impl_;
  if (im.current == nullptr || t.text.empty() || t.em <= 0) return;
  im.beforeDrawing();
  cairo_t* cr = im.cr;
  const std::u32string chars = drawableText(t.text);
  const std::size_t n = chars.size();

  // Where each character starts: the caller's advances, else the face's own.
  std::vector<double> pen(n + 1, 0.0);
  im.useFace(im.current, t.em);
  const std::string utf8 = toUtf8(chars);
  Glyphs primary;
  if (!primary.make(cr, utf8)) return;
  const bool oneToOne = static_cast<std::size_t>(primary.count) == n;
  if (t.advances.size() == n) {
    for (std::size_t i = 0; i < n; ++i) pen[i + 1] = pen[i] + t.advances[i];
  } else if (oneToOne) {
    for (std::size_t i = 0; i < n; ++i) {
      cairo_text_extents_t e;
      cairo_scaled_font_glyph_extents(cairo_get_scaled_font(cr), &primary.glyphs[i], 1, &e);
      pen[i + 1] = pen[i] + e.x_advance;
    }
  }

  // Characters the face lacks come from a fallback face, as on the raster.
  std::vector<const Impl::Font*> faceOf(n, im.current);
  bool mixed = false;
  if (oneToOne) {
    for (std::size_t i = 0; i < n; ++i) {
      if (primary.glyphs[i].index == 0 && chars[i] > 32) {
        if (const Impl::Font* f = im.fallback(chars[i])) {
          faceOf[i] = f;
          mixed = true;
        }
      }
    }
  }

  cairo_save(cr);
  cairo_translate(cr, t.x, t.y);
  if (t.angleTenths != 0) cairo_rotate(cr, t.angleTenths / 1800.0 * std::numbers::pi);
  setSourceColor(cr, t.color);
  if (!mixed) {
    for (int i = 0; oneToOne && i < primary.count; ++i) {
      primary.glyphs[i].x = pen[static_cast<std::size_t>(i)];
      primary.glyphs[i].y = t.ascent;
    }
    if (!oneToOne) {
      for (int i = 0; i < primary.count; ++i) primary.glyphs[i].y += t.ascent;
    }
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), primary.glyphs,
                           primary.count, primary.clusters, primary.clusterCount, primary.flags);
  } else {
    // One run per stretch of characters from the same face, each at the raster's pen.
    for (std::size_t a = 0; a < n;) {
      std::size_t b = a + 1;
      while (b < n && faceOf[b] == faceOf[a]) ++b;
      im.useFace(faceOf[a], t.em);
      const std::string part = toUtf8(std::u32string_view(chars).substr(a, b - a));
      Glyphs run;
      if (run.make(cr, part)) {
        for (int i = 0; i < run.count; ++i) {
          run.glyphs[i].x = pen[a + std::min<std::size_t>(static_cast<std::size_t>(i), b - a - 1)];
          run.glyphs[i].y = t.ascent;
        }
        cairo_show_text_glyphs(cr, part.data(), static_cast<int>(part.size()), run.glyphs,
                               run.count, run.clusters, run.clusterCount, run.flags);
      }
      a = b;
    }
    im.useFace(im.current, t.em);
  }
  if (im.underline && pen[n] > 0) {
    // The raster's underline: rounded from the face's own position and thickness.
    const FaceFacts& f = im.current->facts;
    const int upm = f.unitsPerEm;
    const int thickness = std::max(1, (f.underlineThickness * t.em + upm / 2) / upm);
    const int offset = std::max(1, (-f.underlinePosition * t.em + upm / 2) / upm);
    cairo_rectangle(cr, 0, t.ascent + offset, pen[n], thickness);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

Status CairoCanvas::finish() {
  if (impl_->finished) return Status::error("the document is already complete");
  impl_->finished = true;
  impl_->closeBatch();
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
