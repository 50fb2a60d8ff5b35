#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <mutex>
#include <numbers>
#include <set>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "platform/blit_worker.h"
#include "platform/font_match_cache.h"
#include "platform/glyph_cache.h"
#include "platform/glyph_image.h"
#include "platform/parallel.h"

namespace rw {
namespace {

// fontconfig's matching is not documented as thread-safe for concurrent callers.
std::mutex& fontconfigMutex() {
  static std::mutex m;
  return m;
}


bool isBoldWeight(int weight) { return weight >= FC_WEIGHT_DEMIBOLD; }

// The pattern fontconfig matches for a family and style, with its substitutions applied.
FcPattern* stylePattern(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// Where a matched face lives; when it lacks the requested weight or slant the caller
// synthesises it.
FaceMatch locationOf(FcPattern* match, bool bold, bool italic) {
  FaceMatch out;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    out.file = reinterpret_cast<const char*>(file);
  }
  FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  out.synthBold = bold && !isBoldWeight(weight);
  out.synthItalic = italic && slant == FC_SLANT_ROMAN;
  return out;
}

// Every configuration file and font folder fontconfig read: a change to any of them can
// change what a family resolves to.
std::vector<std::string> fontconfigInputs() {
  std::vector<std::string> paths;
  for (FcStrList* list : {FcConfigGetConfigFiles(nullptr), FcConfigGetConfigDirs(nullptr),
                          FcConfigGetFontDirs(nullptr)}) {
    if (list == nullptr) continue;
    while (FcChar8* path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
  }
  return paths;
}

// The state of fontconfig's choices as the cache of earlier runs last saw it.
std::string fontConfigurationStamp() {
  std::lock_guard lock(fontconfigMutex());
  return FontMatchCache::user().configurationStamp();
}

// Resolves a family and style to a face file; fontconfig starts only when the cache of
// earlier runs does not know the answer.
FaceMatch matchFace(const std::string& family, bool bold, bool italic) {
  std::lock_guard lock(fontconfigMutex());
  FontMatchCache& cache = FontMatchCache::user();
  if (std::optional<FaceMatch> known = cache.find(family, bold, italic)) return *known;
  FcInit();
  FaceMatch out;
  FcPattern* pattern = stylePattern(family, bold, italic);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    out = locationOf(match, bold, italic);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  cache.store(family, bold, italic, out, fontconfigInputs());
  return out;
}

// The faces for characters a family lacks, best first. fontconfig ranks having the
// character above every other preference, so the first face in this order that has it is
// the face a match for that one character gives; sorting once spares a match for every
// character of a multilingual text.
class FallbackOrder {
 public:
  FallbackOrder(const std::string& family, bool bold, bool italic) : bold_(bold), italic_(italic) {
    std::lock_guard lock(fontconfigMutex());
    FcInit();
    pattern_ = stylePattern(family, bold, italic);
    FcResult result = FcResultNoMatch;
    sorted_ = FcFontSort(nullptr, pattern_, FcFalse, nullptr, &result);
  }
  ~FallbackOrder() {
    if (sorted_ != nullptr) FcFontSetDestroy(sorted_);
    FcPatternDestroy(pattern_);
  }
  FallbackOrder(const FallbackOrder&) = delete;
  FallbackOrder& operator=(const FallbackOrder&) = delete;

  FaceMatch faceFor(char32_t c) const {
    std::lock_guard lock(fontconfigMutex());
    for (int i = 0; sorted_ != nullptr && i < sorted_->nfont; ++i) {
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(sorted_->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
          !FcCharSetHasChar(charset, c))
        continue;
      FaceMatch out;
      if (FcPattern* prepared = FcFontRenderPrepare(nullptr, pattern_, sorted_->fonts[i])) {
        out = locationOf(prepared, bold_, italic_);
        FcPatternDestroy(prepared);
      }
      return out;
    }
    return {};
  }

 private:
  FcPattern* pattern_ = nullptr;
  FcFontSet* sorted_ = nullptr;
  bool bold_;
  bool italic_;
};

// A fallback face that glyphs kept between runs come from, opened only when one of them is
// loaded again: kept glyphs are measured and painted from the cache, and opening the dozen
// faces the sample text borrows from took longer than the rest of a small run.
struct BorrowedFace {
  std::string file;
  int index = 0;
  bool opened = false;
  FT_Face face = nullptr;
};

struct Glyph {
  int advance = 0;
  bool hasMono = false;
  bool hasGrey = false;
  GlyphImage mono;
  GlyphImage grey;
  FT_Face face = nullptr;  // the face it comes from (the primary or a fallback)
  BorrowedFace* borrowed = nullptr;  // until `face` is known, for a kept borrowed glyph
  FT_UInt index = 0;
  bool synthBold = false;
  bool synthItalic = false;
};

void copyBitmap(const FT_Bitmap& bitmap, int left, int top, GlyphImage& out) {
  out.left = left;
  out.top = top;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int r = 0; r < out.height; ++r) {
    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
    std::uint8_t* dst = out.coverage.data() + static_cast<std::size_t>(r) * out.width;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int c = 0; c < out.width; ++c) dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
    } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256) {
      std::copy(src, src + out.width, dst);
    }
  }
}

