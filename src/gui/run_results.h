// What an engine's worker thread hands back to the main window when it ends.
#pragma once

#include <optional>

#include "engines/ascii_art.h"
#include "engines/text_mosaic.h"
#include "engines/word_art.h"
#include "gui/main_window.h"
#include "platform/result.h"

namespace rw {

struct MainWindow::MosaicRun {
  std::optional<Result<TextMosaicResult>> result;
};

struct MainWindow::AsciiRun {
  std::optional<Result<AsciiArtResult>> result;
  bool openText = false;
  bool openHtml = false;
};

struct MainWindow::WordRun {
  std::optional<Result<WordArtResult>> result;
};

}  // namespace rw
