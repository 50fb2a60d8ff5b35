#include "platform/svg_raster.h"

#include <librsvg/rsvg.h>

#include <cctype>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/dynamic_library.h"

namespace rw {
namespace {

// librsvg brings GLib, Pango and their kin: loaded when the first metafile is read. Its
// cairo functions come from the same load, so the surfaces it draws on are of its cairo.
struct RsvgLibrary {
  RsvgHandle* (*handle_new_from_data)(const guint8*, gsize, GError**) = nullptr;
  gboolean (*handle_render_document)(RsvgHandle*, cairo_t*, const RsvgRectangle*,
                                     GError**) = nullptr;
  gboolean (*handle_get_intrinsic_size_in_pixels)(RsvgHandle*, gdouble*, gdouble*) = nullptr;
  void (*object_unref)(gpointer) = nullptr;
  void (*error_free)(GError*) = nullptr;
  cairo_surface_t* (*image_surface_create_for_data)(unsigned char*, cairo_format_t, int, int,
                                                    int) = nullptr;
  cairo_status_t (*surface_status)(cairo_surface_t*) = nullptr;
  void (*surface_flush)(cairo_surface_t*) = nullptr;
  void (*surface_destroy)(cairo_surface_t*) = nullptr;
  cairo_t* (*create)(cairo_surface_t*) = nullptr;
  void (*destroy)(cairo_t*) = nullptr;

  bool loaded() const { return destroy != nullptr; }
};

const RsvgLibrary& rsvgLibrary() {
  static const RsvgLibrary rsvg = [] {
    RsvgLibrary bound;
    void* library = openLibrary("librsvg-2.so.2");
    if (library == nullptr) return RsvgLibrary{};
    if (bindSymbol(library, "rsvg_handle_new_from_data", bound.handle_new_from_data) &&
        bindSymbol(library, "rsvg_handle_render_document", bound.handle_render_document) &&
        bindSymbol(library, "rsvg_handle_get_intrinsic_size_in_pixels",
                   bound.handle_get_intrinsic_size_in_pixels) &&
        bindSymbol(library, "g_object_unref", bound.object_unref) &&
        bindSymbol(library, "g_error_free", bound.error_free) &&
        bindSymbol(library, "cairo_image_surface_create_for_data",
                   bound.image_surface_create_for_data) &&
        bindSymbol(library, "cairo_surface_status", bound.surface_status) &&
        bindSymbol(library, "cairo_surface_flush", bound.surface_flush) &&
        bindSymbol(library, "cairo_surface_destroy", bound.surface_destroy) &&
        bindSymbol(library, "cairo_create", bound.create) &&
        bindSymbol(library, "cairo_destroy", bound.destroy)) {
      return bound;
    }
    return RsvgLibrary{};
  }();
  return rsvg;
}

std::string failure(const std::string& name, const std::string& why) {
  return "Cannot read picture '" + name + "': " + why;
}

// librsvg's text layout aborts the whole program on font sizes near 2^21 (Pango's units
// overflow), which a hostile metafile easily asks for. No picture we draw can show text
// larger than this anyway.
constexpr double kMaxFontSize = 10000;

// Every font size, as an attribute (font-size="N") or in a style (font-size:N), held to
// kMaxFontSize.
std::string clampFontSizes(std::string_view svg) {
  constexpr std::string_view kKey = "font-size";
  std::string out;
  out.reserve(svg.size());
  std::size_t from = 0;
  for (std::size_t at = svg.find(kKey); at != std::string_view::npos; at = svg.find(kKey, from)) {
    std::size_t number = at + kKey.size();
    while (number < svg.size() && (svg[number] == ' ' || svg[number] == '=' || svg[number] == ':' ||
                                   svg[number] == '"' || svg[number] == '\'')) {
      ++number;
    }
    std::size_t end = number;
    while (end < svg.size() &&
           (std::isdigit(static_cast<unsigned char>(svg[end])) || svg[end] == '.' ||
            svg[end] == 'e' || svg[end] == 'E' || svg[end] == '+' || svg[end] == '-')) {
      ++end;
    }
    out.append(svg, from, number - from);
    const std::string value(svg.substr(number, end - number));
    char* parsed = nullptr;
    const double size = std::strtod(value.c_str(), &parsed);
    const bool tooLarge = parsed != value.c_str() && !(size <= kMaxFontSize);
    out += tooLarge ? std::to_string(static_cast<int>(kMaxFontSize)) : value;
    from = end;
  }
  out.append(svg, from);
  return out;
}

}  // namespace

Result<Bitmap32> rasteriseSvg(std::string_view svg, int width, int height,
                              const SvgPlacement& placement, const std::string& name) {
  const RsvgLibrary& rsvg = rsvgLibrary();
  if (!rsvg.loaded()) return Status::error(failure(name, "librsvg is not installed"));
  if (width <= 0 || height <= 0) return Status::error(failure(name, "the picture has no size"));

  const std::string document = clampFontSizes(svg);
  GError* error = nullptr;
  // No base file is given, so the document cannot reach files beside it or elsewhere.
  RsvgHandle* handle = rsvg.handle_new_from_data(reinterpret_cast<const guint8*>(document.data()),
                                                 document.size(), &error);
  if (handle == nullptr) {
    const std::string why = error != nullptr ? error->message : "not a drawable document";
    if (error != nullptr) rsvg.error_free(error);
    return Status::error(failure(name, why));
  }
  // The viewport is the document's own size, scaled: its units then map exactly.
  gdouble svgWidth = 0, svgHeight = 0;
  if (!rsvg.handle_get_intrinsic_size_in_pixels(handle, &svgWidth, &svgHeight) || !(svgWidth > 0) ||
      !(svgHeight > 0)) {
    rsvg.object_unref(handle);
    return Status::error(failure(name, "the drawing has no size"));
  }
  Bitmap32 out;
  try {
    out.setSize(width, height, 0xFFFFFFFFu);
  } catch (const std::bad_alloc&) {
    rsvg.object_unref(handle);
    return Status::error(failure(name, "not enough memory"));
  }
  // Opaque paper makes cairo's premultiplied pixels equal to ours: the raster is drawn on
  // in place.
  cairo_surface_t* surface = rsvg.image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(out.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = rsvg.create(surface);
  const RsvgRectangle viewport{placement.x, placement.y, svgWidth * placement.scale,
                               svgHeight * placement.scale};
  const bool drawn = rsvg.surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                     rsvg.handle_render_document(handle, cr, &viewport, &error);
  rsvg.destroy(cr);
  rsvg.surface_flush(surface);
  rsvg.surface_destroy(surface);
  rsvg.object_unref(handle);
  if (!drawn) {
    const std::string why = error != nullptr ? error->message : "the drawing failed";
    if (error != nullptr) rsvg.error_free(error);
    return Status::error(failure(name, why));
  }
  return out;
}

}  // namespace rw
