// Golden fingerprints: fixed seeds and settings whose result raster, placed list and text
// rows must not change unnoticed. A fingerprint is updated only when the art is meant to
// change, with the reason in the commit message.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engines/draw_canvas.h"
#include "engines/engine.h"
#include "engines/text_art.h"
#include "platform/font.h"
#include "platform/utf.h"
#include "sources/picture_source.h"
#include "sources/text_source.h"
#include "support/test_home.h"

namespace rw {
namespace {

// A 64-bit FNV-1a hash whose state carries from one add to the next, so both the values and their
// order decide the result. With nothing added, value() returns the start value, cbf29ce484222325
// in hex.
class Fnv1a {
 public:
  void add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  // The extra byte is the string's terminating zero. It keeps neighbours apart, so "ab", "c"
  // hashes differently from "a", "bc", and an empty row still counts.
  void add(const std::string& s) { add(s.data(), s.size() + 1); }
  // An int argument is widened first, then its eight bytes are hashed as they lie in memory, so
  // the result depends on the machine's byte order.
  void add(long long v) { add(&v, sizeof v); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// Pads to 16 digits, so a value such as 08e6b322b4e97c86 keeps its leading zero and can match the
// table's text.
std::string hex(std::uint64_t v) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, v);
  return buffer;
}

struct Fingerprint {
  std::string raster, placed, rows;
  bool operator==(const Fingerprint&) const = default;
};

// Prints the brace form used in kGoldenCases, so the actual value from a failed comparison can be
// copied into the table.
std::ostream& operator<<(std::ostream& os, const Fingerprint& f) {
  return os << "{\"" << f.raster << "\", \"" << f.placed << "\", \"" << f.rows << "\"}";
}

// Hashes the three parts apart, so a mismatch shows whether pixels, placements or text changed.
// The size goes in before the pixels; without it a 2 x 8 and a 4 x 4 raster with the same pixel
// sequence would agree.
Fingerprint fingerprintOf(const Bitmap32& picture, const PlacedList& placed,
                          const std::vector<std::string>& rows) {
  Fnv1a raster;
  raster.add(picture.width());
  raster.add(picture.height());
  for (int y = 0; y < picture.height(); ++y) {
    raster.add(picture.row(y), sizeof(Color32) * static_cast<std::size_t>(picture.width()));
  }
  Fnv1a list;
  for (const TPlaced& p : placed.entries()) {
    list.add(p.X);
    list.add(p.Y);
    list.add(static_cast<long long>(p.Color));
    list.add(toUtf8(p.Text));
    list.add(p.Size);
    list.add(p.Angle);
  }
  Fnv1a lines;
  for (const std::string& row : rows) lines.add(row);
  return {hex(raster.value()), hex(list.value()), hex(lines.value())};
}

struct GoldenCase {
  const char* name;
  Engine engine;
  std::uint64_t seed;
  std::vector<std::pair<const char*, int>> settings;
  Fingerprint expected;
};

class GoldenTest : public test::HomeTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenTest, ResultMatchesItsFingerprint) {
  const GoldenCase& c = GetParam();
  Workspace ws;
  ws.resolveFolders();
  ws.KeepPreview = false;
  // Must come before FillTextArtFontLists, which draws from the same generator, so that its draws
  // belong to the fixed sequence.
  ws.random.seed(c.seed);
  ASSERT_TRUE(OpenPicture(ws, test::shippedDataFile("samples/Runeweave_E.jpg")).isOk());
  ws.TextFile = test::shippedDataFile("samples/Lexiweave_E.txt");
  if (c.engine == Engine::Word) {
    // Word art wants one word per line, at least 65 of them.
    std::string words;
    // Lengths run from 1 to 12 and letters from a to z, each starting over: i = 27 gives 1 + 3 = 4
    // letters, "bbbb".
    for (int i = 0; i < 80; ++i) {
      words += std::string(static_cast<std::size_t>(1 + i % 12), static_cast<char>('a' + i % 26));
      words += "\r\n";
    }
    ws.TextFile = (home.path() / "words.txt").string();
    // Binary mode keeps the \r\n as written. The temporary stream closes at the end of this
    // statement, so the file is complete before ReadText opens it.
    std::ofstream(ws.TextFile, std::ios::binary) << words;
  }
  ASSERT_TRUE(ReadText(ws, ws.TextFile).isOk());
  if (c.engine == Engine::TextArt) {
    ws.TextArtFonts = FillTextArtFontLists(
        ws.panel, ws.random,
        {"DejaVu Sans", "DejaVu Sans Mono", "Liberation Mono", "Liberation Sans"});
    // Set after the lists are filled, because filling picks a random start entry. The values are
    // indexes into the family list.
    ws.panel.setValue("MacroBox", 3);
    ws.panel.setValue("MicroBox", 2);
    ws.panel.setText("ASCIIText", "Rune");
  }
  // Applied after the values above, so a case can override them.
  for (const auto& [name, value] : c.settings) ws.panel.setValue(name, value);
  TextRenderer text;
  // Draw art writes what is drawn: the picture's traced outlines.
  if (c.engine == Engine::Draw) {
    ASSERT_TRUE(TraceOutlines(ws, text));
  }

