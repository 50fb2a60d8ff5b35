/*
 * Saves the rendered movie under the user's name by copying it to a staging file and committing
 * that, so the target is replaced only by a complete copy. Afterwards ws.movie.RenderedFile names
 * the saved file, which a second save then copies from.
 */
#include "movie/save_movie.h"

#include <filesystem>

#include "movie/reelweaver.h"
#include "output/picture_export.h"
#include "platform/staged_file.h"

namespace rw {

namespace fs = std::filesystem;

std::string movieSaveName(const std::string& chosen) {
  return chosen.ends_with(".avi") ? chosen : chosen + ".avi";
}

Result<std::string> SaveReelwovenMovie(Workspace& ws, const std::string& chosen) {
  const std::string rendered = ws.movie.RenderedFile;
  std::error_code ec;
  if (rendered.empty() || !fs::is_regular_file(rendered, ec)) {
    return Status::error("There is no rendered movie to save.");
  }
  Result<std::string> path = ResolveSaveFolder(movieSaveName(chosen), ws.LanguageText);
  if (!path) return path;
  // Saving a movie onto itself ends here; going on could delete the file just saved when it is
  // also the temporary movie. A target that does not exist yet compares as different.
  if (fs::equivalent(rendered, *path, ec)) return path;
  const auto keptAt = [&](const std::string& why) {
    return Status::error("Cannot save the movie as '" + *path + "': " + why +
                         " The rendered movie is still at '" + rendered + "'.");
  };
  Result<StagedFile> staged = createStagingFile(*path);
  if (!staged) return keptAt(staged.message());
  fs::copy_file(rendered, staged->staging, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    fs::remove(staged->staging, ec);
    return keptAt(ec.message() + ".");
  }
  // The staging file is removed when it cannot be committed, and the rendered movie has not been
  // touched yet.
  if (Status s = commitStagingFile(*staged); !s) {
    fs::remove(staged->staging, ec);
    return keptAt(s.message());
  }
  // Only the temporary movie goes: a second save copies the first saved file, which stays.
  if (rendered == reelTempFile(ws)) fs::remove(rendered, ec);
  ws.movie.RenderedFile = *path;
  return path;
}

}  // namespace rw
