/*
 * Runs the mosaic engine once from the command line and returns 0 on success, or the value of fail
 * on the first error. Shared options are parsed first, and what they leave over is matched against
 * the four options of this command. The workspace then carries the text, the mask and the panel
 * settings into the run. The texture is loaded before the run but laid over the mosaic after it.
 * Output files are staged once the run has succeeded and reach their targets in the final commit.
 */
#include "cli/commands.h"

#include <cstdio>

#include "cli/command_line.h"
#include "cli/output_files.h"
#include "cli/terminal_progress.h"
#include "engines/text_mosaic.h"
#include "platform/file_io.h"
#include "sources/density_mask.h"
#include "sources/textures.h"

namespace rw {

int runMosaicCommand(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  Result<CommonOptions> options = parseCommonOptions(args, rest);
  if (!options) return fail(options.message());
  std::optional<std::string> rowsFile;
  std::optional<std::string> url;
  std::optional<std::string> textureName;
  std::optional<std::string> maskFile;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    // Chooses the variable that receives the value; an option given twice keeps its last value.
    std::optional<std::string>* into = a == "--rows"      ? &rowsFile
                                       : a == "--url"     ? &url
                                       : a == "--texture" ? &textureName
                                       : a == "--mask"    ? &maskFile
                                                          : nullptr;
    if (into == nullptr) {
      return fail("Unknown option '" + a + "' for mosaic (see runeweave --help).");
    }
    // The next element is taken as the value whatever it looks like, so --rows --url stores --url
    // as the file name.
    if (i + 1 >= rest.size()) return fail("Option " + a + " needs a value.");
    *into = rest[++i];
  }
  if (url && options->text) return fail("Give either --text or --url, not both.");

  Workspace ws;
  if (Status s = prepareWorkspace(ws, *options); !s) return fail(s.message());
  if (url) {
    if (Status s = useWebText(ws, *url); !s) return fail(s.message());
  }
  if (maskFile) {
    // The mask steers only the density-mask match engine.
    ws.panel.setValue("MatchBox", 3);
    if (Status s = LoadNewMask(ws, *maskFile); !s) return fail(s.message());
  }
  Bitmap32 texture;
  if (textureName) {
    Result<Bitmap32> loaded = loadTexture(ws, *textureName);
    if (!loaded) return fail(loaded.message());
    texture = std::move(*loaded);
  }
  // Checked before the run, so the conflict costs no rendering.
  if (rowsFile && ws.panel.checked("CircBox")) {
    return fail("Circular text has no rows to write; leave out --rows.");
  }
  TextRenderer text;
  TerminalProgress progress;
  Result<TextMosaicResult> run = StartTextMosaic(ws, progress, text, MosaicOutputs{});
  if (!run) return fail(run.message());
  // Replaces the mosaic before staging, so the picture written below is the textured one.
  if (textureName) {
    Result<Bitmap32> textured =
        ApplyTextureToResult(run->mosaic, texture, ws.panel.value("TextureSizeBar"),
                             ws.panel.value("TextureTransBar"));
    if (!textured) return fail(textured.message());
    run->mosaic = std::move(*textured);
  }

  OutputFiles out;
  if (Status s = stageCommonOutputs(out, *options, ws, &run->mosaic); !s) return fail(s.message());
  if (rowsFile) {
    const auto& rows = run->outcome.RowTexts;
    if (Status s = out.text(*rowsFile, joinCrLf(rows.data(), rows.size())); !s) {
      return fail(s.message());
    }
  }
  if (Status s = out.commit(); !s) return fail(s.message());
  return 0;
}

}  // namespace rw
