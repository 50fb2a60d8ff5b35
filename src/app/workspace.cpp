#include "app/workspace.h"

#include <filesystem>
#include <system_error>

#include "platform/system_folders.h"

namespace fs = std::filesystem;

namespace rw {

Workspace::Workspace() {
  ArtFont.face = "Arial";
  ArtFont.size = 24;
  ArtFont.bold = true;
  DrawFont.face = "Courier New";
  DrawFont.size = 11;
  DrawFont.bold = true;
}

WinColor Workspace::BackgroundColor() const {
  return static_cast<WinColor>(panel.value("BackShape"));
}
WinColor Workspace::HtmlTextColor() const { return static_cast<WinColor>(panel.value("HTMLShape")); }
WinColor Workspace::WorkspaceColor() const {
  return static_cast<WinColor>(panel.value("WorkShape"));
}
WinColor Workspace::ShadowColor() const { return static_cast<WinColor>(panel.value("ShadShape")); }

Status createFolderWithParents(const std::string& path) {
  if (path.empty()) return Status::error("No folder name given.");
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Status::ok();
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path)) {
    return Status::error("Cannot create the folder '" + path + "': " + ec.message());
  }
  return Status::ok();
}

Status Workspace::CheckInstallation() {
  resolveFolders();
  if (Status s = createFolderWithParents(folders.DataFolder); !s) return s;
  return createFolderWithParents(folders.TempFolder);
}

void Workspace::resolveFolders() {
  folders.ProgramFolder = executableFolder();
  folders.DataFolder = xdgDataHome() + "/Hollin/Runeweave Pro";
  folders.PicturesFolder = xdgUserDir("PICTURES");
  folders.DocumentsFolder = xdgUserDir("DOCUMENTS");
  folders.TempFolder = temporaryRoot() + "/Hollin/Temp";
  folders.SourcesFolder = folders.DataFolder + "/Sources";
  folders.TexturesFolder = folders.DataFolder + "/Textures";
  folders.ProjectsFolder = folders.DataFolder + "/Projects";
  folders.MasksFolder = folders.DataFolder + "/Masks";
  folders.ShippedDataFolder = shippedDataFolder();
  folders.LanguagesFolder = folders.ShippedDataFolder + "/Languages";
  MaskFile = folders.MasksFolder + "/BallMask.jpg";
}

Status Workspace::clearTempFolder() {
  const fs::path temp = folders.TempFolder;
  std::error_code ec;
  if (temp.empty() || temp.filename() != "Temp" || temp.parent_path().filename() != "Hollin") {
    return Status::error("Refusing to clear '" + temp.string() + "': not the program's folder.");
  }
  if (fs::is_symlink(temp, ec)) {
    return Status::error("Refusing to clear '" + temp.string() + "': it is a link.");
  }
  if (!fs::is_directory(temp, ec)) return Status::ok();
  std::string failures;
  for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code removeError;
    // remove_all removes a link itself, never what it points to.
    fs::remove_all(it->path(), removeError);
    if (removeError) failures = it->path().string() + ": " + removeError.message();
  }
  if (ec) return Status::error("Cannot read '" + temp.string() + "': " + ec.message());
  if (!failures.empty()) return Status::error("Cannot delete " + failures);
  return Status::ok();
}

void Workspace::ReleaseMemory() {
  ResultBitmap.setSize(10, 10);
  ColorMapBitmap.setSize(10, 10);
  CharAngle = 0;
  Chaoticness = 0;
}

}  // namespace rw
