// Text and HTML results: the HTML page frame around the engines' rows, writing the result
// files, and opening files and folders with the desktop's programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"
#include "platform/file_io.h"
#include "platform/result.h"

namespace rw {

// flag 1 appends the page head, flag 2 the page tail, anything else nothing. The table is
// `tableColumns` + 40 characters wide.
void PrepareHTMLPad(std::vector<std::string>& html, int flag, WinColor htmlTextColor,
                    WinColor backgroundColor, int tableColumns);

// One entry per line, CR LF after every line, UTF-8 without a byte-order mark; the file is
// replaced whole or not at all.
Status writeResultLines(const std::string& path, const std::vector<std::string>& lines);

// The same file written line by line as a run makes the lines; finish() replaces `path`
// with it. After a failure further lines are dropped, and finish() reports the failure.
class ResultLinesFile {
 public:
  explicit ResultLinesFile(const std::string& path);
  void add(std::string_view line);
  Status finish();

 private:
  AtomicFileWriter file_;
  Status status_;
};

// The fixed result files in the pictures folder.
std::string textResultPath(const Workspace& ws);  // TextPadResult.txt
std::string htmlResultPath(const Workspace& ws);  // HTMLResult.htm

// "Save text" and "Save HTML" of an engine's result once the user chose `path`: the folder
// check, then the write.
Status SaveText(const Workspace& ws, Engine engine, const std::string& path);
Status SaveHTML(const Workspace& ws, Engine engine, const std::string& path);

enum class FolderKind { Results, Picture, Text, Projects };
std::string folderFor(const Workspace& ws, FolderKind kind);
// Shows a folder in the desktop's file manager.
Status OpenWinFolders(const Workspace& ws, FolderKind kind);

// HTML-escapes &, < and > (the rows carry characters a browser would read as markup).
std::string htmlEscaped(std::string_view text);
void appendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace rw
