/*
 * Saves an engine's text or HTML lines and opens the folders the program works with. Both save
 * commands differ only in the lines they pick; saveLines does the rest. OpenWinFolders depends on
 * folderFor answering with an empty string when no folder is known.
 */
#include "output/text_results.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "output/picture_export.h"
#include "platform/desktop_open.h"
#include "platform/file_io.h"

namespace rw {

std::string textResultPath(const Workspace& ws) {
  return ws.folders.PicturesFolder + "/TextPadResult.txt";
}

std::string htmlResultPath(const Workspace& ws) {
  return ws.folders.PicturesFolder + "/HTMLResult.htm";
}

namespace {

Status saveLines(const Workspace& ws, const std::string& path,
                 const std::vector<std::string>& lines) {
  // The write goes to the resolved path, which may lie in a user library instead of the folder in
  // `path`.
  Result<std::string> target = ResolveSaveFolder(path, ws.LanguageText);
  if (!target) return target.status();
  return writeResultLines(*target, lines);
}

}  // namespace

Status SaveText(const Workspace& ws, Engine engine, const std::string& path) {
  return saveLines(ws, path, ws.result(engine).textLines);
}

Status SaveHTML(const Workspace& ws, Engine engine, const std::string& path) {
  return saveLines(ws, path, ws.result(engine).htmlLines);
}

std::string folderFor(const Workspace& ws, FolderKind kind) {
  switch (kind) {
    case FolderKind::Results: return ws.folders.PicturesFolder;
    // A file name that is empty or has no folder part gives an empty string here.
    case FolderKind::Picture: return std::filesystem::path(ws.PictureFile).parent_path().string();
    case FolderKind::Text: return std::filesystem::path(ws.TextFile).parent_path().string();
    case FolderKind::Projects: return ws.folders.ProjectsFolder;
  }
  return {};
}

Status OpenWinFolders(const Workspace& ws, FolderKind kind) {
  const std::string folder = folderFor(ws, kind);
  // Stops before the desktop is asked to open an empty path.
  if (folder.empty()) return Status::error("There is no such folder yet.");
  return openWithDesktop(folder);
}

}  // namespace rw
