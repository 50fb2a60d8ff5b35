// The File menu's vector exports and printing: the PDF confirmation and divisions window,
// the pieces of a poster, the metafile and SVG files, the print command's refusal before any
// result, the print-options window and printing to a PDF file through it.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include "gui/divisions_dialog.h"
#include "gui/export_commands.h"
#include "gui/print_options_dialog.h"
#include "gui/raster_viewer.h"
#include "gui_test_support.h"

namespace rw {

// The exports run in the background: a command or a save call starts one, and exportFinished later
// brings the outcome and the list of files. The tests therefore start an export, wait in
// waitForExport() and then look at the disk and at the messages the window recorded. Printing
// differs, as its result is checked straight after the click. Each slot makes its own Window, and
// all but the refused print need makeMosaic() first, or a call to it after their own set-up.
class ExportsTest : public QObject {
  Q_OBJECT

 private:
  // Replaces the save dialog with a chooser that notes what it was asked and answers at once. The
  // chooser holds a pointer to this object, so a Window must stay where it was built.
  struct Window : test::TestWindow {
    Window() {
      exports()->setPathChooser(
          [this](const QString& title, const QString& folder, const QString& filter) {
            asked << QStringList{title, folder, filter};
            return chosen;
          });
    }
    ExportCommands* exports() { return window->exports(); }
    QList<QStringList> asked;  // title, folder, filter of each save dialog
    // The path the next save dialog returns, to be set before the command that asks for it. Empty
    // stands for a cancelled dialog.
    QString chosen;
  };

  // A small mosaic, so that the exports have a placed list and a picture.
  static void makeMosaic(Window& w) {
    w->workspace().panel.setValue("SizeBar", 10);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    // A failed check in this helper returns from the helper alone; the calling test goes on and is
    // still marked as failed.
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(finished.wait(120000));
    QVERIFY(finished.first().at(0).toBool());
    QVERIFY(w->workspace().result(Engine::TextMosaic).placed.PlacedCount() > 0);
  }

  // Call this right after starting an export: the spy is made here, so a signal sent earlier would
  // be missed. On a timeout it returns false and leaves both outputs as the caller set them.
  static bool waitForExport(Window& w, bool* written = nullptr, QStringList* files = nullptr) {
    QSignalSpy done(w.exports(), &ExportCommands::exportFinished);
    if (!done.wait(120000)) return false;
    if (written) *written = done.first().at(0).toBool();
    if (files) *files = done.first().at(1).toStringList();
    return true;
  }