void applySynthesis(FT_GlyphSlot slot, bool bold, bool italic) {
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  if (italic) FT_GlyphSlot_Oblique(slot);
  if (bold) FT_GlyphSlot_Embolden(slot);
}

}  // namespace

int emPixels(int points) {
  // MulDiv(points, 96, 72) rounds half away from zero.
  const long long num = static_cast<long long>(points) * 96;
  return static_cast<int>(num >= 0 ? (num + 36) / 72 : -((-num + 36) / 72));
}

struct TextRenderer::Impl {
  FT_Library library = nullptr;
  std::unordered_map<std::string, FT_Face> faces;  // by "file#index"
  // One FT_Size per face and em: activating a size object is free, while setting a new
  // pixel size runs the font's hinting set-up program every time.
  std::unordered_map<FT_Face, std::unordered_map<int, FT_Size>> sizes;

  struct StyledFace {
    FT_Face face = nullptr;
    std::string file;  // where the face comes from, and its index there
    int index = 0;
    bool synthBold = false;
    bool synthItalic = false;
    bool bold = false;
    bool italic = false;
    int ascentUnits = 0;
    int descentUnits = 0;
  };
  std::deque<StyledFace> styled;  // sized fonts point into it: growth must not move entries
  std::unordered_map<std::string, int> styledIds;  // "family|b|i"

  using GlyphPage = std::array<std::unique_ptr<Glyph>, 256>;
  struct SizedFont {
    const StyledFace* style = nullptr;
    int em = 0;
    int ascent = 0;
    int descent = 0;
    int underlineOffset = 1;     // rows below the baseline where the underline starts
    int underlineThickness = 1;
    // Glyphs by character: the Basic Multilingual Plane in pages of 256, made as they are
    // first needed, so that texts in any of its scripts find their glyphs in two steps.
    std::array<std::unique_ptr<GlyphPage>, 256> pages{};
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> beyondBmp;
    std::string cacheKey;       // of its file of glyphs kept between runs; empty: none
    bool cacheChanged = false;  // glyphs were made that the file lacks
  };
  GlyphMemory keptMemory;  // the kept glyphs' images: declared first, it outlives them
  std::vector<std::unique_ptr<SizedFont>> sized;
  // The same by style and em, for the lookup that every character of a run makes.
  std::vector<std::vector<SizedFont*>> sizedByStyle;
  // Antialiased text for one raster is painted here, from the glyph images above.
  std::unique_ptr<BlitWorker> background;

  // Other drawing into the raster the worker paints comes after what it was given.
  void settleBackgroundDrawing(const Bitmap32& target) {
    if (background && &background->target() == &target) background->finish();
  }

  // Fallback faces per character and style, so a face without a glyph borrows one.
  std::unordered_map<std::uint64_t, const StyledFace*> fallbacks;
  std::vector<std::unique_ptr<StyledFace>> fallbackFaces;
  std::unordered_map<std::string, std::unique_ptr<FallbackOrder>> fallbackOrders;
  // What each face's glyph slot holds, for loadGlyph.
  struct SlotContent {
    bool valid = false;
    FT_UInt index = 0;
    int em = 0;
    FT_Int32 flags = 0;
  };
  std::unordered_map<FT_Face, SlotContent> slotContents;
  std::unordered_map<std::string, std::unique_ptr<BorrowedFace>> borrowedFaces;  // "file#index"

