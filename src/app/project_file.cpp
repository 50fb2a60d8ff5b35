/*
 * Moves the panel's values and the art font between the workspace and INI project files. Controls
 * are matched to "Var" keys by their projectVar number, and ws.ProjectValues carries the entries
 * that no control owns from a read to the next write. The save flow checks the name, asks before
 * overwriting and then writes, while the remaining functions list the projects folder and look
 * after its Default.mpr.
 */
#include "app/project_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/readouts.h"
#include "app/utilities.h"
#include "platform/ini_file.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

constexpr const char* kProjectSection = "Project";
constexpr const char* kFontSection = "Font";

std::string varKey(int n) { return std::string("Var").append(std::to_string(n)); }

// The panel's value of a project entry in the file's encoding.
int encodedValue(const ControlDef& c, const Panel& panel) {
  const int v = panel.value(c.name);
  // Colours are stored as codes; applyValue turns them back with CodeToColor, so the two must stay
  // a pair.
  if (c.kind == ControlKind::Colour) return static_cast<int>(ColorToCode(static_cast<WinColor>(v)));
  return v;
}

// Takes the entry both as text and as number, because a colour is decoded from the text and every
// other kind uses the number.
void applyValue(const ControlDef& c, Panel& panel, const std::string& text, int number) {
  if (c.kind == ControlKind::Colour) {
    panel.setValue(c.name, static_cast<int>(CodeToColor(text)));
    return;
  }
  if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::SpeedButton ||
      c.kind == ControlKind::RadioButton) {
    panel.setValue(c.name, number == 1 ? 1 : 0);  // only exactly 1 means checked
    return;
  }
  panel.setValue(c.name, number);
}

}  // namespace

std::string artFontLabel(const FontSpec& font) { return FontLabelText(font.face, font.size); }

Status WriteProject(const Workspace& ws, const std::string& path) {
  IniFile ini;
  // An existing file keeps what else it holds; a damaged one is simply rewritten.
  (void)ini.load(path);
  // Starting from the values last read sends entries without a control back unchanged. Index 0 is
  // unused, so a key's number is its index.
  std::array<int, 81> values = ws.ProjectValues;
  for (const ControlDef& c : panelControls()) {
    if (c.projectVar >= 1 && c.projectVar <= 62) values[c.projectVar] = encodedValue(c, ws.panel);
  }
  ini.writeString(kFontSection, "Name", ws.ArtFont.face);
  ini.writeString(kFontSection, "Bold", ws.ArtFont.bold ? "1" : "0");
  ini.writeString(kFontSection, "Italic", ws.ArtFont.italic ? "1" : "0");
  ini.writeString(kFontSection, "Underline", ws.ArtFont.underline ? "1" : "0");
  for (int n = 1; n <= 80; ++n) ini.writeInteger(kProjectSection, varKey(n), values[n]);
  return ini.save(path);
}

Status ReadProject(Workspace& ws, const std::string& path) {
  IniFile ini;
  if (Status s = ini.load(path); !s) return s;
  // Indexing by key number lets the loop below apply controls in key order, whatever the order of
  // panelControls().
  std::vector<const ControlDef*> byVar(81, nullptr);
  for (const ControlDef& c : panelControls()) {
    if (c.projectVar >= 1 && c.projectVar <= 62) byVar[c.projectVar] = &c;
  }
  // The flag is down while controls are set, then gets its earlier value back, so a caller that
  // had it false does not find it true.
  const bool wasReady = ws.InterfaceReady;
  ws.InterfaceReady = false;
  for (int n = 1; n <= 80; ++n) {
    const std::optional<std::string> text = ini.value(kProjectSection, varKey(n));
    if (!text) continue;  // a missing key keeps the control's value
    const int number = ini.readInteger(kProjectSection, varKey(n), 0);
    ws.ProjectValues[n] = number;
    if (byVar[n] != nullptr) applyValue(*byVar[n], ws.panel, *text, number);
  }
  ws.InterfaceReady = wasReady;
  // Unlike the panel's controls, font keys that are missing do not keep the current setting: the
  // face becomes Arial and the styles go off.
  ws.ArtFont.face = ini.readString(kFontSection, "Name", "Arial");
  if (ws.ArtFont.face.empty()) ws.ArtFont.face = "Arial";
  ws.ArtFont.bold = ini.readBool(kFontSection, "Bold", false);
  ws.ArtFont.italic = ini.readBool(kFontSection, "Italic", false);
  ws.ArtFont.underline = ini.readBool(kFontSection, "Underline", false);
  return Status::ok();
}

