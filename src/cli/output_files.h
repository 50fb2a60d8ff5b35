// The files one command writes. Each is first written to a staging file beside its target;
// only when every file of the command is ready are they renamed into place, so a failed
// command leaves no new file and replaces no old one. Two outputs naming one file, devices,
// pipes and read-only files are refused before anything is written.
#pragma once

#include <string>
#include <vector>

#include "app/placed_list.h"
#include "app/workspace.h"
#include "output/vector_export.h"
#include "platform/bitmap32.h"
#include "platform/result.h"
#include "platform/staged_file.h"

namespace rw {

class OutputFiles {
 public:
  ~OutputFiles();

  Status picture(const Bitmap32& bitmap, const std::string& path);
  Status placedCsv(const PlacedList& placed, const std::string& path);
  Status project(const Workspace& ws, const std::string& path);
  Status text(const std::string& path, const std::string& bytes);
  // Result lines: CR LF after every line, UTF-8 without a byte-order mark.
  Status lines(const std::string& path, const std::vector<std::string>& lines);
  // The vector exports: one file, or the n x n files "_k" of a divided export, staged and
  // committed together with the others.
  Status pdf(const VectorArt& art, int divisions, int fontSizeBar, const std::string& path);
  Status metafile(const VectorArt& art, int divisions, int fontSizeBar, const std::string& path);
  Status svg(const VectorArt& art, int divisions, int fontSizeBar, const std::string& path);
  // A file that a run writes while it works: stage it before the run and write the staging
  // path returned; after the run, and before staging anything else, hand the outcome of the
  // writing to streamWritten.
  Result<std::string> stageStream(const std::string& path) { return stage(path); }
  Status streamWritten(Status written) { return track(std::move(written)); }
  // Moves every staged file into place.
  Status commit();

  // Staging paths for several targets that one writer fills together.
  Result<std::vector<std::string>> stage(const std::vector<std::string>& targets);

 private:
  Result<std::string> stage(const std::string& path);
  Status track(Status s, std::size_t count = 1);

  struct Staged {
    StagedFile file;
    std::string target;  // as the user named it
  };
  std::vector<Staged> staged_;
};

// The placed list as CSV: X,Y,Color,Text,Size,Angle with Color as RRGGBB.
std::string placedListCsv(const PlacedList& placed);

}  // namespace rw
