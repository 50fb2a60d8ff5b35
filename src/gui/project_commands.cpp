// The Projects menu: the project files of the projects folder as numbered radio items,
// opening one into the panel, saving the panel under a name the user types, and the
// shipped presets.
#include <QLabel>

#include <algorithm>

#include "app/presets.h"
#include "app/project_file.h"
#include "gui/gui_texts.h"
#include "gui/main_window.h"
#include "gui/numbered_menu.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"

namespace rw {
namespace {

std::vector<std::string> projectCaptions(const std::vector<std::string>& files) {
  std::vector<std::string> captions;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = files[i];
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".mpr") == 0) name.resize(name.size() - 4);
    captions.push_back(numberedCaption(static_cast<int>(i) + 1, name));
  }
  return captions;
}

}  // namespace

QMenu* MainWindow::projectMenu() const { return projectItems_->menu(); }
int MainWindow::currentProject() const { return projectItems_->checked(); }

void MainWindow::BuildProjectMenu() {
  projects_ = listProjects(ws_);
  const int current = projects_.empty() ? -1 : defaultProjectIndex(projects_);
  projectItems_->setItems(projectCaptions(projects_), current);
  ws_.ProjectFile = current >= 0 ? projects_[static_cast<std::size_t>(current)] : std::string();
}

bool MainWindow::ReOpenProject(int index) {
  if (engineBusy() || index < 0 || index >= static_cast<int>(projects_.size())) return false;
  projectItems_->check(index);
  ws_.ProjectFile = projects_[static_cast<std::size_t>(index)];
  const Status s = loadProject(ws_.ProjectFile);
  if (!s) showError(qs(s.message()));
  return s.isOk();
}

Status MainWindow::loadProject(const std::string& file) {
  const Status s = ReadProject(ws_, ws_.folders.ProjectsFolder + "/" + file);
  showAppliedProject();
  return s;
}

void MainWindow::showAppliedProject() {
  // The widgets follow the panel as it changes; a last pass catches anything whose change
  // arrived while the panel was being filled. The art font is ours to show.
  view_->syncAll();
  updateFontLabel(8);
}

bool MainWindow::applyPreset(const std::string& name) {
  if (engineBusy()) return false;
  const Status s = ApplyPreset(ws_, name);
  showAppliedProject();
  if (!s) showError(qs(s.message()));
  return s.isOk();
}

bool MainWindow::SaveProjectFile() {
  if (engineBusy()) return false;
  SaveProjectDialogs dialogs;
  dialogs.askName = [this]() -> std::optional<std::string> {
    const std::optional<QString> name = askProjectName_();
    if (!name) return std::nullopt;
    return ss(*name);
  };
  dialogs.confirmOverwrite = [this](const std::string&) {
    return confirm_(text(txt::ProjectExists) + "\r\n" + text(txt::OverwriteQuestion));
  };
  dialogs.refused = [this](const std::string& message) { showError(qs(message)); };
  const Result<std::optional<std::string>> saved = rw::SaveProjectFile(ws_, dialogs, projects_);
  if (!saved) {
    showError(qs(saved.message()));
    return false;
  }
  if (!saved->has_value()) return false;  // cancelled
  AddProjectToMenu(**saved);
  statusPanel_->setText(text(txt::Saved) + ": " + qs(**saved));
  return true;
}

void MainWindow::AddProjectToMenu(const std::string& file) {
  const auto it = std::find(projects_.begin(), projects_.end(), file);
  if (it == projects_.end()) return;
  const int index = static_cast<int>(it - projects_.begin());
  // A name saved before keeps its item; a new one adds an item at the end.
  if (index >= projectItems_->count()) {
    projectItems_->setItems(projectCaptions(projects_), index);
  } else {
    projectItems_->check(index);
  }
  ws_.ProjectFile = file;
}

}  // namespace rw
