/*
 * Brings a picture or a text into the workspace ws_ and refreshes the parts of the window that
 * depend on it; it also runs the text editor window. A choice in a dialog goes from newPicture or
 * newText to the recent-file methods, which come back to openPicture or readText, so a file joins
 * its list only after it has opened. Loading and editing are refused while an engine is busy,
 * since background runs work on the same ws_.
 */
#include "gui/crazy_page.h"
#include "gui/draw_page.h"
#include "gui/mask_page.h"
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
#include "sources/color_correction.h"
#include "sources/picture_source.h"
#include "sources/shipped_data.h"
#include "sources/text_source.h"
#include "sources/textures.h"


namespace rw {

// --- Sources -----------------------------------------------------------------------------

void MainWindow::refreshTextCount() {
  // The label is found by its object name, so renaming it in the panel would silently stop the
  // count from updating.
  if (auto* l = findChild<QLabel*>("NrCharLbl")) {
    l->setText(qs(nrCharReadout(ws_)));
  }
  if (textName_ != nullptr) {
    const QString name = QFileInfo(qs(ws_.TextFile)).fileName();
    // Shortened to 78 pixels by dropping the middle, which keeps the start of the name and its
    // extension; the tooltip has the full path.
    textName_->setText(textName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 78));
    textName_->setToolTip(qs(ws_.TextFile));
  }
}

void MainWindow::showThumbnail() {
  // From the reduced copy, so that the colour correction follows its sliders on any picture.
  const QImage image = toQImage(PreProcessBarChange(ws_, false));
  if (image.isNull()) {
    // Without this the thumbnail of the previous picture would stay on the label.
    sourceThumb_->clear();
  } else {
    // Fits the picture into 74 x 74 without distorting it: 300 x 200 becomes 74 x 49.
    sourceThumb_->setPixmap(QPixmap::fromImage(
        image.scaled(74, 74, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
}

void MainWindow::refreshSourceInfo() {
  showThumbnail();
  const QString name = QFileInfo(qs(ws_.PictureFile)).fileName();
  sourceName_->setText(sourceName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 78));
  sourceThumb_->setToolTip(QString("%1\n%2 x %3")
                               .arg(qs(ws_.PictureFile))
                               .arg(ws_.SourceBitmap.width())
                               .arg(ws_.SourceBitmap.height()));
  sourceName_->setToolTip(sourceThumb_->toolTip());
}

bool MainWindow::openPicture(const QString& path) {
  if (engineBusy()) return false;
  // Keeps handlers that test this flag, such as WindowsChange, from taking changes made during the
  // load for the user's own. It is set again before the status is tested, so a failed load does
  // not leave them switched off.
  ws_.InterfaceReady = false;
  std::string warning;
  const Status s = OpenPicture(ws_, ss(path), &warning);
  ws_.InterfaceReady = true;
  if (!s) {
    showError(text(txt::PictureNotOpened) + "\n" + qs(s.message()));
    return false;
  }
  // A warning comes with a picture that did open, so the load carries on after it.
  if (!warning.empty()) warn_(qs(warning));
  refreshSourceInfo();
  // Reached only with the new picture in ws_ and InterfaceReady set again. After a failed open the
  // pages are not told anything.
  crazy_->pictureOpened();
  draw_->pictureOpened();
  mask_->pictureOpened();
  SizeBarUserChange();
  WordArtTuning();
  if (ws_.panel.checked("CircBox")) DrawCirclePreview();
  return true;
}

bool MainWindow::readText(const QString& path) {
  if (engineBusy()) return false;
  const Status s = OpenTextFile(ws_, ss(path));  // drops an edit not saved
  if (!s) {
    showError(text(txt::TextNotRead) + "\n" + qs(s.message()));
    return false;
  }
  refreshTextCount();
  return true;
}

// The dialog starts on the first filter, so the one for all pictures has to stay in front.
QStringList MainWindow::pictureFilters() const {
  // After the language's filter for every picture the reader takes, one filter per format.
  return {text(txt::PictureFilter),
          "Bitmaps (*.bmp)",
          "JPEG pictures (*.jpg *.jpeg)",
          "PNG pictures (*.png)",
          "Icons (*.ico *.cur)",
          "Enhanced metafiles (*.emf)",
          "Windows metafiles (*.wmf)",
          "TIFF pictures (*.tif *.tiff)",
          text(txt::AllFilesFilter)};
}

void MainWindow::newPicture() {
  const QString path =
      QFileDialog::getOpenFileName(this, text(txt::ChoosePicture), qs(ws_.folders.PicturesFolder),
                                   pictureFilters().join(";;"));
  // AddRecentPicture opens the file itself; a call to openPicture here would load it twice.
  if (!path.isEmpty()) AddRecentPicture(path);
}

void MainWindow::newText() {
  const QString filter = text(txt::TextFilter) + ";;" + text(txt::AllFilesFilter);
  // Starts in the folder of the current text, or in the documents folder when there is none.
  const QString start = ws_.TextFile.empty() ? qs(ws_.folders.DocumentsFolder)
                                             : QFileInfo(qs(ws_.TextFile)).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, text(txt::ChooseText), start, filter);
  if (!path.isEmpty()) AddRecentText(path);
}

void MainWindow::ShowText() {
  if (engineBusy()) return;
  // The rw:: is needed: inside the class the plain name finds this method, not the free function.
  const TextEditorContent content = rw::ShowText(ws_);
  // The editor shows lines, not line ends: the last line's end would read as an empty line.
  QString body = qs(content.text);
  // Line ends are reduced first, so that a single chop removes the whole last one: "a\r\nb\r\n"
  // becomes "a\nb\n" and then "a\nb". Further empty lines at the end stay.
  body.replace("\r\n", "\n");
  if (body.endsWith('\n')) body.chop(1);
  QString info = qs(content.info);
  info.replace("\r\n", "\n");
  // One editor at a time. deleteLater waits for the event loop, so an old window still handling an
  // event is not destroyed under it.
  if (editor_) editor_->deleteLater();
  editor_ = new TextEditorWindow(qs(content.caption), body, info, qs(popup_[txt::PopupSaveButton]),
                                 content.clientWidth, content.clientHeight, this);
  // SetProgressStatus writes through this slot, so it must follow each new editor.
  statusLabelSlot_ = editor_->statusLabel();
  connect(editor_, &TextEditorWindow::updateRequested, this, &MainWindow::UpdateEditedText);
  connect(editor_, &TextEditorWindow::saveRequested, this, &MainWindow::SaveEditedText);
  editor_->show();
}

void MainWindow::UpdateEditedText() {
  // While an engine runs the request is dropped, and the editor stays open with its text.
  if (!editor_ || engineBusy()) return;
  rw::UpdateEditedText(ws_, ss(editor_->editor()->toPlainText()));
  refreshTextCount();
  editor_->close();
}

void MainWindow::SaveEditedText() {
  if (!editor_ || engineBusy()) return;
  // A "no" does not cancel: the answer is passed on as `save`, and the edited text is handed over
  // either way.
  const bool save = confirm_(qs(saveEditedTextQuestion(ws_)));
  const Status s = rw::SaveEditedText(ws_, ss(editor_->editor()->toPlainText()), save);
  refreshTextCount();
  editor_->close();
  if (!s) showError(qs(s.message()));
}

// With no label in the slot the message is dropped.
void MainWindow::SetProgressStatus(const QString& status) {
  if (statusLabelSlot_) statusLabelSlot_->setText(status);
}

}  // namespace rw
