#include "cli/output_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/project_file.h"
#include "engines/colors.h"
#include "platform/file_io.h"
#include "output/emf_export.h"
#include "output/pdf_export.h"
#include "output/picture_export.h"
#include "output/svg_export.h"
#include "output/text_results.h"
#include "platform/utf.h"

namespace rw {
namespace {

std::string csvQuoted(const std::u32string& text) {
  std::string out = "\"";
  for (char c : toUtf8(text)) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

OutputFiles::~OutputFiles() {
  for (const auto& s : staged_) {
    std::error_code ec;
    std::filesystem::remove(s.staging, ec);
  }
}

std::string OutputFiles::stage(const std::string& path) {
  const std::filesystem::path target(path);
  const std::filesystem::path folder = target.parent_path();
  std::string name = ".";
  name += target.filename().string();
  name += ".staged";
  const std::string staging = (folder / name).string();
  staged_.push_back({staging, path});
  return staging;
}

std::vector<std::string> OutputFiles::stage(const std::vector<std::string>& targets) {
  std::vector<std::string> staging;
  for (const std::string& target : targets) staging.push_back(stage(target));
  return staging;
}

// After a write of the last `count` staged files: on failure they are forgotten (the
// destructor removes what is left of them) and the message names the user's files.
Status OutputFiles::track(Status s, std::size_t count) {
  if (s) return s;
  // The user knows the file by its own name, not by the staging name.
  std::string message = s.message();
  for (std::size_t i = 0; i < count && !staged_.empty(); ++i) {
    const Staged failed = staged_.back();
    staged_.pop_back();
    std::error_code ec;
    std::filesystem::remove(failed.staging, ec);
    for (auto at = message.find(failed.staging); at != std::string::npos;
         at = message.find(failed.staging, at + failed.target.size())) {
      message.replace(at, failed.staging.size(), failed.target);
    }
  }
  return Status::error(message);
}

Status OutputFiles::pdf(const VectorArt& art, int divisions, int fontSizeBar,
                        const std::string& path) {
  const std::vector<std::string> files = tileFileNames(exportBase(path), ".pdf", divisions);
  return track(writePdfPieces(art, divisions, fontSizeBar, stage(files), std::time(nullptr)),
               files.size());
}

Status OutputFiles::metafile(const VectorArt& art, int divisions, int fontSizeBar,
                             const std::string& path) {
  const std::vector<std::string> files = tileFileNames(exportBase(path), ".emf", divisions);
  return track(writeMetafileTiles(art, divisions, fontSizeBar, stage(files)), files.size());
}

Status OutputFiles::svg(const VectorArt& art, int divisions, int fontSizeBar,
                        const std::string& path) {
  const std::vector<std::string> files = tileFileNames(exportBase(path), ".svg", divisions);
  return track(writeSvgTiles(art, divisions, fontSizeBar, stage(files)), files.size());
}

Status OutputFiles::commit() {
  for (auto it = staged_.begin(); it != staged_.end();) {
    std::error_code ec;
    std::filesystem::rename(it->staging, it->target, ec);
    if (ec) return Status::error("Cannot write '" + it->target + "': " + ec.message());
    it = staged_.erase(it);
  }
  return Status::ok();
}

Status OutputFiles::picture(const Bitmap32& bitmap, const std::string& path) {
  const std::optional<PictureFormat> format = formatFromExtension(path);
  if (!format) {
    return Status::error("Cannot tell the picture format of '" + path +
                         "': use .png, .jpg, .bmp, .tif or .tiff.");
  }
  return track(SavePicture(bitmap, stage(path), *format));
}

std::string placedListCsv(const PlacedList& placed) {
  std::string out = "X,Y,Color,Text,Size,Angle\n";
  char buffer[64];
  for (const TPlaced& p : placed.entries()) {
    std::snprintf(buffer, sizeof buffer, "%d,%d,%s,", p.X, p.Y, ColorToHex(p.Color).c_str());
    out += buffer;
    out += csvQuoted(p.Text);
    std::snprintf(buffer, sizeof buffer, ",%d,%d\n", p.Size, p.Angle);
    out += buffer;
  }
  return out;
}

Status OutputFiles::placedCsv(const PlacedList& placed, const std::string& path) {
  return text(path, placedListCsv(placed));
}

Status OutputFiles::text(const std::string& path, const std::string& bytes) {
  return track(writeFileAtomically(stage(path), bytes));
}

}  // namespace rw

namespace rw {

Status OutputFiles::project(const Workspace& ws, const std::string& path) {
  return track(WriteProject(ws, stage(path)));
}

Status OutputFiles::lines(const std::string& path, const std::vector<std::string>& lines) {
  return track(writeResultLines(stage(path), lines));
}

}  // namespace rw
