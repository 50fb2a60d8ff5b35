// Text and HTML results: the HTML page frame around the engines' rows, writing the result
// files, and opening files and folders with the desktop's programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/workspace.h"
#include "engines/html_rows.h"
#include "platform/result_lines.h"
#include "platform/result.h"

namespace rw {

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

}  // namespace rw
