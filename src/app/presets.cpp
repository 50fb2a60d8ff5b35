/*
 * Treats the shipped Projects folder as the list of presets. Applying one looks its name up in a
 * fresh folder listing, builds the path from it and hands the file to ReadProject, so a failed
 * lookup returns before the workspace is touched.
 */
#include "app/presets.h"

#include <algorithm>
#include <filesystem>

#include "app/project_file.h"

namespace fs = std::filesystem;

namespace rw {

std::vector<std::string> presetNames(const std::string& shippedDataFolder) {
  std::vector<std::string> names;
  // The error code keeps a missing or unreadable folder from throwing; the list then simply ends
  // early or stays empty.
  std::error_code ec;
  for (fs::directory_iterator it(shippedDataFolder + "/Projects", ec), end; !ec && it != end;
       it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.extension() == ".mpr" && file.stem() != "Default" && it->is_regular_file(ec)) {
      names.push_back(file.stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string presetList(const std::string& shippedDataFolder) {
  std::string list;
  for (const std::string& name : presetNames(shippedDataFolder)) {
    list += (list.empty() ? "" : ", ") + name;
  }
  return list.empty() ? "(none installed)" : list;
}

Result<std::string> presetPath(const std::string& shippedDataFolder, const std::string& name) {
  const std::vector<std::string> known = presetNames(shippedDataFolder);
  // Stems hold no separators, so a name such as "../x" matches nothing and never becomes a path.
  if (std::find(known.begin(), known.end(), name) != known.end()) {
    return shippedDataFolder + "/Projects/" + name + ".mpr";
  }
  return Status::error("No preset '" + name + "'; the presets are: " +
                       presetList(shippedDataFolder) + ".");
}

Status ApplyPreset(Workspace& ws, const std::string& name) {
  const Result<std::string> path = presetPath(ws.folders.ShippedDataFolder, name);
  if (!path) return path.status();
  return ReadProject(ws, *path);
}

}  // namespace rw