  const EngineDef* def = findEngine(c.engine);
  ASSERT_NE(def, nullptr);
  RunContext silent;
  Result<EngineRun> run = def->start(ws, silent, text, EngineOutputs{});
  ASSERT_TRUE(run.isOk()) << run.message();
  // A declined run still comes back as an ok Result, so completion is checked separately before
  // the result is fingerprinted.
  ASSERT_TRUE(run->completed);
  const EngineResult& result = ws.result(c.engine);
  std::vector<std::string> rows = result.textLines;
  rows.insert(rows.end(), result.htmlLines.begin(), result.htmlLines.end());
  for (const std::u32string& row : result.rowTexts) rows.push_back(toUtf8(row));
  EXPECT_EQ(fingerprintOf(result.picture, result.placed, rows), c.expected);
}

// Where cbf29ce484222325 is expected, nothing was hashed: the spiral mosaics, WordArt and
// CrazyCharacters give no rows, and AsciiBlocks records no placed entries.
const GoldenCase kGoldenCases[] = {
    {"MosaicRows", Engine::TextMosaic, 11, {{"SizeBar", 10}}, {"f51d9adb19467b92", "2b79d6b7d6c3d6fb", "ba003a2a4bb1b4ec"}},
    {"MosaicChaoticKeepWords", Engine::TextMosaic, 12,
     {{"SizeBar", 12}, {"ChaoticBar", 40}, {"WordBox", 1}, {"HQBox", 0}}, {"4a707ad6e756bd8b", "75d7264ae589a3fc", "e45a1f891b249d43"}},
    {"MosaicSpiral", Engine::TextMosaic, 13, {{"SizeBar", 10}, {"CircBox", 1}}, {"fd4e2052246ba6a0", "a38427016cab51df", "cbf29ce484222325"}},
    // Enlarged and colour-corrected: the colour map is sampled from a resampled picture.
    {"MosaicEnlargedCorrected", Engine::TextMosaic, 14,
     {{"SizeBar", 20}, {"BrightnessBar", 20}, {"SaturationBar", -30}}, {"fbc659bcc13994b7", "4bc551d5f6c21897", "be91d8b7ad5d7f24"}},
    {"MosaicEnlargedBlend", Engine::TextMosaic, 15,
     {{"SizeBar", 15}, {"BlendBtn", 1}, {"ContrastBar", 25}}, {"1b99ba97c002bdb3", "a3f444dc7da527d3", "d63cf8865da2d3f4"}},
    {"MosaicReducedSpiral", Engine::TextMosaic, 16,
     {{"SizeBar", 7}, {"CircBox", 1}, {"EmbossBtn", 1}}, {"98d38515e50b4d68", "ab66497c983239df", "cbf29ce484222325"}},
    {"AsciiCharacters", Engine::Ascii, 21, {{"SizeBar2", 10}}, {"08e6b322b4e97c86", "f37b5d2cc3734e62", "3cf886d539ce7dd8"}},
    {"AsciiBlocks", Engine::Ascii, 22, {{"SizeBar2", 10}, {"BlokBox", 1}}, {"e313ef0698f50265", "cbf29ce484222325", "50487a0a4b462397"}},
    {"WordArt", Engine::Word, 31, {{"SizeBar3", 10}}, {"155908fa1187ab63", "c49d183e56b9826b", "cbf29ce484222325"}},
    {"CrazyCharacters", Engine::Crazy, 51,
     {{"SizeVariationBar", 60}, {"AngleVariationBar", 30}, {"CBShade", 1}, {"TransBar", 40}},
     {"0186c95033f3f0d5", "80617962cf980b96", "cbf29ce484222325"}},
    {"DrawTracedOutlines", Engine::Draw, 61, {{"FontSizeBar5", 12}, {"PenThickBar", 3}},
     {"532c36eb0806903d", "53ecfe46c4aa8eb2", "7e0fb10cea6d24e1"}},
    {"TextArt", Engine::TextArt, 41, {{"MacroSizeBar", 14}, {"MicroSizeBar", 6}}, {"f851958a4d3748cb", "12dfa11eed9d7f87", "7ef8792353ebd3b9"}},
};

// Googletest needs these names to be unique and free of spaces and punctuation, so a new case's
// name must be too.
INSTANTIATE_TEST_SUITE_P(Engines, GoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rw
