/*
 * Gives the draw command its lines, which come either from a stroke picture or from the outlines
 * of the source picture. takeOption only records the choice; beforeRun checks it, sets the pen,
 * prepares the canvas and puts the lines on it before the engine starts.
 */
#include <optional>
#include <string>

#include "cli/engine_command.h"
#include "engines/draw_canvas.h"
#include "platform/image_io.h"

namespace rw {
namespace {

// Compares the controls that findControl returns, not the strings.
bool setsControl(const CommonOptions& options, std::string_view name) {
  for (const auto& [control, value] : options.sets) {
    if (findControl(control) == findControl(name)) return true;
  }
  return false;
}

class DrawExtras : public CommandExtras {
 public:
  const char* usage() const override {
    return "  --strokes FILE     a picture of dark strokes on white as the drawn lines\n"
           "                     (stretched to the picture's size)\n"
           "  --edges            trace the picture's outlines as the drawn lines\n"
           "  (the grid is Courier New at --set FontSizeBar5=N; the pen is a quarter of\n"
           "  that wide unless --set PenThickBar=N; --set CutOffBar2=N is the sharpness,\n"
           "  --set SignEdit=... the characters to choose from)\n";
  }

  Result<bool> takeOption(const std::vector<std::string>& rest, std::size_t& i) override {
    if (rest[i] == "--edges") {
      edges_ = true;
      return true;
    }
    if (rest[i] != "--strokes") return false;
    if (i + 1 >= rest.size()) return Status::error("--strokes needs a picture file.");
    strokes_ = rest[++i];
    return true;
  }

  Status beforeRun(Workspace& ws, const CommonOptions& options, EngineOutputs& /*outputs*/,
                   OutputFiles& /*out*/, TextRenderer& text) override {
    // Checked here because takeOption sees one option at a time and cannot tell what follows.
    if (edges_ && strokes_) return Status::error("Give either --strokes or --edges, not both.");
    if (!edges_ && !strokes_) {
      return Status::error("Nothing drawn: give --strokes FILE or --edges.");
    }
    // The window sets the pen from the grid size when it starts; a project or preset keeps
    // its own.
    if (options.panelFiles.empty() && !setsControl(options, "PenThickBar")) {
      // A FontSizeBar5 of 30 gives a pen of 7; below 4 the division gives 0, which is raised to 1.
      ws.panel.setValue("PenThickBar", std::max(1, ws.panel.value("FontSizeBar5") / 4));
    }
    // Comes after the pen is set and before either source of lines is used; a refusal ends the
    // command before the stroke file is read.
    if (!ensureDrawCanvas(ws, text)) return Status::error("Open a picture first.");
    if (edges_) {
      TraceOutlines(ws, text);
      return Status::ok();
    }
    Result<Bitmap32> strokes = readImageFile(*strokes_);
    if (!strokes) return strokes.status();
    setDrawnLines(ws, *strokes);
    return Status::ok();
  }

 private:
  bool edges_ = false;
  std::optional<std::string> strokes_;
};

}  // namespace

std::unique_ptr<CommandExtras> makeDrawExtras() { return std::make_unique<DrawExtras>(); }

}  // namespace rw
