#include <algorithm>
#include <future>
#include <optional>
#include <system_error>

#include "cli/engine_command.h"
#include "cli/output_files.h"
#include "engines/ascii_art.h"
#include "output/text_results.h"
#include "platform/helper_thread.h"
#include "sources/picture_source.h"

namespace rw {
namespace {

// Decoding for a text-only run: only the character grid matters, so a large JPEG is decoded
// at a fraction of its size, no smaller than the grid. The fraction is taken in the DCT
// domain, which averages every block, so the picture stays properly filtered.
struct TextOnlyDecode {
  AsciiSettings settings;
  AsciiCell cell;
  std::optional<std::pair<int, int>> pictureSize;

  ReducedDecode need(int width, int height) const {
    const auto [columns, rows] = asciiGrid(settings, cell, width, height);
    // Block mode samples two points per cell vertically.
    return {columns, (settings.Blocks ? 2 : 1) * rows};
  }

  static ReducedDecode hint(int width, int height, void* context) {
    auto* self = static_cast<TextOnlyDecode*>(context);
    self->pictureSize = {width, height};
    return self->need(width, height);
  }

  // Whether `decoded` (perhaps turned a quarter by the Exif orientation) covers the grid.
  bool covers(const Bitmap32& decoded) const {
    if (!pictureSize) return true;  // not a reduced decode
    const auto [width, height] = *pictureSize;
    const ReducedDecode n = need(width, height);
    const auto atLeast = [&decoded](int a, int b) {
      return std::min(decoded.width(), decoded.height()) >= std::min(a, b) &&
             std::max(decoded.width(), decoded.height()) >= std::max(a, b);
    };
    // A grid finer than the picture itself asks for more than any decode gives.
    return atLeast(n.minimumWidth, n.minimumHeight) || atLeast(width, height);
  }
};

// Looking the font up takes about as long as decoding a large JPEG, and the decode needs the
// grid that the font gives: both run at once, the decode sized from a cell guessed from the
// font size. In the rare case the real cell makes a finer grid, the picture is decoded again.
Status openForText(Workspace& ws, const std::string& path, TextRenderer& text,
                   TextOnlyDecode& decode) {
  decode.settings = AsciiSettings::fromPanel(ws.panel);
  decode.cell = asciiCellGuess(decode.settings);
  const AsciiSettings settings = decode.settings;
  const FontSpec artFont = ws.ArtFont;
  std::packaged_task<AsciiCell()> lookUp(
      [&text, settings, artFont] { return asciiCellFor(settings, artFont, text); });
  std::future<AsciiCell> cell = lookUp.get_future();
  HelperThread beside;
  try {
    beside = HelperThread([&lookUp] { lookUp(); });
  } catch (const std::system_error&) {
    lookUp();  // no second thread: look up first, decode once
  }
  Status opened = OpenPictureReduced(ws, path, &TextOnlyDecode::hint, &decode);
  decode.cell = cell.get();
  if (opened && !decode.covers(ws.SourceBitmap)) {
    opened = OpenPictureReduced(ws, path, &TextOnlyDecode::hint, &decode);
  }
  return opened;
}

class AsciiExtras : public CommandExtras {
 public:
  std::function<Status(Workspace&, const std::string&)> pictureOpener(TextRenderer& text) override {
    // The picture (and the placed list it fills) costs most of the run; skip it when only
    // text results are asked for.
    if (drawPicture_) return nullptr;
    return [this, &text](Workspace& ws, const std::string& path) {
      return openForText(ws, path, text, reduced_);
    };
  }

  Status beforeOptions(Workspace& /*ws*/, const CommonOptions& options) override {
    drawPicture_ = options.output.has_value() || options.placed.has_value() ||
                   options.writesVectorArt();
    return Status::ok();
  }

  Status beforeRun(Workspace& /*ws*/, const CommonOptions& /*options*/, EngineOutputs& outputs,
                   OutputFiles& out, TextRenderer& /*text*/) override {
    outputs.drawPicture = drawPicture_;
    outputs.fullPictureSize = reduced_.pictureSize;
    // The HTML page goes to its file row by row while the art is made.
    if (htmlFile_) {
      Result<std::string> staging = out.stageStream(*htmlFile_);
      if (!staging) return staging.status();
      htmlWriter_.emplace(*staging);
      outputs.htmlRows = [this](std::string_view line) { htmlWriter_->add(line); };
    }
    return Status::ok();
  }

  Status afterRun(Workspace& /*ws*/, const EngineRun& /*run*/, OutputFiles& out) override {
    return htmlWriter_ ? out.streamWritten(htmlWriter_->finish()) : Status::ok();
  }

  // --html is taken here so that the page can be streamed instead of kept.
  Result<bool> takeOption(const std::vector<std::string>& rest, std::size_t& i) override {
    if (rest[i] != "--html" || i + 1 >= rest.size()) return false;
    htmlFile_ = rest[++i];
    return true;
  }
  bool writesFiles() const override { return htmlFile_.has_value(); }

 private:
  bool drawPicture_ = true;
  TextOnlyDecode reduced_;
  std::optional<std::string> htmlFile_;
  std::optional<ResultLinesFile> htmlWriter_;
};

}  // namespace

std::unique_ptr<CommandExtras> makeAsciiExtras() { return std::make_unique<AsciiExtras>(); }

}  // namespace rw
