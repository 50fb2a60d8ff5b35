#include "output/text_results.h"

#include <cerrno>
#include <cstdio>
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

ResultLinesFile::ResultLinesFile(const std::string& path)
    : file_(path), status_(file_.open()) {}

void ResultLinesFile::add(std::string_view line) {
  if (!status_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_.file()) != line.size() ||
      std::fwrite("\r\n", 1, 2, file_.file()) != 2)
    status_ = file_.fail("", errno ? errno : EIO);
}

Status ResultLinesFile::finish() {
  if (!status_) return status_;
  return file_.commit();
}

Status writeResultLines(const std::string& path, const std::vector<std::string>& lines) {
  ResultLinesFile file(path);
  for (const auto& line : lines) file.add(line);
  return file.finish();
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

Status SaveText(const Workspace& ws, Engine engine, const std::string& path) {
  return saveLines(ws, path, ws.result(engine).textLines);
}

Status SaveHTML(const Workspace& ws, Engine engine, const std::string& path) {
  return saveLines(ws, path, ws.result(engine).htmlLines);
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

void appendHtmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

std::string htmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendHtmlEscaped(out, text);
  return out;
}

}  // namespace rw