  // pdfinfo's "Name: value" lines; empty when poppler is missing.
  static QMap<QString, QString> pdfInfo(const QString& file) {
    QMap<QString, QString> info;
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) return info;
    QProcess p;
    p.start("pdfinfo", {file});
    if (!p.waitForFinished(30000)) return info;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
      // Cutting at the first colon keeps later colons in the value. "Pages:   1" becomes the key
      // "Pages" with "1", and a line without a colon, or with nothing before it, is skipped.
      const int colon = line.indexOf(':');
      if (colon > 0) info[line.left(colon)] = line.mid(colon + 1).trimmed();
    }
    return info;
  }

  static QString outFolder(Window& w) {
    // mkpath() also succeeds on a folder that exists, so tests can call this each time they need
    // the path.
    const QString folder = w.home->path() + "/out";
    QDir().mkpath(folder);
    return folder;
  }

 private slots:
  void pdfAsksThenCutsIntoTheChosenDivisions() {
    Window w;
    makeMosaic(w);
    w.chosen = outFolder(w) + "/poster.pdf";

    w->action("SaveasPDF1")->trigger();
    QCOMPARE(w.questions.size(), 1);
    QCOMPARE(
        w.questions.first(),
        QString("Save as Acrobat file (.pdf): \"Mosaic Viewer\".\r\nDo you want to continue?"));
    DivisionsDialog* div = w.exports()->divisionsWindow();
    QVERIFY(div && div->isVisible());
    QCOMPARE(div->windowTitle(), QString("PDF divisions"));
    QCOMPARE(div->readout()->text(), QString("Divisions: 1 x 1"));
    QCOMPARE(div->slider()->minimum(), 1);
    QCOMPARE(div->slider()->maximum(), 6);
    div->slider()->setValue(2);
    // The slider writes through to the panel's DivBar, the same value cancelledExportLeavesNoFile
    // sets directly to get divisions without this window.
    QCOMPARE(w->workspace().panel.value("DivBar"), 2);
    QCOMPARE(div->readout()->text(), QString("Divisions: 2 x 2"));

    // While the window is open the command does nothing.
    w->action("SaveasPDF1")->trigger();
    QCOMPARE(w.questions.size(), 1);
    QCOMPARE(w.exports()->divisionsWindow(), div);

    div->okButton()->click();
    QVERIFY(!div->isVisible());
    QCOMPARE(w.asked.size(), 1);
    QCOMPARE(w.asked.first().at(0), QString("Save file"));
    QCOMPARE(w.asked.first().at(1), QString::fromStdString(w->workspace().folders.DocumentsFolder));
    QVERIFY(w.asked.first().at(2).startsWith("Portable Document File (*.pdf)"));
    bool written = false;
    QStringList files;
    QVERIFY(waitForExport(w, &written, &files));
    QVERIFY(w.errors.isEmpty());
    QVERIFY(written);
    // Two divisions per side give 2 x 2 = 4 pieces, numbered from 1 as poster_1.pdf to
    // poster_4.pdf. The chosen name itself is not used for a file, which is checked after the
    // loop.
    QCOMPARE(files.size(), 4);
    for (int k = 1; k <= 4; ++k) {
      const QString piece = outFolder(w) + QString("/poster_%1.pdf").arg(k);
      QVERIFY2(files.contains(piece), qPrintable(piece));
      QVERIFY2(QFileInfo(piece).size() > 0, qPrintable(piece));
      const auto info = pdfInfo(piece);
      // An empty map means that pdfinfo gave nothing, so the title and page count are skipped and
      // the checks on the files still hold.
      if (!info.isEmpty()) {
        QCOMPARE(info.value("Pages"), QString("1"));
        QCOMPARE(info.value("Title"), QString("Runeweave Pro document page %1/4").arg(k));
      }
    }
    QVERIFY(!QFileInfo::exists(outFolder(w) + "/poster.pdf"));
    QVERIFY(w.opened.isEmpty());  // the pieces of a poster are not opened
    QVERIFY(!w->engineBusy());
  }

  void pdfCancelOrNoWritesNothing() {
    Window w;
    makeMosaic(w);
    w.chosen = outFolder(w) + "/none.pdf";
    // The command can be stopped at three points, tried in turn: No to the question, Cancel in the
    // divisions window, and an empty path from the save dialog.
    w.answer = false;
    w->action("SaveasPDF1")->trigger();
    QVERIFY(!w.exports()->divisionsOpen());

    w.answer = true;
    w->action("SaveasPDF1")->trigger();
    DivisionsDialog* first = w.exports()->divisionsWindow();
    QVERIFY(first && first->isVisible());
    first->cancelButton()->click();
    QVERIFY(!w.exports()->divisionsOpen());
    // The path is asked for after OK, so neither the No nor the Cancel has reached the save dialog
    // yet.
    QVERIFY(w.asked.isEmpty());

    // Another try opens the window again; a cancelled save dialog writes nothing either.
    w->action("SaveasPDF1")->trigger();
    QVERIFY(w.exports()->divisionsOpen());
    w.chosen.clear();
    w.exports()->divisionsWindow()->okButton()->click();
    QCOMPARE(w.asked.size(), 1);
    QVERIFY(!w->engineBusy());
    QVERIFY(QDir(outFolder(w)).entryList(QDir::Files).isEmpty());
  }

  void singlePdfOpensInTheDesktopViewer() {
    Window w;
    makeMosaic(w);
    // The extra dot checks that the base name is kept whole. With one division the file gets no
    // number either, so the path written and opened equals the one given.
    const QString file = outFolder(w) + "/report.final.pdf";
    // True here means that the export has started. Whether the file was written comes later, with
    // exportFinished.
    QVERIFY(w.exports()->savePdf(file));
    QVERIFY(w->engineBusy());  // the export runs like an engine
    bool written = false;
    QVERIFY(waitForExport(w, &written));
    QVERIFY(written);
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(w.opened, QStringList{file});
    const auto info = pdfInfo(file);
    if (!info.isEmpty()) QCOMPARE(info.value("Title"), QString("Runeweave Pro document page 1/1"));
  }

  void cancelledExportLeavesNoFile() {
    Window w;
    makeMosaic(w);
    test::Gate gate;
    w->setRunHook(gate.hook());
    w->workspace().panel.setValue("DivBar", 2);
    QVERIFY(w.exports()->savePdf(outFolder(w) + "/held.pdf"));
    // The macro keeps the event loop running while it polls. Cancel is clicked once the run has
    // reached the gate and before the gate is released, so the cancel does not race with the end
    // of the export.
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached(), 30000);
    QVERIFY(w->progressWindow() && w->progressWindow()->isVisible());
    w->progressWindow()->cancelButton()->click();
    gate.release();
    // Starts as true so that the check below can pass only if the signal really reported false.
    bool written = true;
    QVERIFY(waitForExport(w, &written));
    QVERIFY(!written);
    QVERIFY(w.errors.isEmpty());  // a cancel is no error
    QCOMPARE(w->statusBarPanel("StatusPanel")->text(), QString("Cancelled"));
    // Hidden files are listed too, so a leftover temporary file with a dot name would also fail
    // the test.
    QVERIFY(QDir(outFolder(w)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(!w->engineBusy());
  }

  void metafileAndSvgAreSaved() {
    Window w;
    makeMosaic(w);
    w.chosen = outFolder(w) + "/art.emf";
    w.answer = false;  // No to the confirmation: nothing is written
    w->action("Saveasmetafile1")->trigger();
    QCOMPARE(w.questions.size(), 1);
    QCOMPARE(w.questions.first(),
             QString("Save as metafile (.emf): \"Mosaic Viewer\".\r\nDo you want to continue?"));
    QVERIFY(!w->engineBusy());
    QVERIFY(!QFileInfo::exists(w.chosen));

    w.answer = true;
    w->action("Saveasmetafile1")->trigger();
    QVERIFY(w.asked.last().at(2).startsWith("Windows enhanced metafiles (*.emf)"));
    QVERIFY(waitForExport(w));
    QFile emf(w.chosen);
    QVERIFY(emf.open(QIODevice::ReadOnly));
    // The signature fills bytes 40 to 43, so 44 bytes are enough. A shorter file gives a shorter
    // slice and fails the comparison.
    const QByteArray head = emf.read(44);
    QCOMPARE(head.mid(40, 4), QByteArray(" EMF"));  // the header record's signature

    w.chosen = outFolder(w) + "/art.svg";
    w->action("SaveasSVG1")->trigger();
    QVERIFY(waitForExport(w));
    QFile svg(w.chosen);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray body = svg.readAll();
    QVERIFY(body.contains("<svg"));
    QVERIFY(w.errors.isEmpty());
    QVERIFY(w.opened.isEmpty());
  }

  void exportErrorsAreShown() {
    Window w;
    makeMosaic(w);
    // A folder that cannot exist: a file stands where it should be.
    QFile blocker(outFolder(w) + "/blocker");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The call still returns true, because the bad path shows up only when the export runs. The
    // failure arrives as a false in exportFinished and one error message.
    QVERIFY(w.exports()->saveSvg(outFolder(w) + "/blocker/art.svg"));
    bool written = true;
    QVERIFY(waitForExport(w, &written));
    QVERIFY(!written);
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(!w->engineBusy());
  }

  void printIsRefusedBeforeAnyResult() {
    Window w;
    w->action("Print1")->trigger();
    QCOMPARE(w.notices.size(), 1);
    // The dialog is not even created on a refusal, so the pointer stays null.
    QVERIFY(w.exports()->printWindow() == nullptr);
  }

  void printOptionsFollowTheControls() {
    Window w;
    makeMosaic(w);
    w->action("Print1")->trigger();
    QVERIFY(w.notices.isEmpty());
    PrintOptionsDialog* p = w.exports()->printWindow();
    QVERIFY(p && p->isVisible());
    QCOMPARE(p->windowTitle(), QString("Print options"));
    QCOMPARE(p->picture().size(), w->viewer(MosViewerTab)->image().size());

    // Landscape, page fill, not centred: the slider is off and at its end.
    QVERIFY(p->landscapeButton()->isChecked());
    QVERIFY(p->fillBox()->isChecked());
    QVERIFY(!p->centreBox()->isChecked());
    QVERIFY(!p->scaleBar()->isEnabled());
    // The expected range is computed from the picture's width with previewScale(), so the test
    // does not depend on the size of the mosaic.
    const PreviewScale expected = previewScale(p->picture().width());
    QCOMPARE(p->scaleBar()->maximum(), expected.maximum);
    QCOMPARE(p->scaleBar()->minimum(), expected.minimum);
    QCOMPARE(p->scaleBar()->value(), expected.maximum);
    QCOMPARE(p->scaleReadoutLabel()->text(), QString("100%"));
    QCOMPARE(p->pagesBox()->text(), QString("1"));
    QCOMPARE(p->choice().zoom, 1.0);

    p->centreBox()->setChecked(true);
    QVERIFY(p->scaleBar()->isEnabled());
    QVERIFY(p->scaleCaption()->isEnabled());
    p->scaleBar()->setValue(p->scaleBar()->minimum());
    QVERIFY(!p->fillBox()->isChecked());  // a smaller picture is no page fill
    QVERIFY(p->choice().zoom < 1.0);
    // The slider counts in hundredths, hence the division by 100 before the read-out text is
    // built.
    QCOMPARE(p->scaleReadoutLabel()->text(),
             QString::fromStdString(scaleReadout(expected.minimum / 100.0, expected.base)));
    // Fill and scale are tied both ways: lowering the slider unticks the box, and ticking the box
    // sends the slider back to its maximum and the zoom to 1.
    p->fillBox()->setChecked(true);
    QCOMPARE(p->scaleBar()->value(), expected.maximum);
    QCOMPARE(p->choice().zoom, 1.0);

    // Three pages per side make nine sheets, and ticks on the outline.
    p->pagesBox()->setValue(3);
    // The box's value is pages per side while its text shows the sheets: a value of 3 reads "9".
    QCOMPARE(p->pagesBox()->text(), QString("9"));
    QCOMPARE(p->choice().pagesPerSide, 3);
    p->portraitButton()->setChecked(true);
    QVERIFY(!p->choice().landscape);
    // The portrait outline carries the ticks of three pages per side; the preview is white
    // where the picture does not reach.
    const QImage outline = p->outline()->grab().toImage();
    QCOMPARE(outline.size(), QSize(284, 284));
    // The outline is laid out in 274 x 274 inside the 284-pixel widget, which leaves 5 pixels on
    // each side. That is why 5 is added to the tick's coordinates when its middle pixel is
    // sampled.
    const PageOutline expectedOutline = pageOutline(false, 274, 274, 3);
    QCOMPARE(int(expectedOutline.ticks.size()), 8);
    const OutlineLine& tick = expectedOutline.ticks.front();  // a short horizontal tick
    QCOMPARE(outline.pixelColor(5 + (tick.x1 + tick.x2) / 2, 5 + tick.y1),
             p->outline()->palette().color(QPalette::Highlight));
    const IntRect place = previewPlacement(false);
    // The sample sits two pixels inside the lower left corner of the placement, clear of its edge.
    // No 5 is added, as these coordinates are used as they come.
    QCOMPARE(outline.pixelColor(place.left + 2, place.top + place.height - 3), QColor(Qt::white));

    // Reopening starts again from one page per side.
    p->cancelButton()->click();
    QVERIFY(!p->isVisible());
    w->action("Print1")->trigger();
    // The dialog is hidden and reused, not rebuilt, so p stays valid, but its page count goes back
    // to 1.
    QCOMPARE(w.exports()->printWindow(), p);
    QVERIFY(p->isVisible());
    QCOMPARE(p->choice().pagesPerSide, 1);
    QCOMPARE(p->pagesBox()->text(), QString("1"));
  }

  void printingToAPdfFileGivesOneSheetPerPage() {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
      QSKIP("pdfinfo (poppler-utils) is missing");
    Window w;
    makeMosaic(w);
    w->action("Print1")->trigger();
    PrintOptionsDialog* p = w.exports()->printWindow();
    QVERIFY(p);
    QString target;
    bool answer = false;
    QString jobTitle;
    // Stands in for the system's print dialog: it notes the job title, sends the output to a PDF
    // file and returns the user's answer. The captures are references, so changing target or
    // answer before a click affects that click.
    p->setPrinterSetup([&](QPrinter& printer, QWidget*) {
      jobTitle = printer.docName();
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(target);
      return answer;
    });

    // A cancelled print dialog prints nothing and leaves the window open.
    target = outFolder(w) + "/cancelled.pdf";
    p->okButton()->click();
    QVERIFY(p->isVisible());
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(jobTitle, QString("Runeweave Pro Print"));

    answer = true;
    const struct {
      int perSide;
      bool landscape;
    } cases[] = {{1, true}, {3, false}};
    for (const auto& c : cases) {
      // A successful print hides the window, so each case triggers the command again. Reopening
      // resets the page count, so the controls are set after this.
      w->action("Print1")->trigger();
      (c.landscape ? p->landscapeButton() : p->portraitButton())->setChecked(true);
      p->pagesBox()->setValue(c.perSide);
      target = outFolder(w) + QString("/print_%1.pdf").arg(c.perSide);
      QSignalSpy printed(p, &PrintOptionsDialog::printed);
      p->okButton()->click();
      // Checked without waiting, so the whole print job has to be done by the time click()
      // returns. The spy is new in each round, which keeps the expected count at 1.
      QCOMPARE(printed.size(), 1);
      QVERIFY(!p->isVisible());
      QVERIFY(w.errors.isEmpty());
      const auto info = pdfInfo(target);
      // One page per side gives 1 sheet, three give 3 x 3 = 9.
      QCOMPARE(info.value("Pages"), QString::number(c.perSide * c.perSide));
      // From a size such as "595 x 842 pts" this takes the width 595 and the height 842. Width
      // greater than height means landscape, so this example would be portrait.
      const QRegularExpressionMatch size =
          QRegularExpression(R"(([\d.]+) x ([\d.]+) pts)").match(info.value("Page size"));
      QVERIFY(size.hasMatch());
      QCOMPARE(size.captured(1).toDouble() > size.captured(2).toDouble(), c.landscape);
    }
  }

  void runWarningsAreShownWithTheResult() {
    Window w;
    // The row text cannot be written where a folder stands in its place.
    const std::string rowText = w->workspace().folders.PicturesFolder + "/Runewoven_text.txt";
    // The folder has to be there before the mosaic runs, since the run is what writes the row
    // text.
    QVERIFY(QDir().mkpath(QString::fromStdString(rowText)));
    makeMosaic(w);
    // The failed text file costs one warning and no more: makeMosaic() has already checked that
    // the run reported success.
    QCOMPARE(w.warnings.size(), 1);
    QVERIFY(w.errors.isEmpty());
    QVERIFY(w->viewer(MosViewerTab)->hasImage());
  }
};

}  // namespace rw

// The test class is declared in this source file, so its moc output has to be included here for
// the slots to link.
QTEST_MAIN(rw::ExportsTest)
#include "exports_test.moc"