  // One-entry memo of the last style lookup; engines use the same face for long runs.
  std::string lastFace;
  bool lastBold = false;
  bool lastItalic = false;
  int lastStyleId = -1;

  Impl() { FT_Init_FreeType(&library); }
  ~Impl() {
    background.reset();
    saveChangedCaches();
    for (auto& [key, face] : faces) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }

  bool useSize(FT_Face face, int em) {
    if (face == nullptr) return false;
    auto& perFace = sizes[face];
    auto it = perFace.find(em);
    if (it == perFace.end()) {
      FT_Size size = nullptr;
      if (FT_New_Size(face, &size) != 0) return false;
      FT_Activate_Size(size);
      if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(em), static_cast<FT_UInt>(em)) != 0) {
        FT_Done_Size(size);
        return false;
      }
      perFace.emplace(em, size);
      return true;
    }
    return FT_Activate_Size(it->second) == 0;
  }

  FT_Face openFace(const std::string& file, int index) {
    const std::string key = file + "#" + std::to_string(index);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (library == nullptr || file.empty() ||
        FT_New_Face(library, file.c_str(), index, &face) != 0) {
      face = nullptr;
    }
    if (face != nullptr && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 &&
        face->num_charmaps > 0) {
      FT_Set_Charmap(face, face->charmaps[0]);
    }
    faces.emplace(key, face);
    return face;
  }

  static void readVerticalMetrics(StyledFace& s) {
    if (s.face == nullptr) return;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(s.face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      s.ascentUnits = os2->usWinAscent;
      s.descentUnits = os2->usWinDescent;
    } else {
      s.ascentUnits = s.face->ascender;
      s.descentUnits = -s.face->descender;
    }
  }

  int styleId(const FontSpec& font) {
    if (lastStyleId >= 0 && font.bold == lastBold && font.italic == lastItalic &&
        font.face == lastFace) {
      return lastStyleId;
    }
    std::string key = font.face + (font.bold ? "|1" : "|0") + (font.italic ? "|1" : "|0");
    int id;
    if (auto it = styledIds.find(key); it != styledIds.end()) {
      id = it->second;
    } else {
      const FaceMatch where = matchFace(font.face, font.bold, font.italic);
      StyledFace s;
      s.face = openFace(where.file, where.index);
      s.file = where.file;
      s.index = where.index;
      s.synthBold = where.synthBold;
      s.synthItalic = where.synthItalic;
      s.bold = font.bold;
      s.italic = font.italic;
      readVerticalMetrics(s);
      id = static_cast<int>(styled.size());
      styled.push_back(s);
      styledIds.emplace(std::move(key), id);
    }
    lastFace = font.face;
    lastBold = font.bold;
    lastItalic = font.italic;
    lastStyleId = id;
    return id;
  }

  SizedFont& sizedFont(const FontSpec& font) {
    const int id = styleId(font);
    const int em = std::max(1, std::min(emPixels(font.size), 4096));
    if (sizedByStyle.size() <= static_cast<std::size_t>(id)) sizedByStyle.resize(static_cast<std::size_t>(id) + 1);
    std::vector<SizedFont*>& byEm = sizedByStyle[static_cast<std::size_t>(id)];
    if (byEm.size() <= static_cast<std::size_t>(em)) byEm.resize(static_cast<std::size_t>(em) + 1, nullptr);
    SizedFont*& known = byEm[static_cast<std::size_t>(em)];
    if (known == nullptr) known = &makeSizedFont(id, em);
    return *known;
  }

  SizedFont& makeSizedFont(int id, int em) {
    auto sf = std::make_unique<SizedFont>();
    sf->style = &styled[static_cast<std::size_t>(id)];
    sf->em = em;
    if (sf->style->face != nullptr) {
      const int upm = std::max<int>(1, sf->style->face->units_per_EM);
      sf->ascent = (sf->style->ascentUnits * em + upm / 2) / upm;
      sf->descent = (sf->style->descentUnits * em + upm / 2) / upm;
      const FT_Face face = sf->style->face;
      const int thickness = face->underline_thickness > 0 ? face->underline_thickness : upm / 20;
      sf->underlineThickness = std::max(1, (thickness * em + upm / 2) / upm);
      // underline_position is the top of the line, negative below the baseline.
      sf->underlineOffset = std::max(1, (-face->underline_position * em + upm / 2) / upm);
      if (em <= kLargestCachedEm) {
        sf->cacheKey = glyphCacheKey(sf->style->file, sf->style->index, sf->style->synthBold,
                                     sf->style->synthItalic, em, libraryVersion());
        loadKept(*sf);
      }
    } else {
      sf->ascent = em * 9 / 10;
      sf->descent = em - sf->ascent;
    }
    return *sized.emplace_back(std::move(sf));
  }

  // Glyphs above this size are rare in art and large on disk: they are not kept.
  static constexpr int kLargestCachedEm = 160;

  std::string libraryVersion() const {
    FT_Int major = 0, minor = 0, patch = 0;
    if (library != nullptr) FT_Library_Version(library, &major, &minor, &patch);
    return "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(patch);
  }

  static std::unique_ptr<Glyph>& slotFor(SizedFont& sf, char32_t c) {
    if (c >= 0x10000) return sf.beyondBmp[c];
    std::unique_ptr<GlyphPage>& page = sf.pages[c >> 8];
    if (!page) page = std::make_unique<GlyphPage>();
    return (*page)[c & 0xFF];
  }

  void loadKept(SizedFont& sf) {
    CachedGlyphs kept = loadCachedGlyphs(sf.cacheKey, fontConfigurationStamp(), keptMemory);
    for (CachedGlyph& k : kept.glyphs) {
      // Made with its image: moved into a made glyph's image, which allocates from the heap,
      // it would be copied out of the kept glyphs' memory.
      auto g = std::make_unique<Glyph>(Glyph{.mono = {}, .grey = std::move(k.grey)});
      if (k.face < 0) {
        g->face = sf.style->face;
        g->synthBold = sf.style->synthBold;
        g->synthItalic = sf.style->synthItalic;
      } else {
        const CachedFace& borrowed = kept.faces[static_cast<std::size_t>(k.face)];
        g->borrowed = borrowedFace(borrowed.file, borrowed.index);
        g->synthBold = borrowed.synthBold;
        g->synthItalic = borrowed.synthItalic;
      }
      g->advance = k.advance;
      g->index = k.index;
      g->hasGrey = k.hasGrey;
      slotFor(sf, k.character) = std::move(g);
    }
  }

  BorrowedFace* borrowedFace(const std::string& file, int index) {
    std::unique_ptr<BorrowedFace>& known = borrowedFaces[file + "#" + std::to_string(index)];
    if (!known) known = std::make_unique<BorrowedFace>(BorrowedFace{file, index});
    return known.get();
  }

  // The glyph's face, opened now when it is a kept glyph's borrowed one.
  FT_Face faceOf(Glyph& g) {
    if (g.face == nullptr && g.borrowed != nullptr) {
      BorrowedFace& b = *g.borrowed;
      if (!b.opened) b.face = openFace(b.file, b.index);
      b.opened = true;
      g.face = b.face;
    }
    return g.face;
  }

  // Writes the glyphs of every size that made new ones to its file.
  void saveChangedCaches() {
    std::unordered_map<FT_Face, const std::string*> fileKeys;  // "file#index"
    for (const auto& [key, face] : faces) fileKeys.emplace(face, &key);
    std::string stamp;
    bool stampKnown = false;
    for (const auto& sf : sized) {
      if (!sf->cacheChanged || sf->cacheKey.empty()) continue;
      if (!stampKnown) {
        stamp = fontConfigurationStamp();
        stampKnown = true;
      }
      CachedGlyphs kept;
      const auto keep = [&](char32_t c, const std::unique_ptr<Glyph>& g) {
        if (!g || (g->face == nullptr && g->borrowed == nullptr)) return;
        int faceNumber = -1;
        if (g->face != sf->style->face) {
          CachedFace face{{}, 0, g->synthBold, g->synthItalic};
          if (g->borrowed != nullptr) {
            face.file = g->borrowed->file;
            face.index = g->borrowed->index;
          } else {
            const auto where = fileKeys.find(g->face);
            if (where == fileKeys.end()) return;
            const std::string& fileKey = *where->second;
            const std::size_t hash = fileKey.rfind('#');
            face.file = fileKey.substr(0, hash);
            face.index = std::atoi(fileKey.c_str() + hash + 1);
          }
          const auto same = [&face](const CachedFace& f) {
            return f.file == face.file && f.index == face.index &&
                   f.synthBold == face.synthBold && f.synthItalic == face.synthItalic;
          };
          const auto known = std::find_if(kept.faces.begin(), kept.faces.end(), same);
          faceNumber = static_cast<int>(known - kept.faces.begin());
          if (known == kept.faces.end()) kept.faces.push_back(std::move(face));
        }
        kept.glyphs.push_back({c, faceNumber, g->index, g->advance, g->hasGrey,
                               g->hasGrey ? g->grey : GlyphImage{}});
      };
      for (char32_t high = 0; high < sf->pages.size(); ++high) {
        if (!sf->pages[high]) continue;
        for (char32_t low = 0; low < 256; ++low) keep(high << 8 | low, (*sf->pages[high])[low]);
      }
      for (const auto& [c, g] : sf->beyondBmp) keep(c, g);
      saveCachedGlyphs(sf->cacheKey, stamp, kept);
    }
  }

  const StyledFace* fallbackFor(char32_t c, const StyledFace& primary) {
    const std::uint64_t key = (static_cast<std::uint64_t>(c) << 2) | (primary.bold ? 2u : 0u) |
                              (primary.italic ? 1u : 0u);
    if (auto it = fallbacks.find(key); it != fallbacks.end()) return it->second;
    const std::string family = primary.face != nullptr && primary.face->family_name != nullptr
                                   ? primary.face->family_name
                                   : "sans-serif";
    const std::string orderKey =
        family + (primary.bold ? "|b" : "|") + (primary.italic ? "i" : "");
    auto& order = fallbackOrders[orderKey];
    if (!order) order = std::make_unique<FallbackOrder>(family, primary.bold, primary.italic);
    const FaceMatch where = order->faceFor(c);
    const StyledFace* result = nullptr;
    FT_Face face = where.file.empty() ? nullptr : openFace(where.file, where.index);
    if (face != nullptr && FT_Get_Char_Index(face, c) != 0) {
      result = styledFallback(face, where, primary);
    }
    fallbacks.emplace(key, result);
    return result;
  }

  // One StyledFace per fallback face and style, however many characters it serves.
  const StyledFace* styledFallback(FT_Face face, const FaceMatch& where,
                                   const StyledFace& primary) {
    for (const auto& known : fallbackFaces) {
      if (known->face == face && known->bold == primary.bold && known->italic == primary.italic)
        return known.get();
    }
    auto s = std::make_unique<StyledFace>();
    s->face = face;
    s->synthBold = where.synthBold;
    s->synthItalic = where.synthItalic;
    s->bold = primary.bold;
    s->italic = primary.italic;
    readVerticalMetrics(*s);
    fallbackFaces.push_back(std::move(s));
    return fallbackFaces.back().get();
  }

  Glyph& glyph(SizedFont& sf, char32_t c) {
    std::unique_ptr<Glyph>* slot = &slotFor(sf, c);
    if (*slot) return **slot;
    auto g = std::make_unique<Glyph>();
    const StyledFace* style = sf.style;
    FT_UInt index = style->face != nullptr ? FT_Get_Char_Index(style->face, c) : 0;
    if (index == 0 && c > 32 && style->face != nullptr) {
      if (const StyledFace* fb = fallbackFor(c, *style)) {
        style = fb;
        index = FT_Get_Char_Index(fb->face, c);
      }
    }
    g->face = style->face;
    g->index = index;
    g->synthBold = style->synthBold;
    g->synthItalic = style->synthItalic;
    if (useSize(g->face, sf.em) && loadGlyph(*g, sf.em, FT_LOAD_TARGET_NORMAL)) {
      g->advance = static_cast<int>((g->face->glyph->advance.x + 32) >> 6);
    }
    sf.cacheChanged = true;
    *slot = std::move(g);
    return **slot;
  }

  // Loads a glyph, synthesis applied, into its face's slot (the face's size set already).
  // A glyph is usually measured and then drawn straight away: when the slot still holds it,
  // loaded the same way, it is not loaded and hinted a second time.
  bool loadGlyph(Glyph& g, int em, FT_Int32 flags) {
    if (faceOf(g) == nullptr) return false;
    SlotContent& held = slotContents[g.face];
    if (held.valid && held.index == g.index && held.em == em && held.flags == flags) return true;
    held.valid = false;
    if (FT_Load_Glyph(g.face, g.index, flags) != 0) return false;
    applySynthesis(g.face->glyph, g.synthBold, g.synthItalic);
    held = {true, g.index, em, flags};
    return true;
  }
  void forgetSlot(FT_Face face) { slotContents[face].valid = false; }

  const GlyphImage* image(SizedFont& sf, Glyph& g, bool grey) {
    if (grey ? g.hasGrey : g.hasMono) return grey ? &g.grey : &g.mono;
    GlyphImage& out = grey ? g.grey : g.mono;
    if (grey) {
      g.hasGrey = true;
      sf.cacheChanged = true;
    } else {
      g.hasMono = true;
    }
    if (!useSize(faceOf(g), sf.em)) return &out;
    if (!loadGlyph(g, sf.em, grey ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO)) return &out;
    FT_GlyphSlot slot = g.face->glyph;
    forgetSlot(g.face);  // rendering replaces the outline with a bitmap
    if (FT_Render_Glyph(slot, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return &out;
    copyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top, out);
    return &out;
  }
};

