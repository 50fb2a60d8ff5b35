/*
 * Keeps one row of data for each art engine and finds rows by engine, panel page or command word.
 * The searches return a pointer into the static array, so it stays valid while the program runs
 * and shows a start bound later. bindEngineStart is the one function here that changes a row;
 * engineForCommand depends on it, because it passes over rows that have no start. startGuarded
 * then runs a start function and turns exhausted memory into an error result.
 */
#include "engines/engine.h"

#include <array>
#include <new>

#include "engines/ascii_art.h"
#include "engines/crazy_characters.h"
#include "engines/draw_art.h"
#include "engines/text_art.h"
#include "engines/text_mosaic.h"
#include "engines/word_art.h"

namespace rw {

namespace {

// Language texts of the Start button captions and progress titles.
constexpr int kStartMosaic = 4, kStartDraw = 247, kStartAscii = 248, kStartCrazy = 249,
              kStartMovie = 252, kStartWord = 253;
// Text art and draw art have no title here; their rows carry 0 instead.
constexpr int kMosaicTitle = 200, kAsciiTitle = 199, kWordTitle = 232, kCrazyTitle = 231,
              kMovieTitle = 230;

// Rows of engines above this layer get their start bound at program start (bindEngineStart).
std::array kEngines = {
    EngineDef{Engine::TextMosaic, PanelPage::Mosaic, 0, "mosaic",
              "text mosaic: the text laid over the picture in rows, or along a spiral\n"
              "with --set CircBox=1",
              "SizeBar", "mosa32~.bmp", "Runewoven_text.txt", kStartMosaic, kMosaicTitle,
              false, true, false, Engine::TextMosaic, &StartTextMosaic},
    EngineDef{Engine::Ascii, PanelPage::Ascii, 1, "ascii",
              "ASCII art: the picture rebuilt from characters (or block glyphs with\n"
              "--set BlokBox=1), as a picture, plain text and coloured HTML",
              "SizeBar2", "asci32~.bmp", nullptr, kStartAscii, kAsciiTitle, true, true, false,
              Engine::Ascii, &StartASCIIArt},
    EngineDef{Engine::Word, PanelPage::Word, 2, "word",
              "word art: whole words (one per line of a text of at least 65 lines)\n"
              "written where the picture is dark",
              "SizeBar3", "word32~.bmp", nullptr, kStartWord, kWordTitle, false, true, false,
              Engine::Word, &StartWordArt, &WordArtDeclines},
    EngineDef{Engine::TextArt, PanelPage::Text, 3, "textart",
              "text art: the text of --set ASCIIText=... written in a large font made\n"
              "of small characters, as a picture, plain text and HTML",
              nullptr, "text32~.bmp", nullptr, 0, 0, true, false, true, Engine::DensityMask,
              &StartWordText},
    EngineDef{Engine::Crazy, PanelPage::Crazy, 4, "crazy",
              "crazy characters: random characters scattered over the picture on a\n"
              "jittered grid, sized, turned, coloured and shaded by the Crazy page's\n"
              "sliders; the picture shows the drawing at --set TransBar=N over the\n"
              "picture (0: the drawing alone)",
              nullptr, "crazyimg~.bmp", nullptr, kStartCrazy, kCrazyTitle, false, true, false,
              Engine::Crazy, &StartCrazyArt, nullptr, &takeTexturedDrawing, true},
    EngineDef{Engine::Draw, PanelPage::Draw, 5, "draw",
              "draw art: lines drawn over the picture (or its traced outlines) written\n"
              "as the characters whose shapes match them best, on a character grid",
              nullptr, "drawimg~.bmp", nullptr, kStartDraw, 0, true, true, false, Engine::Draw,
              &StartFindDrawLines, nullptr, &takeTexturedDrawArt},
    EngineDef{Engine::Movie, PanelPage::Video, 6, "movie",
              "movie mosaic: every frame of a movie (--input FILE), or a still picture\n"
              "repeated (--still FILE --set LastEdit=N), as a text mosaic or as ASCII art\n"
              "(--set VidRadio2=1), written as an AVI movie (or MP4 with -o FILE.mp4)",
              nullptr, nullptr, nullptr, kStartMovie, kMovieTitle, false, true, false,
              Engine::Movie, nullptr},
};

}  // namespace

// A view of the table itself, not a copy: a span taken before bindEngineStart also shows the start
// bound afterwards.
std::span<const EngineDef> engineTable() { return kEngines; }

// An engine without a row changes nothing and gives no sign of it. The write takes no lock, so it
// has to come before other threads read the table.
void bindEngineStart(Engine id, EngineStart start) {
  for (EngineDef& def : kEngines) {
    if (def.id == id) def.start = start;
  }
}

// Compares `id`, not `pageEngine`: Engine::DensityMask stands in the text art row as its page
// engine and still finds nothing.
const EngineDef* findEngine(Engine id) {
  for (const EngineDef& def : kEngines) {
    if (def.id == id) return &def;
  }
  return nullptr;
}

const EngineDef* engineForPage(PanelPage page) {
  for (const EngineDef& def : kEngines) {
    if (def.page == page) return &def;
  }
  return nullptr;
}

// The word must match exactly, case included. "movie" gives nullptr until its start is bound,
// while findEngine and engineForPage return that row all along, so their callers must check
// `start` themselves.
const EngineDef* engineForCommand(std::string_view command) {
  for (const EngineDef& def : kEngines) {
    if (def.start != nullptr && command == def.command) return &def;
  }
  return nullptr;
}

const char* sizeSliderOf(Engine active) {
  // Every engine without a size multiplier of its own shows the word art's estimate.
  const EngineDef* def = findEngine(active);
  // Two cases end in the fallback: no row at all, as for Engine::DensityMask, and a row whose
  // slider is nullptr, as for Engine::Crazy.
  return def != nullptr && def->sizeSlider != nullptr ? def->sizeSlider : "SizeBar3";
}

// `start` must not be nullptr; it is called without a test. Exceptions other than std::bad_alloc
// pass through to the caller. A body run by runExclusively has its own handler for exhausted
// memory, so this one catches what is thrown outside such a body.
Result<EngineRun> startGuarded(EngineStart start, Workspace& ws, RunContext& run,
                               TextRenderer& text, const EngineOutputs& outputs) {
  try {
    return start(ws, run, text, outputs);
  } catch (const std::bad_alloc&) {
    return Status::error(kOutOfMemoryMessage);
  }
}

// Empty for an engine without a `tempFile`, such as the movie, so callers have to test for that
// before opening the path. For the text mosaic it is TempFolder followed by "/mosa32~.bmp";
// whether the folder exists is not checked.
std::string tempResultPath(const Workspace& ws, const EngineDef& def) {
  return def.tempFile == nullptr ? std::string() : ws.folders.TempFolder + "/" + def.tempFile;
}

}  // namespace rw
