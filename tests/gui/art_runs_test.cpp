// Word art, text art and the circular text from the window: the runs reaching their viewers,
// the refusals in message boxes, the result files opened on the desktop, and the previews
// that follow the sliders.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cmath>

#include "gui/panel_view.h"
#include "gui/raster_viewer.h"
#include "gui_test_support.h"

namespace rw {

// Drives a main window and checks what the runs leave behind: the viewer images, the results in
// the workspace, and the notices, errors and opened files that the test window records. Qt Test
// calls each private slot as one test, so the two helpers stand in the plain private section
// before them. A run ends while the event loop turns, so a test that counts runs builds its
// runFinished spy before starting one; previews and read-outs are checked straight after a setting
// changes. Each test builds its own window.
class ArtRunsTest : public QObject {
  Q_OBJECT

 private:
  // A text of `lines` one-word lines.
  static QString wordList(test::TestWindow& w, int lines) {
    // The line count is part of the name, so lists of different lengths in one home do not
    // overwrite each other. A file that cannot be opened gives an empty path.
    const QString path = w.home->path() + QString("/words%1.txt").arg(lines);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    // The number of x goes round from 1 to 9: i = 0 gives "wordx", i = 8 gives "word" with nine x,
    // and i = 9 starts again at one.
    for (int i = 0; i < lines; ++i) file.write(QString("word%1\r\n").arg(QString(i % 9 + 1, 'x')).toUtf8());
    return path;
  }
  // Counts the pixels that are not pure white, with alpha masked off; a faint grey edge counts as
  // much as black.
  static int inkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) inked += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    return inked;
  }

 private slots:
  void wordArtRunReachesItsViewer() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    QVERIFY(w->readText(wordList(w, 80)));
    ws.panel.setValue("SizeBar3", 5);
    ws.random.seed(21);
    w->ChangeTab(2);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    w->startButton()->click();
    // The click returns while the run is still going, which is why its end is awaited below; the
    // wait gives up after 60 seconds.
    QVERIFY(w->engineBusy());
    QCOMPARE(w->progressWindow()->titleLabel()->text(), QString("Word Art"));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(w.errors.isEmpty());
    QVERIFY(w.notices.isEmpty());
    QCOMPARE(w->viewerTabs()->currentIndex(), int(WordViewerTab));
    const QImage result = w->viewer(WordViewerTab)->image();
    // The result is half the source on each side, rounded up: a source 301 wide gives (301 + 1) /
    // 2 = 151.
    QCOMPARE(result.size(), QSize((ws.SourceBitmap.width() + 1) / 2, (ws.SourceBitmap.height() + 1) / 2));
    QVERIFY(inkedPixels(result) > 500);  // the astronaut's dark parts are full of words
    QVERIFY(ws.result(Engine::Word).placed.PlacedCount() > 10);
    QVERIFY(QFileInfo::exists(QString::fromStdString(ws.folders.TempFolder + "/word32~.bmp")));
    QVERIFY(w->startButton()->isEnabled());
  }

  void wordArtRefusesAShortTextInAMessageBox() {
    test::TestWindow w;
    // 64 lines are still too few, and the notice has to name 63 for them.
    QVERIFY(w->readText(wordList(w, 64)));
    w->ChangeTab(2);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(!w->startEngine(Engine::Word));
    QCOMPARE(w.notices.size(), 1);
    QVERIFY2(w.notices.first().contains(" (63) "), qPrintable(w.notices.first()));
    QVERIFY(w.notices.first().startsWith("Number of lines"));
    QVERIFY(w->progressWindow() == nullptr);  // refused before any window opens
    QVERIFY(!w->engineBusy());
    QVERIFY(!w->viewer(WordViewerTab)->hasImage());
    // A refusal is not a run that failed: startEngine returns false and runFinished is not
    // emitted.
    QCOMPARE(finished.count(), 0);
  }

  void wordArtPreviewAndReadoutsFollowTheSliders() {
    test::TestWindow w;
    Panel& panel = w->workspace().panel;
    w->ChangeTab(2);
    QLabel* preview = w->wordArtView();
    QVERIFY(preview != nullptr);
    QCOMPARE(preview->size(), QSize(184, 219));
    QVERIFY(!preview->pixmap().isNull());
    const QImage before = preview->pixmap().toImage();

    panel.setValue("ThresholdBar", 235);  // only nearly black stays dark
    QCOMPARE(w->panelView().label("ThresholdBar")->text(), QString("Cut-off: 100%"));
    const QImage after = preview->pixmap().toImage();
    QVERIFY(after != before);
    // A different picture is not enough: with less of the source counted as dark, the preview must
    // also hold less ink.
    QVERIFY(inkedPixels(after) < inkedPixels(before));
    panel.setValue("DensityBar", 10);
    // The read-out is not the raw slider value: 10 reads as 0% here, as 235 reads as 100% for the
    // cut-off above.
    QCOMPARE(w->panelView().label("DensityBar")->text(), QString("Density:  0%"));
    panel.setValue("ContrastBar2", -100);  // flat grey at the mean: darker than the cut-off
    QVERIFY(preview->pixmap().toImage() != after);
  }

  void textArtFollowsItsTextIntoTheTextViewer() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    w->ChangeTab(5);
    auto* macro = qobject_cast<QComboBox*>(w->panelView().widget("MacroBox"));
    QCOMPARE(macro->count(), static_cast<int>(w->textArtFonts().size()));
    QVERIFY(macro->count() > 1);
    // The default project selects no face: the art font's face stands in, and says so.
    QCOMPARE(ws.panel.value("MacroBox"), -1);
    QCOMPARE(macro->placeholderText(), QString::fromStdString(ws.ArtFont.face));

    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    ws.panel.setText("ASCIIText", "Hi");
    QTRY_VERIFY(w->viewer(TextViewerTab)->hasImage());
    QCOMPARE(finished.count(), 1);  // one change, one run
    QCOMPARE(w->viewerTabs()->currentIndex(), int(TextViewerTab));
    QVERIFY(!ws.result(Engine::TextArt).textLines.empty());
    // The first line may hold nothing but x and blanks: the letters are built from the default
    // character, not from the text's own.
    QVERIFY(ws.result(Engine::TextArt).textLines.front().find_first_not_of(" x") == std::string::npos);
    QVERIFY(QFileInfo::exists(QString::fromStdString(ws.folders.TempFolder + "/text32~.bmp")));

    // A setting starts a new run too: the characters are the text's own now.
    ws.panel.setValue("OwnChrRadio", 1);
    QTRY_COMPARE(finished.count(), 2);
    bool own = false;
    // Either letter in one of the lines is enough, since find_first_of looks for one character out
    // of the set and not for the word.
    for (const std::string& line : ws.result(Engine::TextArt).textLines) own |= line.find_first_of("Hi") != std::string::npos;
    QVERIFY(own);

    // CharEdit keeps its first character only.
    ws.panel.setValue("UseXChrRadio", 1);
    ws.panel.setText("CharEdit", "#yz");
    QTRY_COMPARE(ws.panel.text("CharEdit"), std::string("#"));
    QTRY_VERIFY(ws.result(Engine::TextArt).textLines.front().find_first_not_of(" #") == std::string::npos);
    QVERIFY(w.errors.isEmpty());
    QVERIFY(w.opened.isEmpty());  // only the two buttons open a file
  }

  void textArtButtonsWriteAndOpenTheirResult() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    w->ChangeTab(5);
    ws.panel.setText("ASCIIText", "Ok");
    auto* notePad = w->findChild<QPushButton*>("NotePadBtn");
    auto* browser = w->findChild<QPushButton*>("BrowserBtn");
    QVERIFY(notePad && browser);
    QCOMPARE(notePad->text(), QString("Open in notepad"));

    notePad->click();
    // Checked without waiting: by the time click() returns, the text must be written and its path
    // handed over for opening.
    const QString text = QString::fromStdString(ws.folders.PicturesFolder + "/TextPadResult.txt");
    QCOMPARE(w.opened, QStringList{text});
    QFile written(text);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    QVERIFY(content.contains("x"));
    QVERIFY(content.endsWith("\r\n"));

    browser->click();
    const QString html = QString::fromStdString(ws.folders.PicturesFolder + "/HTMLResult.htm");
    QCOMPARE(w.opened.size(), 2);
    QCOMPARE(w.opened.last(), html);
    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(page.readAll().startsWith("<html>"));
    QVERIFY(w->viewer(TextViewerTab)->hasImage());
    QVERIFY(w.errors.isEmpty());
  }

  void textArtTooLargeIsAMessageAndKeepsTheView() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    ws.panel.setText("ASCIIText", "Big");
    QTRY_VERIFY(w->viewer(TextViewerTab)->hasImage());
    const QImage shown = w->viewer(TextViewerTab)->image();
    // 60 wide letters at these two sizes go past the bitmap limit; the result's lines are emptied
    // while the viewer keeps its old image.
    ws.panel.setValue("MacroSizeBar", 256);
    ws.panel.setValue("MicroSizeBar", 48);
    ws.panel.setText("ASCIIText", QString(60, 'W').toStdString());
    QTRY_VERIFY(!w.notices.isEmpty());
    QCOMPARE(w.notices.last(), QString("Bitmap too large.\nPlease try smaller values."));
    QVERIFY(w.errors.isEmpty());
    QCOMPARE(w->viewer(TextViewerTab)->image(), shown);
    QVERIFY(ws.result(Engine::TextArt).textLines.empty());
    QVERIFY(!w->engineBusy());
  }

  void spiralPreviewFollowsTheCircleSettings() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    w->ChangeTab(0);
    // The test starts on another viewer tab and with the centre off the middle, so that the jump
    // to the mosaic tab and the reset to 0.5 can be seen.
    w->ChangeViewerTab(ASCIIViewerTab);
    RasterViewer* viewer = w->viewer(MosViewerTab);
    QVERIFY(!viewer->hasImage());
    ws.CircleCenterX = 0.1;
    ws.panel.setValue("CircBox", 1);
    // Switching it on centres the spiral and shows it over the picture's area.
    QCOMPARE(ws.CircleCenterX, 0.5);
    QCOMPARE(ws.CircleCenterY, 0.5);
    QCOMPARE(w->viewerTabs()->currentIndex(), int(MosViewerTab));
    QVERIFY(viewer->hasImage());
    const QImage first = viewer->image();
    QCOMPARE(first.size(), QSize(ws.SourceBitmap.width(), ws.SourceBitmap.height()));
    QVERIFY(inkedPixels(first) > 100);
    // The spiral leaves its middle free, so the centre pixel stays white.
    QVERIFY((first.pixel(first.width() / 2, first.height() / 2) & 0xFFFFFF) == 0xFFFFFF);

    // Denser circles draw more dots; the read-out follows.
    ws.panel.setValue("CircRadBar", 50);
    QCOMPARE(w->panelView().label("CircRadBar")->text(), QString("Circle density: 50"));
    const QImage denser = viewer->image();
    QVERIFY(inkedPixels(denser) > inkedPixels(first));

    // Ctrl-click moves the centre and redraws.
    const QSize shown = viewer->image().size() * viewer->scale();
    // A quarter of the shown size from the image's corner is a quarter of the picture at any
    // scale: 400 pixels shown at 0.5 span 200, the click falls 50 in, and 50 / 200 = 0.25. The
    // tolerance of 0.02 below takes up the rounding to whole screen pixels.
    const QPoint at = viewer->imageOrigin() + QPoint(shown.width() / 4, shown.height() / 4);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QVERIFY(std::abs(ws.CircleCenterX - 0.25) < 0.02);
    QVERIFY(std::abs(ws.CircleCenterY - 0.25) < 0.02);
    QVERIFY(viewer->image() != denser);

    // Off, the sliders leave the viewer alone.
    ws.panel.setValue("CircBox", 0);
    // Taken after the switch-off, so that only the slider's effect is compared.
    const QImage kept = viewer->image();
    ws.panel.setValue("CircRadBar", 10);
    QCOMPARE(viewer->image(), kept);
    QVERIFY(w.errors.isEmpty());
  }

  void startRunsTheSpiralWhenCircBoxIsChecked() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    ws.panel.setValue("SizeBar", 5);
    ws.panel.setValue("CircBox", 1);
    ws.random.seed(5);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(w.errors.isEmpty());
    QCOMPARE(w->viewer(MosViewerTab)->image().size(),
             QSize((ws.SourceBitmap.width() + 1) / 2, (ws.SourceBitmap.height() + 1) / 2));
    // Characters along a spiral are turned; rows are not.
    std::size_t turned = 0;
    const PlacedList& placed = ws.result(Engine::TextMosaic).placed;
    // Each turned character adds 1. More than half must be turned, so of 101 placed at least 51.
    for (const TPlaced& p : placed.entries()) turned += p.Angle != 0;
    QVERIFY(placed.PlacedCount() > 100);
    QVERIFY(turned > placed.PlacedCount() / 2);
  }
};

}  // namespace rw

QTEST_MAIN(rw::ArtRunsTest)
#include "art_runs_test.moc"
