/*
 * Turns a command's arguments into a filled workspace, and after the run hands the shared results
 * to OutputFiles. parseCommonOptions keeps the options it knows and passes the rest on, where
 * TextResultOptions::take may claim --txt and --html. prepareWorkspace then loads panel, picture
 * and text, so it has to come before the engine starts, while the stage functions read what the
 * engine left in the workspace. Staging is not the last step: the caller still has to commit the
 * OutputFiles. Failures travel back as Status or Result, and the first one ends the work.
 */
#include "cli/command_line.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "app/presets.h"
#include "app/project_file.h"
#include "cli/output_files.h"

#include "engines/tone_map.h"
#include "output/vector_export.h"
#include "platform/image_io.h"
#include "sources/picture_source.h"
#include "sources/sample_text.h"
#include "sources/shipped_data.h"
#include "sources/text_source.h"
#include "sources/web_text.h"

namespace rw {

namespace {

void warnIfPlacedListFull(const PlacedList& placed) {
  if (placed.droppedCount() > 0) {
    std::fprintf(stderr,
                 "runeweave: warning: the placed list is full; the last %zu characters are "
                 "not in it.\n",
                 placed.droppedCount());
  }
}

}  // namespace

// Reads the placed list through ws.activeResult(), so the run must have finished and its result be
// the active one. A failure returns at once and leaves the later outputs unstaged.
Status stageCommonOutputs(OutputFiles& out, const CommonOptions& options, const Workspace& ws,
                          const Bitmap32* picture) {
  // Without a picture, -o is passed over with no error.
  if (options.output && picture != nullptr) {
    if (Status s = out.picture(*picture, *options.output); !s) return s;
  }
  if (options.placed) {
    if (Status s = out.placedCsv(ws.activeResult().placed, *options.placed); !s) return s;
    warnIfPlacedListFull(ws.activeResult().placed);
  }
  if (options.saveProject) {
    if (Status s = out.project(ws, *options.saveProject); !s) return s;
  }
  if (options.writesVectorArt()) {
    // One VectorArt serves all three formats; with no picture its size is given as 0 x 0.
    const VectorArt art = vectorArt(ws, picture != nullptr ? picture->width() : 0,
                                    picture != nullptr ? picture->height() : 0);
    const int divisions = ws.panel.value("DivBar");
    const int fontSizeBar = ws.panel.value("FontSizeBar");
    if (options.pdf) {
      if (Status s = out.pdf(art, divisions, fontSizeBar, *options.pdf); !s) return s;
    }
    if (options.emf) {
      if (Status s = out.metafile(art, divisions, fontSizeBar, *options.emf); !s) return s;
    }
    if (options.svg) {
      if (Status s = out.svg(art, divisions, fontSizeBar, *options.svg); !s) return s;
    }
    // The --placed branch has already warned, so this keeps a run with both --placed and --pdf
    // from warning twice.
    if (!options.placed) warnIfPlacedListFull(ws.activeResult().placed);
  }
  return Status::ok();
}

// With rest = {"--txt", "a.txt"} and i = 0, i ends at 1, on the value; the caller's own ++i then
// reaches the next option.
Result<bool> TextResultOptions::take(const std::vector<std::string>& rest, std::size_t& i) {
  std::optional<std::string>* into = rest[i] == "--txt" ? &txt : rest[i] == "--html" ? &html : nullptr;
  if (into == nullptr) return false;
  if (i + 1 >= rest.size()) return Status::error("Option " + rest[i] + " needs a value.");
  *into = rest[++i];
  return true;
}

Status TextResultOptions::stage(OutputFiles& out, const EngineResult& result) const {
  if (txt) {
    if (Status s = out.lines(*txt, result.textLines); !s) return s;
  }
  if (html) {
    if (Status s = out.lines(*html, result.htmlLines); !s) return s;
  }
  return Status::ok();
}

std::string samplePicturePath(const Workspace& ws) {
  return ws.folders.ShippedDataFolder + "/samples/Runeweave_E.jpg";
}

// Unknown words go to `rest` one by one in their order, so an unknown option's value lands right
// behind it. A repeated option replaces its earlier value, except --set, --project and --preset,
// which add up.
Result<CommonOptions> parseCommonOptions(const std::vector<std::string>& args,
                                         std::vector<std::string>& rest) {
  CommonOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Leaves i on the value and the loop's ++i steps past it. The value is taken whatever it looks
    // like: "--text --seed" makes "--seed" the text file. `a` was bound before i moved, so
    // messages still name the option.
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto needs = [&](std::optional<std::string>& into) -> Status {
      into = next();
      if (!into) return Status::error("Option " + a + " needs a value.");
      return Status::ok();
    };
    Status s = Status::ok();
    if (a == "--picture") {
      s = needs(o.picture);
    } else if (a == "--text") {
      s = needs(o.text);
    } else if (a == "-o" || a == "--output") {
      s = needs(o.output);
    } else if (a == "--placed") {
      s = needs(o.placed);
    } else if (a == "--project" || a == "--preset") {
      std::optional<std::string> name;
      s = needs(name);
      // When the value is missing, `name` is empty and nothing is added; the error in `s` leaves
      // at the end of the loop body.
      if (name) o.panelFiles.push_back({a == "--preset", *name});
    } else if (a == "--save-project") {
      s = needs(o.saveProject);
    } else if (a == "--pdf") {
      s = needs(o.pdf);
    } else if (a == "--emf") {
      s = needs(o.emf);
    } else if (a == "--svg") {
      s = needs(o.svg);
    } else if (a == "--set") {
      auto v = next();
      if (!v) return Status::error("Option --set needs NAME=VALUE.");
      // Splits at the first '=': "SignEdit=a=b" sets SignEdit to "a=b", "SignEdit=" sets it to
      // nothing, and "=5" is refused for having no name.
      const auto eq = v->find('=');
      if (eq == std::string::npos || eq == 0) {
        return Status::error("Option --set needs NAME=VALUE, not '" + *v + "'.");
      }
      o.sets.emplace_back(v->substr(0, eq), v->substr(eq + 1));
    } else if (a == "--seed") {
      auto v = next();
      std::uint64_t seed = 0;
      // The error code catches an empty value, a sign and a number beyond 64 bits; the end pointer
      // catches trailing characters, as in "12x", where parsing stops at the x with no error.
      if (!v || std::from_chars(v->data(), v->data() + v->size(), seed).ec != std::errc() ||
          std::from_chars(v->data(), v->data() + v->size(), seed).ptr != v->data() + v->size()) {
        return Status::error("Option --seed needs a whole number.");
      }
      o.seed = seed;
    } else {
      rest.push_back(a);
    }
    if (!s) return s;
  }
  return o;
}

