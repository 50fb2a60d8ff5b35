#include "output/text_results.h"

#include <filesystem>

#include "engines/colors.h"
#include "output/picture_export.h"
#include "platform/desktop_open.h"
#include "platform/file_io.h"

namespace rw {

void PrepareHTMLPad(std::vector<std::string>& html, int flag, WinColor htmlTextColor,
                    WinColor backgroundColor, int tableColumns) {
  if (flag == 1) {
    html.insert(html.end(), {
        "<html>",
        "<head>",
        "<title>HTML Result</title>",
        "<meta name=\"generator\" content=\"Runeweave Pro: ASCII-art result\" />",
        "<style type=\"text/css\">",
        "c1{color:#000;}",
        "</style>",
        "</head>",
        "<body style=\"font-family:Fixedsys;font-size:8pt;color:#" + ColorToHex(htmlTextColor) +
            ";background-color:#" + ColorToHex(backgroundColor) + "\">",
        "<table width=\"" + std::to_string(tableColumns + 40) + "\">",
        "<span class=\"c1\">",
        "<pre>",
    });
  } else if (flag == 2) {
    html.insert(html.end(), {"</pre>", "</span>", "</table>", "</body>", "</html>"});
  }
}

Status writeResultLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  bytes.reserve(size);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return writeFileAtomically(path, bytes);
}

std::string textResultPath(const Workspace& ws) {
  return ws.folders.PicturesFolder + "/TextPadResult.txt";
}

std::string htmlResultPath(const Workspace& ws) {
  return ws.folders.PicturesFolder + "/HTMLResult.htm";
}

namespace {

Status saveLines(const Workspace& ws, const std::string& path,
                 const std::vector<std::string>& lines) {
  Result<std::string> target = ResolveSaveFolder(path, ws.LanguageText);
  if (!target) return target.status();
  return writeResultLines(*target, lines);
}

}  // namespace

Status SaveText(const Workspace& ws, const std::string& path) {
  return saveLines(ws, path, ws.ResultTextLines);
}

Status SaveHTML(const Workspace& ws, const std::string& path) {
  return saveLines(ws, path, ws.ResultHtmlLines);
}

std::string folderFor(const Workspace& ws, FolderKind kind) {
  switch (kind) {
    case FolderKind::Results: return ws.folders.PicturesFolder;
    case FolderKind::Picture: return std::filesystem::path(ws.PictureFile).parent_path().string();
    case FolderKind::Text: return std::filesystem::path(ws.TextFile).parent_path().string();
    case FolderKind::Projects: return ws.folders.ProjectsFolder;
  }
  return {};
}

Status OpenWinFolders(const Workspace& ws, FolderKind kind) {
  const std::string folder = folderFor(ws, kind);
  if (folder.empty()) return Status::error("There is no such folder yet.");
  return openWithDesktop(folder);
}

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace rw
