/*
 * Writes a command's outputs in two phases: each output method stages its target, lets a writer
 * fill the staging path, and passes the writer's status through track; commit then moves the files
 * to their targets. The shared state is staged_, in staging order, and track relies on the files
 * of the latest writer being at its end. Whatever is still in the list when the object dies is
 * discarded, so leaving early needs no cleanup by the caller.
 */
#include "cli/output_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "app/project_file.h"
#include "engines/colors.h"
#include "platform/file_io.h"
#include "platform/staged_file.h"
#include "output/emf_export.h"
#include "output/pdf_export.h"
#include "output/picture_export.h"
#include "output/svg_export.h"
#include "output/text_results.h"
#include "platform/utf.h"

namespace rw {
namespace {

// Wraps the text in quotes and doubles each quote inside, so a"b becomes "a""b". Working on UTF-8
// bytes is enough, because the quote's byte does not occur inside a multi-byte character.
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
  for (const auto& s : staged_) discardStagingFile(s.file);
}

Result<std::string> OutputFiles::stage(const std::string& path) {
  for (const Staged& s : staged_) {
    if (s.target == path) return Status::error("Two outputs name the same file '" + path + "'.");
  }
  Result<StagedFile> file = createStagingFile(path);
  if (!file) return file.status();
  staged_.push_back({*file, path});
  return file->staging;
}

// Stops at the first failure and leaves the earlier targets staged, so a caller that gets an error
// must give up rather than commit.
Result<std::vector<std::string>> OutputFiles::stage(const std::vector<std::string>& targets) {
  std::vector<std::string> staging;
  for (const std::string& target : targets) {
    Result<std::string> one = stage(target);
    if (!one) return one.status();
    staging.push_back(*one);
  }
  return staging;
}

// After a write of the last `count` staged files: on failure they are forgotten (the
// destructor removes what is left of them) and the message names the user's files.
Status OutputFiles::track(Status s, std::size_t count) {
  if (s) return s;
  // The user knows the file by its own name, not by the staging name.
  std::string message = s.message();
  for (std::size_t i = 0; i < count && !staged_.empty(); ++i) {
    // A copy, because pop_back destroys the entry and its names are still needed below.
    const Staged failed = staged_.back();
    staged_.pop_back();
    const std::string& staging = failed.file.staging;
    discardStagingFile(failed.file);
    // The search resumes behind the inserted name, so a target that contains the staging name is
    // not replaced again without end. A hit at 20 with a 7-character target resumes at 27.
    for (auto at = message.find(staging); at != std::string::npos;
         at = message.find(staging, at + failed.target.size())) {
      message.replace(at, staging.size(), failed.target);
    }
  }
  return Status::error(message);
}

Status OutputFiles::pdf(const VectorArt& art, int divisions, int fontSizeBar,
                        const std::string& path) {
  // A division of 2 gives four names; passing files.size() to track makes a failure in one piece
  // drop all four.
  const std::vector<std::string> files = tileFileNames(exportBase(path), ".pdf", divisions);
  Result<std::vector<std::string>> staging = stage(files);
  if (!staging) return staging.status();
  return track(writePdfPieces(art, divisions, fontSizeBar, *staging, std::time(nullptr)), files.size());
}

Status OutputFiles::metafile(const VectorArt& art, int divisions, int fontSizeBar,
                             const std::string& path) {
  const std::vector<std::string> files = tileFileNames(exportBase(path), ".emf", divisions);
  Result<std::vector<std::string>> staging = stage(files);
  if (!staging) return staging.status();
  return track(writeMetafileTiles(art, divisions, fontSizeBar, *staging), files.size());
}

Status OutputFiles::svg(const VectorArt& art, int divisions, int fontSizeBar,
                        const std::string& path) {
  const std::vector<std::string> files = tileFileNames(exportBase(path), ".svg", divisions);
  Result<std::vector<std::string>> staging = stage(files);
  if (!staging) return staging.status();
  return track(writeSvgTiles(art, divisions, fontSizeBar, *staging), files.size());
}

// An entry leaves the list once it is in place, and erase returns the next one. On a failure that
// entry and those behind it stay for the destructor.
Status OutputFiles::commit() {
  for (auto it = staged_.begin(); it != staged_.end();) {
    if (Status s = commitStagingFile(it->file); !s) return s;
    it = staged_.erase(it);
  }
  return Status::ok();
}

// The format is read from the user's path and passed on explicitly, since the writer gets just the
// staging path.
Status OutputFiles::picture(const Bitmap32& bitmap, const std::string& path) {
  const std::optional<PictureFormat> format = formatFromExtension(path);
  if (!format) {
    return Status::error("Cannot tell the picture format of '" + path +
                         "': use .png, .jpg, .bmp, .tif or .tiff.");
  }
  Result<std::string> staging = stage(path);
  if (!staging) return staging.status();
  return track(SavePicture(bitmap, *staging, *format));
}

std::string placedListCsv(const PlacedList& placed) {
  std::string out = "X,Y,Color,Text,Size,Angle\n";
  char buffer[64];
  for (const TPlaced& p : placed.entries()) {
    // Two numbers of at most 11 characters, a six-digit colour, three commas and the ending zero
    // need 32 of the 64 bytes. The text has no fixed length and so bypasses the buffer.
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
  Result<std::string> staging = stage(path);
  if (!staging) return staging.status();
  return track(writeFileAtomically(*staging, bytes));
}

}  // namespace rw

namespace rw {

Status OutputFiles::project(const Workspace& ws, const std::string& path) {
  Result<std::string> staging = stage(path);
  if (!staging) return staging.status();
  return track(WriteProject(ws, *staging));
}

Status OutputFiles::lines(const std::string& path, const std::vector<std::string>& lines) {
  Result<std::string> staging = stage(path);
  if (!staging) return staging.status();
  return track(writeResultLines(*staging, lines));
}

}  // namespace rw
