// The mosaic command's own options: the row text, web text, a density mask and a texture.
#include <optional>
#include <string>

#include "cli/engine_command.h"
#include "cli/output_files.h"
#include "platform/file_io.h"
#include "sources/density_mask.h"
#include "sources/textures.h"

namespace rw {

namespace {

// Keeps the option values between the calls. takeOption stores them, beforeRun turns them into
// workspace input and a loaded texture, and afterRun needs both the finished result and that
// texture, so the calls must come in this order on one object.
class MosaicExtras : public CommandExtras {
 public:
  const char* usage() const override {
    return "  --rows FILE        write the characters of every row as text\n"
           "  --url URL          use the words of a web page (http or https) as the text\n"
           "  --mask FILE        density mask picture (any picture format, stretched to the\n"
           "                     picture); sets MatchBox=3, the density-mask match engine\n"
           "  --texture NAME     lay the saved picture over a tiled texture: a picture file or\n"
           "                     a texture name such as t_paper, t_canvas, t_linen, t_stone,\n"
           "                     t_wood, t_parchment, t_marble; TextureSizeBar, TextureTransBar\n"
           "                     and BlackWhiteBox (--set) apply\n"
           "  colour correction: --set BrightnessBar=N, --set ContrastBar=N and\n"
           "                     --set SaturationBar=N before the run\n";
  }

  // Returns false and leaves i alone for an option that is not one of the four. On a match i ends
  // on the value, not behind it: with --mask m.png at positions 0 and 1, maskFile_ becomes m.png
  // and i becomes 1.
  Result<bool> takeOption(const std::vector<std::string>& rest, std::size_t& i) override {
    const std::string& a = rest[i];
    std::optional<std::string>* into = a == "--rows"      ? &rowsFile_
                                       : a == "--url"     ? &url_
                                       : a == "--texture" ? &textureName_
                                       : a == "--mask"    ? &maskFile_
                                                          : nullptr;
    if (into == nullptr) return false;
    if (i + 1 >= rest.size()) return Status::error("Option " + a + " needs a value.");
    *into = rest[++i];
    return true;
  }

  // Of the four options, --rows is the one that names an output; the others name input.
  bool writesFiles() const override { return rowsFile_.has_value(); }

  Status beforeRun(Workspace& ws, const CommonOptions& options, EngineOutputs& /*outputs*/,
                   OutputFiles& /*out*/, TextRenderer& /*text*/) override {
    // Refused before the page is used, since both options would supply the text.
    if (url_ && options.text) return Status::error("Give either --text or --url, not both.");
    if (url_) {
      if (Status s = useWebText(ws, *url_); !s) return s;
    }
    if (maskFile_) {
      // The mask steers only the density-mask match engine.
      ws.panel.setValue("MatchBox", 3);
      if (Status s = LoadNewMask(ws, *maskFile_); !s) return s;
    }
    // Loading now makes a bad texture name fail before the run; the bitmap waits in texture_ for
    // afterRun.
    if (textureName_) {
      Result<Bitmap32> loaded = loadTexture(ws, *textureName_);
      if (!loaded) return loaded.status();
      texture_ = std::move(*loaded);
    }
    if (rowsFile_ && ws.panel.checked("CircBox")) {
      return Status::error("Circular text has no rows to write; leave out --rows.");
    }
    return Status::ok();
  }

  // Works on the text mosaic result held in the workspace. The textured picture replaces
  // result.picture in place, so later readers of the result get it; the row texts are staged after
  // that and come from the run unchanged.
  Status afterRun(Workspace& ws, const EngineRun& /*run*/, OutputFiles& out) override {
    EngineResult& result = ws.result(Engine::TextMosaic);
    if (textureName_) {
      Result<Bitmap32> textured =
          ApplyTextureToResult(result.picture, texture_, ws.panel.value("TextureSizeBar"),
                               ws.panel.value("TextureTransBar"));
      if (!textured) return textured.status();
      result.picture = std::move(*textured);
    }
    if (rowsFile_) {
      const auto& rows = result.rowTexts;
      return out.text(*rowsFile_, joinCrLf(rows.data(), rows.size()));
    }
    return Status::ok();
  }

 private:
  std::optional<std::string> rowsFile_, url_, textureName_, maskFile_;
  Bitmap32 texture_;
};

}  // namespace

std::unique_ptr<CommandExtras> makeMosaicExtras() { return std::make_unique<MosaicExtras>(); }

}  // namespace rw
