// Workspace: the state every engine reads and writes — folders, current files, rasters,
// text, fonts, colours, the placed list and the run state. The GUI and the command line each
// own one; engines keep no copies of it.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "app/crazy_state.h"
#include "app/draw_state.h"
#include "app/language_texts.h"
#include "app/movie_state.h"
#include "app/panel.h"
#include "app/placed_list.h"
#include "app/random.h"
#include "platform/bitmap32.h"
#include "platform/font.h"
#include "platform/layered_canvas.h"
#include "platform/result.h"

namespace rw {

struct Folders {
  std::string ProgramFolder;  // with trailing slash
  std::string DataFolder;
  std::string PicturesFolder;
  std::string DocumentsFolder;
  std::string TempFolder;      // TempRoot + "/Hollin/Temp"
  std::string TempRoot;        // this user's private temporary folder
  std::string SourcesFolder;
  std::string TexturesFolder;
  std::string ProjectsFolder;
  std::string MasksFolder;
  std::string LanguagesFolder;
  std::string ShippedDataFolder;  // sample picture and text, textures, Default.mpr
};

// Which kind of art the Start button and the save commands refer to.
enum class Engine : int {
  TextMosaic = 1,
  Ascii = 2,
  Word = 3,
  TextArt = 4,
  Crazy = 5,
  Draw = 6,
  Movie = 7,
  DensityMask = 8,
};
inline constexpr int kEngineCount = 8;

// The last result of one engine: what its viewer shows and what saving, printing and the
// exports work on while it is the active engine.
struct EngineResult {
  Bitmap32 picture;
  PlacedList placed;
  std::vector<std::string> textLines;  // ResultTextLines of the character-based engines
  std::vector<std::string> htmlLines;  // ResultHtmlLines: the page's rows without head and tail
  std::vector<std::u32string> rowTexts;  // the text mosaic's rows
};

class Workspace {
 public:
  Workspace();

  // Fills the folders from the environment and creates DataFolder (with its parents) and
  // TempFolder. The other data folders are created when first written to.
  Status CheckInstallation();
  // Fills the folders without creating any (the command line writes only what it is asked).
  void resolveFolders();
  // Makes sure TempFolder exists inside a private folder of this user (see
  // privateTemporaryFolder), so no other user can plant files or links where the program
  // writes its temporary files.
  Status prepareTempFolder();
  // Deletes everything inside TempFolder, never following a link out of it; refuses when a
  // folder on the way from TempRoot is a link or TempFolder is not our own folder.
  Status clearTempFolder();

  // Background of every result raster (the BackShape swatch), as a Windows colour.
  WinColor BackgroundColor() const;
  WinColor HtmlTextColor() const;
  WinColor WorkspaceColor() const;
  WinColor ShadowColor() const;

  // Text bookkeeping after TextLines changed.
  int TextLastIndex() const { return static_cast<int>(TextLines.size()) - 1; }
  long long TextCharCount = 0;

  Folders folders;

  std::string PictureFile;
  std::string TextFile;
  std::string ProjectFile = "Default.mpr";
  std::string MaskFile;

  Bitmap32 SourceBitmap;
  Bitmap32 ResultBitmap;
  Bitmap32 ColorMapBitmap;
  Bitmap32 AlphaMaskBitmap;  // empty when the picture is fully opaque (a white mask)
  Bitmap32 DensityMaskBitmap;  // what the mosaic engine reads; empty reads as white
  // The picture reduced to twice its thumbnail size: the untouched base of the thumbnail and
  // the colour-correction preview.
  Bitmap32 PreviewView;
  // The thumbnail copy is made only where a window shows it; the command line turns it off.
  bool KeepPreview = true;

  // Density mask painting: the picture with the grey mask layer over it and one undo step
  // (built at the first change; empty means an untouched white mask), the tool and the pen.
  LayeredCanvas DensMask;
  int PaintTool = 0;  // 0 pencil, 1 eraser, 2 bucket
  bool PaintDragging = false;
  int PenX = 0;
  int PenY = 0;

  // The crazy characters' canvas and drawing state (PaintTool and the pen are shared).
  CrazyState crazy;
  // The draw art's canvas and grid.
  DrawState draw;

  MovieState movie;

  // Textures: file names found in TexturesFolder, the selected one (1-based) and its
  // preview picture (grey when BlackWhiteBox is ticked) with its zoom in percent.
  std::vector<std::string> TextureNames;
  int TextureIndex = 1;
  Bitmap32 TextureImage;
  int TextureZoom = 100;

  std::vector<std::u32string> TextLines;
  std::vector<int> LinesByLength;  // positions 1..TextLastIndex; element 0 unused
  bool TextEdited = false;
  // TextLines holds the words of the page in the URL field, fetched once for a whole
  // command: ReadText keeps them instead of fetching the page again.
  bool WebTextKept = false;
  bool TextEditorOpen = false;

  FontSpec ArtFont;   // Arial 24 pt bold at start
  FontSpec DrawFont;  // Courier New 11 pt bold

  // Font families offered by the text art's two font lists, in list order.
  std::vector<std::string> TextArtFonts;

  Panel panel;
  LanguageTexts LanguageText;
  // Var1..Var80 of the last project read or written; 63..80 are carried untouched.
  std::array<int, 81> ProjectValues{};
  PlacedList placed;  // what the running engine draws; its result keeps it afterwards
  RandomGenerator random;

  EngineResult& result(Engine e) { return results_[static_cast<std::size_t>(e) - 1]; }
  const EngineResult& result(Engine e) const { return results_[static_cast<std::size_t>(e) - 1]; }
  // The result that saving, printing and the exports refer to.
  EngineResult& activeResult() { return result(ActiveEngine); }
  const EngineResult& activeResult() const { return result(ActiveEngine); }

  // Run state.
  Engine ActiveEngine = Engine::TextMosaic;
  int ActivePanel = 0;
  std::atomic<bool> EngineBusy{false};
  bool ResultMade = false;
  bool InterfaceReady = false;

  // Engine parameters of the current run.
  int CharAngle = 0;  // tenths of a degree; animated only by movie effects
  int Chaoticness = 0;
  // Centre of the circular text as fractions of the result (Ctrl-click on the mosaic viewer).
  double CircleCenterX = 0.5;
  double CircleCenterY = 0.5;

  // Shrinks the two large work rasters once a mosaic run is over.
  void ReleaseMemory();

 private:
  std::array<EngineResult, kEngineCount> results_;
};

// Creates `path` and every missing parent.
Status createFolderWithParents(const std::string& path);

}  // namespace rw
