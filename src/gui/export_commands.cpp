/*
 * Takes the active result's picture to a metafile, an SVG, a PDF or the printer. The file exports
 * meet in runExport(), which hands the chosen writer to the window's background run and reports
 * the end through the status line and exportFinished. The PDF takes a longer way: its divisions
 * window does not block, and the path is asked for once that window emits chosen. engineBusy() is
 * tested when a command starts and again in runExport(), since a run may have begun while a dialog
 * was open.
 */
#include "gui/export_commands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

#include "gui/divisions_dialog.h"
#include "gui/gui_texts.h"
#include "gui/main_window.h"
#include "gui/print_options_dialog.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "output/emf_export.h"
#include "output/pdf_export.h"
#include "output/svg_export.h"

namespace rw {
namespace {

// The captions of the art each parameter panel makes, in ActivePanel order; the video and
// tools panels make none.
constexpr int kArtNames[] = {151, 152, 98, 114, 115, 36};


}  // namespace

ExportCommands::ExportCommands(MainWindow& window) : QObject(&window), w_(window) {
  setObjectName("ExportCommands");
  // The file dialog sits behind a replaceable function; whatever stands here must return an empty
  // string when the user backs out.
  choosePath_ = [this](const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(&w_, title, folder, filter);
  };
}

QString ExportCommands::text(int number) const { return qs(w_.workspace().LanguageText[number]); }

QImage ExportCommands::activePicture() const {
  return toQImage(w_.workspace().activeResult().picture);
}

QString ExportCommands::artKind() const {
  const int panel = w_.workspace().ActivePanel;
  // Panels 0 to 5 have an entry, so panel 2 takes text 98. A panel outside that range gets an
  // empty name instead of a read past the array.
  if (panel < 0 || panel >= static_cast<int>(std::size(kArtNames))) return {};
  return text(kArtNames[panel]).trimmed();
}

bool ExportCommands::confirmExport(int question) {
  return w_.confirm(text(question).trimmed() + ": \"" + artKind() + "\".\r\n" +
                     text(txt::ContinueQuestion));
}

// --- Metafile and SVG --------------------------------------------------------------------

void ExportCommands::SaveAsMetaFile() {
  if (w_.engineBusy()) return;
  const QString path = choosePath_(text(txt::SaveFileTitle), qs(w_.workspace().folders.DocumentsFolder),
                                   text(txt::MetafileFilter) + ";;" + text(txt::AllFilesFilter));
  // The path is tested first, so dismissing the file dialog ends the command without a further
  // question.
  if (path.isEmpty() || !confirmExport(52)) return;
  saveMetafile(path);
}

void ExportCommands::SaveAsSvg() {
  if (w_.engineBusy()) return;
  const QString path = choosePath_(text(txt::SaveFileTitle), qs(w_.workspace().folders.DocumentsFolder),
                                   text(txt::SvgFilter) + ";;" + text(txt::AllFilesFilter));
  if (path.isEmpty()) return;
  saveSvg(path);
}

bool ExportCommands::saveMetafile(const QString& chosen) {
  return runExport(Kind::Metafile, chosen);
}
bool ExportCommands::saveSvg(const QString& chosen) { return runExport(Kind::Svg, chosen); }
bool ExportCommands::savePdf(const QString& chosen) { return runExport(Kind::Pdf, chosen); }

// --- PDF ---------------------------------------------------------------------------------

DivisionsDialog* ExportCommands::divisionsWindow() const { return divisions_; }
PrintOptionsDialog* ExportCommands::printWindow() const { return print_; }

bool ExportCommands::divisionsOpen() const { return divisions_ && divisions_->isVisible(); }

void ExportCommands::SaveAsPDFFile() {
  // The divisions window is not modal, so this command can be reached again while it is open; a
  // second call must not replace the window in use.
  if (divisionsOpen() || w_.engineBusy()) return;
  if (!confirmExport(101)) return;
  // A new window each time, so its captions follow the language.
  if (divisions_) divisions_->deleteLater();
  divisions_ = new DivisionsDialog(w_.workspace().panel, w_.workspace().LanguageText, &w_);
  connect(divisions_, &DivisionsDialog::chosen, this, &ExportCommands::onDivisionsChosen);
  divisions_->move(w_.frameGeometry().center() - divisions_->rect().center());
  divisions_->show();
  divisions_->raise();
  divisions_->activateWindow();
}

void ExportCommands::onDivisionsChosen(bool ok) {
  // The main window stayed usable while the divisions were chosen, so a run may have started
  // since.
  if (!ok || w_.engineBusy()) return;
  const QString path = choosePath_(text(txt::SaveFileTitle), qs(w_.workspace().folders.DocumentsFolder),
                                   text(txt::PdfFilter) + ";;" + text(txt::AllFilesFilter));
  if (!path.isEmpty()) savePdf(path);
}

// --- The run -----------------------------------------------------------------------------

bool ExportCommands::runExport(Kind kind, const QString& chosen) {
  // True from this method means only that the run has started; success or failure comes later with
  // exportFinished.
  if (w_.engineBusy() || chosen.isEmpty()) return false;
  // The lambdas bring the three writers to one signature, so the code after the switch need not
  // know the kind.
  Export write;
  QString title;
  switch (kind) {
    case Kind::Pdf:
      write = [](const Workspace& ws, int w, int h, const std::string& c, RunContext* r) {
        return SavePDF(ws, w, h, c, r);
      };
      title = text(101).trimmed();
      break;
    case Kind::Metafile:
      write = [](const Workspace& ws, int w, int h, const std::string& c, RunContext* r) {
        // The qualifier is needed: inside this class the plain name would find the member
        // function, which takes no arguments.
        return rw::SaveAsMetaFile(ws, w, h, c, r);
      };
      title = text(52).trimmed();
      break;
    case Kind::Svg:
      write = [](const Workspace& ws, int w, int h, const std::string& c, RunContext* r) {
        return rw::SaveAsSvg(ws, w, h, c, r);
      };
      title = text(txt::SaveAsSvg);
      break;
  }
  // The exports cut the active result's picture.
  const Bitmap32& picture = w_.workspace().activeResult().picture;
  // The size is read on this thread and copied into the work before the run starts.
  const int width = picture.width();
  const int height = picture.height();

  // Both lambdas share this holder: the work fills it on the engine thread and the closing one
  // reads it. The optional stays empty until the writer returns.
  auto outcome = std::make_shared<std::optional<Result<std::vector<std::string>>>>();
  const std::string target = ss(chosen);
  // Only a reference goes to the engine thread, not a copy. The window disables its panel, menus
  // and tabs during the run, which keeps the user from changing the workspace under the writer.
  const Workspace& ws = w_.workspace();
  return w_.runInBackground(
      title,
      [outcome, write, &ws, width, height, target](GuiRunContext& ctx) {
        outcome->emplace(write(ws, width, height, target, &ctx));
      },
      [this, outcome, kind] {
        // runInBackground() waits for the thread before it calls this, so the outcome is filled
        // and can be moved out without a lock.
        Result<std::vector<std::string>> result = std::move(**outcome);
        if (!result) {
          // A cancelled export comes back as a failure with a fixed message. It is told apart by
          // that text and gets a status line rather than an error window.
          const bool cancelled = result.message() == kExportCancelled;
          w_.setStatusText(text(cancelled ? txt::Cancelled : txt::Ready));
          if (!cancelled) w_.showError(qs(result.message()));
          emit exportFinished(false, {});
          return;
        }
        QStringList files;
        for (const std::string& f : *result) files << qs(f);
        if (!files.isEmpty()) {
          QString shown = files.first();
          // Several pieces are shown as the first path and the last file's name, for example
          // "/out/a1.pdf .. a4.pdf".
          if (files.size() > 1) shown += QString(" .. %1").arg(QFileInfo(files.last()).fileName());
          w_.setStatusText(text(txt::Saved) + ": " + shown);
        }
        // A single document opens in the desktop's viewer; the pieces of a poster do not.
        if (kind == Kind::Pdf && result->size() == 1) w_.openResultFile(result->front());
        emit exportFinished(true, files);
      });
}

// --- Printing ----------------------------------------------------------------------------

void ExportCommands::PrintBitmap() {
  if (w_.engineBusy()) return;
  // A null QImage has a width of 0, so the one test below covers both a missing result and an
  // empty picture.
  const QImage picture = w_.workspace().ResultMade ? activePicture() : QImage();
  if (picture.width() < 1) {
    w_.notice(text(txt::NothingToPrint));
    return;
  }
  // This window is kept between uses, so its signals are connected only once. The texts and the
  // picture are handed over at each call and follow the present language and result.
  if (!print_) {
    print_ = new PrintOptionsDialog(w_.workspace().LanguageText, &w_);
    connect(print_, &PrintOptionsDialog::printFailed, this,
            [this](const QString& message) { w_.showError(message); });
    connect(print_, &PrintOptionsDialog::printed, this,
            [this] { w_.setStatusText(text(txt::Ready)); });
  }
  print_->applyTexts(w_.workspace().LanguageText);
  print_->initiate(picture);
  // A window already on screen is not moved, so it stays where the user put it and only comes to
  // the front.
  if (!print_->isVisible()) {
    print_->move(w_.frameGeometry().center() - print_->rect().center());
    print_->show();
  }
  print_->raise();
  print_->activateWindow();
}

}  // namespace rw