namespace {

Color32 winToArgb(WinColor c, unsigned alpha) {
  return argb(alpha, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// An underline `width` pixels long, as a solid glyph of that size.
GlyphImage underlineBar(int width, int thickness) {
  GlyphImage bar;
  bar.width = std::max(0, width);
  bar.height = thickness;
  bar.coverage.assign(static_cast<std::size_t>(bar.width) * thickness, 255);
  return bar;
}

}  // namespace

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

int TextRenderer::textWidth(const FontSpec& font, std::u32string_view text) {
  if (text.empty()) return 0;
  auto& sf = impl_->sizedFont(font);
  int width = 0;
  for (char32_t c : text) width += impl_->glyph(sf, c).advance;
  return width;
}

int TextRenderer::textHeight(const FontSpec& font) {
  auto& sf = impl_->sizedFont(font);
  return sf.ascent + sf.descent;
}

int TextRenderer::ascent(const FontSpec& font) { return impl_->sizedFont(font).ascent; }

std::string TextRenderer::faceFile(const FontSpec& font) {
  auto& sf = impl_->sizedFont(font);
  for (const auto& [key, face] : impl_->faces) {
    if (face == sf.style->face) return key.substr(0, key.rfind('#'));
  }
  return {};
}

void TextRenderer::drawAliased(Bitmap32& target, const FontSpec& font, int x, int y,
                               std::u32string_view text) {
  if (target.empty() || text.empty()) return;
  impl_->settleBackgroundDrawing(target);
  auto& sf = impl_->sizedFont(font);
  const Color32 ink = winToArgb(font.color, 0);
  const auto solid = [ink](Color32, unsigned) { return ink; };
  int pen = x;
  const int baseline = y + sf.ascent;
  for (char32_t c : text) {
    Glyph& g = impl_->glyph(sf, c);
    if (c > 32) {
      const GlyphImage* img = impl_->image(sf, g, false);
      if (!img->coverage.empty()) blit(target, *img, pen + img->left, baseline - img->top, solid);
    }
    pen += g.advance;
  }
  if (font.underline) {
    blit(target, underlineBar(pen - x, sf.underlineThickness), x, baseline + sf.underlineOffset,
         solid);
  }
}

void TextRenderer::drawAntialiased(Bitmap32& target, const FontSpec& font, int x, int y,
                                   std::u32string_view text, Color32 color) {
  if (target.empty() || text.empty() || alphaOf(color) == 0) return;
  BlitWorker* background = impl_->background && &impl_->background->target() == &target
                               ? impl_->background.get()
                               : nullptr;
  auto& sf = impl_->sizedFont(font);
  int pen = x;
  const int baseline = y + sf.ascent;
  for (char32_t c : text) {
    Glyph& g = impl_->glyph(sf, c);
    if (c > 32) {
      const GlyphImage* img = impl_->image(sf, g, true);
      if (!img->coverage.empty()) {
        const int x0 = pen + img->left, y0 = baseline - img->top;
        if (background != nullptr) {
          background->paint(*img, x0, y0, color);
        } else {
          paintCoverage(target, *img, x0, y0, color);
        }
      }
    }
    pen += g.advance;
  }
  if (font.underline) {
    impl_->settleBackgroundDrawing(target);
    paintCoverage(target, underlineBar(pen - x, sf.underlineThickness), x,
                  baseline + sf.underlineOffset, color);
  }
}

void TextRenderer::beginBackgroundDrawing(Bitmap32& target, std::optional<Color32> fillAhead) {
  endBackgroundDrawing();
  if (parallel::threads() >= 2) {
    try {
      impl_->background = std::make_unique<BlitWorker>(target, fillAhead);
      return;
    } catch (const std::system_error&) {
      // No thread to spare: drawing stays on the caller's thread.
    }
  }
  if (fillAhead) target.clear(*fillAhead);
}

void TextRenderer::finishBackgroundDrawing() {
  if (impl_->background) impl_->background->finish();
}

void TextRenderer::endBackgroundDrawing() { impl_->background.reset(); }

void TextRenderer::drawRotated(Bitmap32& target, const FontSpec& font, int x, int y,
                               std::u32string_view text, int angleTenths, bool antialiased,
                               Color32 color) {
  if (target.empty() || text.empty()) return;
  impl_->settleBackgroundDrawing(target);
  auto& sf = impl_->sizedFont(font);
  const double r = angleTenths / 1800.0 * std::numbers::pi;
  const double cs = std::cos(r);
  const double sn = std::sin(r);
  // Clockwise on screen is clockwise in FreeType's y-up space too: the baseline direction
  // (1, 0) goes to (cos, -sin) there.
  FT_Matrix matrix;
  matrix.xx = static_cast<FT_Fixed>(std::lround(cs * 65536.0));
  matrix.xy = static_cast<FT_Fixed>(std::lround(sn * 65536.0));
  matrix.yx = static_cast<FT_Fixed>(std::lround(-sn * 65536.0));
  matrix.yy = static_cast<FT_Fixed>(std::lround(cs * 65536.0));
  // Baseline origin: the top-left point moved down by the ascent, turned with the text.
  double penX = x - sf.ascent * sn;
  double penY = y + sf.ascent * cs;
  const Color32 solid = (color & 0x00FFFFFFu);
  for (char32_t c : text) {
    Glyph& g = impl_->glyph(sf, c);
    if (impl_->faceOf(g) != nullptr) impl_->forgetSlot(g.face);  // the load below leaves another outline
    if (c > 32 && impl_->useSize(g.face, sf.em) &&
        FT_Load_Glyph(g.face, g.index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
        g.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_GlyphSlot slot = g.face->glyph;
      applySynthesis(slot, g.synthBold, g.synthItalic);
      FT_Outline_Transform(&slot->outline, &matrix);
      const double fx = penX - std::floor(penX);
      const double fy = penY - std::floor(penY);
      FT_Outline_Translate(&slot->outline, static_cast<FT_Pos>(std::lround(fx * 64)),
                           static_cast<FT_Pos>(std::lround(-fy * 64)));
      if (FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
        GlyphImage img;
        copyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top, img);
        const int x0 = static_cast<int>(std::floor(penX)) + img.left;
        const int y0 = static_cast<int>(std::floor(penY)) - img.top;
        if (antialiased) {
          blit(target, img, x0, y0, [color](Color32 dst, unsigned cov) {
            return blendOver(dst, color, cov, 0);
          });
        } else {
          blit(target, img, x0, y0, [solid](Color32, unsigned) { return solid; });
        }
      }
    }
    penX += g.advance * cs;
    penY += g.advance * sn;
  }
}

std::vector<std::string> installedFontFamilies() {
  std::lock_guard lock(fontconfigMutex());
  FcInit();
  std::set<std::string> names;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
        names.insert(reinterpret_cast<const char*>(family));
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return {names.begin(), names.end()};
}

bool IsTrueTypeFont(const std::string& family) {
  std::lock_guard lock(fontconfigMutex());
  FcInit();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  bool trueType = false;
  if (set != nullptr) {
    for (int i = 0; i < set->nfont && !trueType; ++i) {
      FcChar8* format = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch) {
        const std::string_view f(reinterpret_cast<const char*>(format));
        // OpenType faces with PostScript outlines count too: they are the same kind of font
        // to every program that draws text.
        trueType = f == "TrueType" || f == "CFF";
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return trueType;
}

}  // namespace rw
