// The File menu's vector exports and printing: "Save as metafile (.emf)", "Save as Acrobat
// file (.pdf)" with its divisions window, "Save as SVG (.svg)" and "Print" with its options
// window. The exports run on the engine's thread behind the progress window.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/workspace.h"
#include "platform/result.h"

namespace rw {

class DivisionsDialog;
class MainWindow;
class PrintOptionsDialog;

class ExportCommands : public QObject {
  Q_OBJECT
 public:
  explicit ExportCommands(MainWindow& window);

  // The menu commands.
  void SaveAsMetaFile();
  void SaveAsPDFFile();  // the confirmation, then the divisions window
  void SaveAsSvg();
  void PrintBitmap();

  // The exports after their dialogs, on the chosen file name. False when the export did
  // not start (another run is busy); exportFinished tells how it ended.
  bool savePdf(const QString& chosen);
  bool saveMetafile(const QString& chosen);
  bool saveSvg(const QString& chosen);

  // The picture of the active view and its size: what the exports cut and what is printed.
  QImage activePicture() const;

  DivisionsDialog* divisionsWindow() const;
  bool divisionsOpen() const;
  PrintOptionsDialog* printWindow() const;

  // The save dialog; an empty answer means cancelled. Tests answer instead of a person.
  using PathChooser =
      std::function<QString(const QString& title, const QString& folder, const QString& filter)>;
  void setPathChooser(PathChooser chooser) { choosePath_ = std::move(chooser); }

 signals:
  // An export ended: the files written (none on failure or cancel).
  void exportFinished(bool written, const QStringList& files);

 private:
  enum class Kind { Pdf, Metafile, Svg };
  using Export = std::function<Result<std::vector<std::string>>(
      const Workspace& ws, int width, int height, const std::string& chosen, RunContext* run)>;

  bool runExport(Kind kind, const QString& chosen);
  void onDivisionsChosen(bool ok);
  QString artKind() const;  // the quoted name of the art the open panel makes
  bool confirmExport(int question);
  QString text(int number) const;

  MainWindow& w_;
  QPointer<DivisionsDialog> divisions_;
  QPointer<PrintOptionsDialog> print_;
  PathChooser choosePath_;
};

}  // namespace rw
