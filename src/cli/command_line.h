// Options every engine command shares, and the workspace they set up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

struct CommonOptions {
  std::optional<std::string> picture;
  std::optional<std::string> text;
  std::vector<std::pair<std::string, std::string>> sets;  // --set NAME=VALUE, in order
  std::optional<std::uint64_t> seed;
  std::optional<std::string> output;  // -o
  std::optional<std::string> placed;  // --placed
  // --project FILE and --preset NAME, applied in the order given, before every --set.
  struct PanelFile {
    bool preset = false;
    std::string name;
  };
  std::vector<PanelFile> panelFiles;
  std::optional<std::string> saveProject;  // --save-project: the panel after the options
  // Vector exports of the placed characters, cut into DivBar x DivBar files when DivBar > 1.
  std::optional<std::string> pdf;  // --pdf
  std::optional<std::string> emf;  // --emf
  std::optional<std::string> svg;  // --svg

  bool writesVectorArt() const { return pdf || emf || svg; }
};

// Reads argv from `first`; options it does not know go to `rest` for the command.
Result<CommonOptions> parseCommonOptions(const std::vector<std::string>& args,
                                         std::vector<std::string>& rest);

// Folders, panel values, seed, picture and text, as the options say; without --picture or
// --text the built-in samples are used. With URLBox checked the page in the URL field is the
// text, fetched once; a page that cannot be read is an error.
Status prepareWorkspace(Workspace& ws, const CommonOptions& options);

class OutputFiles;
// Stages the outputs every command shares: -o (when `picture` is given), --placed,
// --save-project and the vector exports --pdf, --emf and --svg (for a result the size of
// `picture`).
Status stageCommonOutputs(OutputFiles& out, const CommonOptions& options, const Workspace& ws,
                          const Bitmap32* picture);

// --url: the words of a web page become the text (kept for the run as an edited text).
// A page that cannot be read, or holds no words, is an error.
Status useWebText(Workspace& ws, const std::string& address);

// --texture: a texture file, or the name of an installed or shipped texture ("t_paper",
// "t_paper.jpg"), grey when BlackWhiteBox is set. Installs the shipped textures first.
Result<Bitmap32> loadTexture(Workspace& ws, const std::string& nameOrPath);

// --txt and --html of the commands that give text results.
struct TextResultOptions {
  std::optional<std::string> txt;
  std::optional<std::string> html;

  // Takes "--txt FILE" or "--html FILE" at rest[i] (moving i past its value); false when
  // rest[i] is neither, an error when its value is missing.
  Result<bool> take(const std::vector<std::string>& rest, std::size_t& i);
  Status stage(OutputFiles& out, const EngineResult& result) const;
};

// Where the shipped sample picture is.
std::string samplePicturePath(const Workspace& ws);

}  // namespace rw
