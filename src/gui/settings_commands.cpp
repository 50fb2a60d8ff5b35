// The settings file in the window: the roll-up states of the group boxes, the closing write,
// and the "Open picture" and "Read text" lists of recent files.
#include <QFileInfo>

#include <array>
#include <filesystem>

#include "app/version.h"
#include "gui/main_window.h"
#include "gui/numbered_menu.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"

namespace rw {
namespace {

// The group boxes in the order of the settings' "Windows" text. The text-art group stands
// at two places.
constexpr const char* kRollUpOrder[kRollUpGroups] = {
    "GroupBox2",  "GroupBox3",  "GroupBox21", "GroupBox4",  "GroupBox16", "GroupBox6",
    "GroupBox8",  "GroupBox7",  "GroupBox0",  "GroupBox12", "GroupBox10", "GroupBox11",
    "GroupBox11", "GroupBox22", "GroupBox9",  "GroupBox15", "GroupBox1",  "GroupBox17",
    "GroupBox20", "GroupBox5",  "GroupBox24", "GroupBox25", "GroupBox19", "URLGroup",
};

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// --- Roll-up states and the closing write ------------------------------------------------

void MainWindow::ApplyRollUpStates() {
  const std::string& states = settings_.settings().RollUpStates;
  const bool wasReady = ws_.InterfaceReady;
  ws_.InterfaceReady = false;  // restoring is not a change to record
  for (int i = 0; i < kRollUpGroups; ++i) {
    const std::optional<bool> up = ApplyRollUpState(states, i);
    RollUpGroup* group = view_->group(kRollUpOrder[i]);
    if (up && group != nullptr) group->setRolledUp(*up);
  }
  ws_.InterfaceReady = wasReady;
  for (RollUpGroup* group : view_->groups()) {
    connect(group, &RollUpGroup::rolledUpChanged, this, &MainWindow::WindowsChange,
            Qt::UniqueConnection);
  }
}

void MainWindow::WindowsChange() {
  if (!ws_.InterfaceReady) return;
  std::string& states = settings_.settings().RollUpStates;
  std::array<bool, kRollUpGroups> rolledUp{};
  for (int i = 0; i < kRollUpGroups; ++i) {
    const RollUpGroup* group = view_->group(kRollUpOrder[i]);
    // A group this window does not show keeps the state it had.
    rolledUp[i] = group != nullptr ? group->rolledUp()
                                   : i < static_cast<int>(states.size()) && states[i] == '1';
  }
  states = rw::WindowsChange(rolledUp);
}

void MainWindow::SaveRegistryData() {
  Settings& s = settings_.settings();
  s.CodecNumber = std::max(0, ws_.panel.value("CodecBox"));
  s.LanguageName = LanguageName_;
  s.SkinNumber = SkinNumber_;
  if (Status written = settings_.SaveRegistryData(); !written) showError(qs(written.message()));
}

// --- Recent files ------------------------------------------------------------------------

void MainWindow::BuildRecentMenus() {
  const std::string samples = ws_.folders.ShippedDataFolder + "/samples";
  recentPictures_.build(settings_.ini(), samples + "/Runeweave_E.jpg", fileExists);
  recentTexts_.build(settings_.ini(), samples + "/Lexiweave_E.txt", fileExists);
  (void)settings_.saveNow();  // the keys of files that went away go from the file too
  if (!recentPictures_.entries().empty()) ws_.PictureFile = recentPictures_.entries().front();
  if (!recentTexts_.entries().empty()) ws_.TextFile = recentTexts_.entries().front();
  pictureItems_->setItems(recentPictures_.captions(), 0);
  textItems_->setItems(recentTexts_.captions(), 0);
}

bool MainWindow::ReOpenPicture(int index) {
  const std::vector<std::string>& entries = recentPictures_.entries();
  if (engineBusy() || index < 0 || index >= static_cast<int>(entries.size())) return false;
  pictureItems_->check(index);
  if (!openPicture(qs(entries[static_cast<std::size_t>(index)]))) return false;
  PromoteRecentPicture(index);
  return true;
}

void MainWindow::PromoteRecentPicture(int index) {
  if (!Activated_) return;
  recentPictures_.promote(settings_.ini(), index);
  if (Status s = settings_.saveNow(); !s) showError(qs(s.message()));
  pictureItems_->setItems(recentPictures_.captions(), 0);
}

bool MainWindow::AddRecentPicture(const QString& path) {
  // Only a picture that opens joins the list.
  if (engineBusy() || path.isEmpty() || !openPicture(path)) return false;
  recentPictures_.add(settings_.ini(), ss(path));
  if (Status s = settings_.saveNow(); !s) showError(qs(s.message()));
  pictureItems_->setItems(recentPictures_.captions(), 0);
  return true;
}

bool MainWindow::openTextAsCurrent(const QString& path) {
  ws_.panel.setValue("QuickBox", 0);  // the text comes from a file again
  setWindowTitle(qs(kProgramName) + " - " + QFileInfo(path).fileName());
  return readText(path);
}

bool MainWindow::ReOpenTextFile(int index) {
  const std::vector<std::string>& entries = recentTexts_.entries();
  if (engineBusy() || index < 0 || index >= static_cast<int>(entries.size())) return false;
  textItems_->check(index);
  if (!openTextAsCurrent(qs(entries[static_cast<std::size_t>(index)]))) return false;
  PromoteRecentText(index);
  return true;
}

void MainWindow::PromoteRecentText(int index) {
  if (!Activated_) return;
  recentTexts_.promote(settings_.ini(), index);
  if (Status s = settings_.saveNow(); !s) showError(qs(s.message()));
  textItems_->setItems(recentTexts_.captions(), 0);
}

bool MainWindow::AddRecentText(const QString& path) {
  if (engineBusy() || path.isEmpty() || !openTextAsCurrent(path)) return false;
  recentTexts_.add(settings_.ini(), ss(path));
  if (Status s = settings_.saveNow(); !s) showError(qs(s.message()));
  textItems_->setItems(recentTexts_.captions(), 0);
  return true;
}

}  // namespace rw
