#include <optional>

#include "cli/engine_command.h"
#include "cli/output_files.h"
#include "output/text_results.h"

namespace rw {
namespace {

class AsciiExtras : public CommandExtras {
 public:
  // Drawing the picture (and the placed list it fills) costs most of the run: it is skipped
  // when only text results are asked for, which are the same either way.
  Status beforeOptions(Workspace& /*ws*/, const CommonOptions& options) override {
    drawPicture_ = options.output.has_value() || options.placed.has_value() ||
                   options.writesVectorArt();
    return Status::ok();
  }

  Status beforeRun(Workspace& /*ws*/, const CommonOptions& /*options*/, EngineOutputs& outputs,
                   OutputFiles& out, TextRenderer& /*text*/) override {
    outputs.drawPicture = drawPicture_;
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
  std::optional<std::string> htmlFile_;
  std::optional<ResultLinesFile> htmlWriter_;
};

}  // namespace

std::unique_ptr<CommandExtras> makeAsciiExtras() { return std::make_unique<AsciiExtras>(); }

}  // namespace rw