// The order matters: folders first, because the sample picture's path is built from them, then
// projects and presets, and then --set, so that a --set value wins over theirs.
Status prepareWorkspace(Workspace& ws, const CommonOptions& options) {
  ws.resolveFolders();
  ws.KeepPreview = false;
  for (const CommonOptions::PanelFile& file : options.panelFiles) {
    if (file.preset) {
      if (Status s = ApplyPreset(ws, file.name); !s) return s;
      continue;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file.name, ec)) {
      return Status::error("Cannot read the project '" + file.name + "'.");
    }
    if (Status s = ReadProject(ws, file.name); !s) return s;
  }
  for (const auto& [name, value] : options.sets) {
    std::string warning;
    if (Status s = ws.panel.assign(name, value, &warning); !s) return s;
    if (!warning.empty()) std::fprintf(stderr, "runeweave: warning: %s\n", warning.c_str());
  }
  if (options.seed) ws.random.seed(*options.seed);

  const std::string picture = options.picture.value_or(samplePicturePath(ws));
  std::string pictureWarning;
  if (Status s = OpenPicture(ws, picture, &pictureWarning); !s) return s;
  if (!pictureWarning.empty()) std::fprintf(stderr, "runeweave: warning: %s\n", pictureWarning.c_str());

  ws.TextFile = options.text.value_or(sampleTextFile(ws));
  // A command fetches the page once, and one it cannot read is its failure, not a quiet
  // fall-back to the file's text.
  if (ws.panel.checked("URLBox")) return useWebText(ws, ws.panel.text("URL"));
  return ReadText(ws, ws.TextFile);
}

Status useWebText(Workspace& ws, const std::string& address) {
  // ReadURL is given only the workspace, so the address has to be in the panel first.
  ws.panel.setText("URL", address);
  Result<bool> read = ReadURL(ws);
  if (!read) return read.status();
  if (!*read || ws.TextLines.empty()) {
    return Status::error("The web page '" + address + "' holds no words to write.");
  }
  // The run re-reads its text: keep the page's words instead of the file, and do not fetch
  // the page a second time.
  ws.TextEdited = true;
  ws.WebTextKept = true;
  updateTextCounts(ws);
  return Status::ok();
}

// An existing file wins over a texture name, and a name holding a '/' is tried only as a path.
Result<Bitmap32> loadTexture(Workspace& ws, const std::string& nameOrPath) {
  std::error_code ec;
  std::string path;
  if (std::filesystem::is_regular_file(nameOrPath, ec)) {
    path = nameOrPath;
  } else if (nameOrPath.find('/') == std::string::npos && !nameOrPath.empty()) {
    // A read-only home only means the shipped folder is used directly.
    (void)InstallShippedData(ws);
    // "t_paper" becomes "t_paper.jpg", but "t_paper.png" becomes "t_paper.png.jpg": only a
    // lower-case .jpg ending is recognised.
    const std::string file =
        nameOrPath.ends_with(".jpg") ? nameOrPath : nameOrPath + ".jpg";
    for (const std::string& folder :
         {ws.folders.TexturesFolder, ws.folders.ShippedDataFolder + "/Textures"}) {
      if (std::filesystem::is_regular_file(folder + "/" + file, ec)) {
        path = folder + "/" + file;
        break;
      }
    }
  }
  if (path.empty()) {
    return Status::error("No texture '" + nameOrPath + "': give a picture file or the name of "
                         "a texture such as t_paper.");
  }
  Result<Bitmap32> texture = readImageFile(path);
  if (!texture) return texture;
  if (ws.panel.checked("BlackWhiteBox")) ConvertToGray(*texture);
  return texture;
}

}  // namespace rw
