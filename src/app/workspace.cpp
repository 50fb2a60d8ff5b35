/*
 * Sets up the shared state: default fonts, folder paths, the temporary folder and the release of
 * the work rasters. CheckInstallation runs the start-up order, first resolving the paths, then
 * creating the data folder, then the temporary one, and stops at the first failure. The colour
 * getters read the panel at each call, so a changed swatch counts from the next call on.
 */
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
  // This also catches a file path without a folder part, whose parent path is empty.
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
  return prepareTempFolder();
}

Status Workspace::prepareTempFolder() {
  Result<std::string> root = privateTemporaryFolder(temporaryRoot(), runtimeFolder());
  if (!root) return root.status();
  // Replaces the name that resolveFolders only composed with the folder actually obtained. Both
  // fields change together because clearTempFolder compares them.
  folders.TempRoot = *root;
  folders.TempFolder = *root + "/Hollin/Temp";
  // Inside a folder only we may write to, nothing can be planted on the way down.
  return createFolderWithParents(folders.TempFolder);
}

void Workspace::resolveFolders() {
  folders.ProgramFolder = executableFolder();
  folders.DataFolder = xdgDataHome() + "/Hollin/Runeweave Pro";
  folders.PicturesFolder = xdgUserDir("PICTURES");
  folders.DocumentsFolder = xdgUserDir("DOCUMENTS");
  folders.TempRoot = privateTemporaryName(temporaryRoot());
  folders.TempFolder = folders.TempRoot + "/Hollin/Temp";
  // The paths below are built from DataFolder and ShippedDataFolder, so those have to be set
  // before them.
  folders.SourcesFolder = folders.DataFolder + "/Sources";
  folders.TexturesFolder = folders.DataFolder + "/Textures";
  folders.ProjectsFolder = folders.DataFolder + "/Projects";
  folders.MasksFolder = folders.DataFolder + "/Masks";
  folders.ShippedDataFolder = shippedDataFolder();
  folders.LanguagesFolder = folders.ShippedDataFolder + "/Languages";
  MaskFile = folders.MasksFolder + "/BallMask.jpg";
}

Status Workspace::clearTempFolder() {
  // Deletion goes ahead only if TempFolder is exactly the path built from TempRoot. Before the
  // folders are resolved TempRoot is empty, and the call is refused.
  if (folders.TempRoot.empty() || folders.TempFolder != folders.TempRoot + "/Hollin/Temp") {
    return Status::error("Refusing to clear '" + folders.TempFolder +
                         "': not the program's folder.");
  }
  return removeContentsBelow(folders.TempRoot, "Hollin/Temp");
}

// The contents of both rasters are given up here, so a picture still needed has to be taken out
// before. Angle and chaoticness return to 0, so values left by a movie effect do not carry over
// into the next run.
void Workspace::ReleaseMemory() {
  ResultBitmap.setSize(10, 10);
  ColorMapBitmap.setSize(10, 10);
  CharAngle = 0;
  Chaoticness = 0;
}

}  // namespace rw
