/*
 * Copies the shipped .jpg files into the user's texture and mask folders, one folder after the
 * other. Names already present are skipped, so a run after a failure goes on with the files still
 * lacking.
 */
#include "sources/shipped_data.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

Status installFolder(const fs::path& from, const std::string& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return Status::ok();  // nothing shipped
  if (Status s = createFolderWithParents(to); !s) return s;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".jpg") continue;
    const fs::path target = fs::path(to) / it->path().filename();
    std::error_code exists;
    // symlink_status: a dangling link of that name is the user's too.
    if (fs::symlink_status(target, exists).type() != fs::file_type::not_found) continue;
    // A file that cannot be opened must end in the error below, not as an empty picture in the
    // user's folder.
    std::ifstream in(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return Status::error("Cannot read '" + it->path().string() + "'.");
    if (Status s = writeFileAtomically(target.string(), bytes); !s) return s;
  }
  // The loop also stops when listing fails; ec tells that apart from the normal end.
  if (ec) return Status::error("Cannot read the folder '" + from.string() + "': " + ec.message());
  return Status::ok();
}

}  // namespace

Status InstallShippedData(const Workspace& ws) {
  const fs::path shipped = ws.folders.ShippedDataFolder;
  // A failure with the textures returns before the masks are tried.
  if (Status s = installFolder(shipped / "Textures", ws.folders.TexturesFolder); !s) return s;
  return installFolder(shipped / "Masks", ws.folders.MasksFolder);
}

}  // namespace rw