Result<std::string> projectPathFor(const Workspace& ws, const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos || name.find('\0') != std::string::npos) {
    return Status::error("\"" + name +
                         "\" cannot be a project name: use a name without \"/\" or \"\\\".");
  }
  return ws.folders.ProjectsFolder + "/" + name + ".mpr";
}

// Each refused name or declined overwrite goes round the loop to askName again; only a cancel, a
// failed write or a finished save leaves it. askName and confirmOverwrite must be set, while
// refused may be empty.
Result<std::optional<std::string>> SaveProjectFile(Workspace& ws, const SaveProjectDialogs& dialogs,
                                                   std::vector<std::string>& projects) {
  for (;;) {
    const std::optional<std::string> name = dialogs.askName();
    if (!name) return std::optional<std::string>();
    const Result<std::string> path = projectPathFor(ws, *name);
    if (!path) {
      if (dialogs.refused) dialogs.refused(path.message());
      continue;
    }
    std::error_code ec;
    if (fs::exists(*path, ec) && !dialogs.confirmOverwrite(*path)) continue;
    if (Status s = createFolderWithParents(ws.folders.ProjectsFolder); !s) return s;
    if (Status s = WriteProject(ws, *path); !s) return s;
    const std::string file = *name + ".mpr";
    // Overwriting a listed project must not list it twice. A new one goes to the end, so the list
    // is not re-sorted here.
    if (std::find(projects.begin(), projects.end(), file) == projects.end()) {
      projects.push_back(file);
    }
    ws.ProjectFile = file;
    return std::optional<std::string>(file);
  }
}

std::vector<std::string> listProjects(const Workspace& ws) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(ws.folders.ProjectsFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() == ".mpr" && it->is_regular_file(ec)) {
      names.push_back(it->path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

int defaultProjectIndex(const std::vector<std::string>& projects) {
  const auto it = std::find(projects.begin(), projects.end(), "Default.mpr");
  // An empty list also gives 0, so check for entries before using the index.
  return it == projects.end() ? 0 : static_cast<int>(it - projects.begin());
}

Status SelectCodec(const Workspace& ws, int codecNumber) {
  if (Status s = createFolderWithParents(ws.folders.ProjectsFolder); !s) return s;
  const std::string path = ws.folders.ProjectsFolder + "/Default.mpr";
  IniFile ini;
  // A failed load ends here, where WriteProject would carry on, so Default.mpr is not replaced by
  // a file holding little more than Var60.
  if (Status s = ini.load(path); !s) return s;
  ini.writeInteger(kProjectSection, "Var60", codecNumber);
  return ini.save(path);
}

Status installDefaultProject(const Workspace& ws) {
  const std::string target = ws.folders.ProjectsFolder + "/Default.mpr";
  std::error_code ec;
  // A Default.mpr already in place is left alone, which keeps settings saved into it, such as
  // SelectCodec's.
  if (fs::exists(target, ec)) return Status::ok();
  if (Status s = createFolderWithParents(ws.folders.ProjectsFolder); !s) return s;
  fs::copy_file(ws.folders.ShippedDataFolder + "/Projects/Default.mpr", target, ec);
  if (ec) return Status::error("Cannot install the default project: " + ec.message());
  return Status::ok();
}

}  // namespace rw
