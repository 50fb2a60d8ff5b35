/*
 * Writes results to disk: the picture in the visible viewer, and the text or HTML of an engine,
 * each named in a file dialog. A name passes through extension handling and ResolveSaveFolder to a
 * writer that returns a Status, and the outcome is either an error message or the final path on
 * the status panel. saveResult settles the name and hands it to savePicture, which works out the
 * format again from the extension. The two dialog commands refuse to start while an engine is
 * busy; savePicture leaves that check to its caller.
 */
#include "engines/engine.h"
#include "gui/main_window.h"
#include "gui/window_parts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/project_file.h"
#include "app/version.h"
#include "engines/ascii_art.h"
#include "engines/text_art.h"
#include "engines/word_art.h"
#include "engines/text_mosaic.h"
#include "gui/export_commands.h"
#include "gui/gui_texts.h"
#include "gui/numbered_menu.h"
#include "gui/panel_view.h"
#include "gui/popup_windows.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "gui/skins.h"
#include "output/picture_export.h"
#include "output/text_results.h"
#include "platform/desktop_open.h"
#include "platform/file_io.h"
#include "platform/font.h"
#include "platform/numbers.h"
#include "platform/system_folders.h"
#include "platform/utf.h"
#include "sources/picture_source.h"
#include "sources/shipped_data.h"
#include "sources/text_source.h"
#include "sources/textures.h"


namespace rw {

// --- Saving ------------------------------------------------------------------------------

const Bitmap32& MainWindow::visibleResult() const {
  // What the visible viewer shows, whichever panel is open over it.
  return ws_.result(static_cast<Engine>(currentViewerPage() + 1)).picture;
}

// Returns true only when the file has been written. On false the user has already seen the reason,
// so a caller need not report it again.
bool MainWindow::savePicture(const QString& path) {
  const Bitmap32& picture = visibleResult();
  if (picture.empty()) {
    showError(text(txt::NoResult));
    return false;
  }
  std::string target = ss(path);
  std::optional<PictureFormat> format = formatFromExtension(target);
  // A name whose extension gives no format is saved as PNG, and the name is fitted to that format
  // so that name and content agree.
  if (!format) {
    format = PictureFormat::Png;
    target = pathForSaveFilter(target, *format);
  }
  // The resolved path, not the typed one, goes to the writer and to the status panel, so the user
  // reads where the picture really went.
  Result<std::string> resolved = ResolveSaveFolder(target, ws_.LanguageText);
  if (!resolved) {
    showError(qs(resolved.message()));
    return false;
  }
  const Status s = SavePicture(picture, *resolved, *format);
  if (!s) {
    showError(qs(s.message()));
    return false;
  }
  statusPanel_->setText(text(txt::Saved) + ": " + qs(*resolved));
  return true;
}

namespace {

// In the order of their language texts.
constexpr PictureFormat kSaveFormats[] = {PictureFormat::Jpeg, PictureFormat::Bmp,
                                          PictureFormat::Png, PictureFormat::Tiff};

}  // namespace

void MainWindow::saveResult() {
  if (engineBusy()) return;
  if (visibleResult().empty()) return showError(text(txt::NoResult));  // before asking a name
  QStringList filters;
  // Filter i is language text SavePictureFiltersFirst + i and stands for kSaveFormats[i], so texts
  // and array must keep the same order. Index 2, for example, has to be the PNG text.
  for (int i = 0; i < static_cast<int>(std::size(kSaveFormats)); ++i) {
    filters << text(txt::SavePictureFiltersFirst + i);
  }
  // The dialog keeps the filter chosen last.
  QString selected = filters.value(saveFilterIndex_, filters.first());
  // The dialog both reads and writes `selected`: it goes in as the preselected filter and comes
  // back as the one the user left with.
  const QString path = QFileDialog::getSaveFileName(
      this, text(txt::SaveFileTitle), qs(ws_.folders.PicturesFolder), filters.join(";;"), &selected);
  if (path.isEmpty()) return;
  // indexOf gives -1 for a filter that is not in the list; the max turns that into 0, JPEG, so the
  // index into kSaveFormats stays valid. A cancelled dialog has returned before this and keeps the
  // earlier choice.
  saveFilterIndex_ = std::max<qsizetype>(0, filters.indexOf(selected));
  const QString target = qs(pathForSaveFilter(ss(path), kSaveFormats[saveFilterIndex_]));
  // The dialog asked about the name as typed; with the extension added it is another file.
  if (target != path && QFileInfo::exists(target) &&
      !confirm(QFileInfo(target).fileName() + " " + text(txt::AlreadyExists))) {
    return;
  }
  savePicture(target);
}

// `html` alone picks the title, the suggested name, the default extension and the writer. The
// filter picked in the dialog is not read back.
void MainWindow::saveTextResult(bool html) {
  if (engineBusy()) return;
  const QString filter = text(txt::TextFilter) + ";;HTML (*.html *.htm);;" + text(txt::AllFilesFilter);
  const QString suggested =
      qs(ws_.folders.PicturesFolder) + (html ? "/HTMLResult.htm" : "/TextResult.txt");
  QString path = QFileDialog::getSaveFileName(this, text(html ? 137 : 139), suggested, filter);
  if (path.isEmpty()) return;
  // Only a name without a suffix gets one: "notes" becomes "notes.txt", while "notes.md" stays as
  // typed.
  if (QFileInfo(path).suffix().isEmpty()) path += html ? ".htm" : ".txt";
  Result<std::string> resolved = ResolveSaveFolder(ss(path), ws_.LanguageText);
  if (!resolved) return showError(qs(resolved.message()));
  // The text results of the engine whose page is shown (the text art's page has no
  // active engine of its own).
  const EngineDef* def = engineForPage(static_cast<PanelPage>(startPanel_));
  const Engine engine = def != nullptr ? def->id : ws_.ActiveEngine;
  const Status s = html ? SaveHTML(ws_, engine, *resolved) : SaveText(ws_, engine, *resolved);
  if (!s) return showError(qs(s.message()));
  statusPanel_->setText(text(txt::Saved) + ": " + qs(*resolved));
}

// `kind` is cast without a range check, so callers must pass a value of FolderKind. Success shows
// nothing.
void MainWindow::showFolder(int kind) {
  const Status s = OpenWinFolders(ws_, static_cast<FolderKind>(kind));
  if (!s) showError(text(txt::FolderNotOpened) + "\n" + qs(s.message()));
}

void MainWindow::showError(const QString& message) { showError_(message); }

// Shares the label with the "Saved" messages, so the later text replaces the earlier. The
// parameter hides the text() lookup inside this body.
void MainWindow::setStatusText(const QString& text) { statusPanel_->setText(text); }

}  // namespace rw
