// Engine runs from the window: the result in its viewer, the files a run leaves, a second
// Start while busy, and stopping a run with Cancel or Escape.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "gui_test_support.h"

namespace rw {

// Starts engine runs from a test window and checks what they leave in the viewers, the workspace
// and the temporary folder. A run goes on after startEngine() returns, and runFinished reports its
// end with true for a full run and false for a stopped one. To act in the middle of a run, a test
// installs a Gate's hook before starting, waits until the gate is reached, acts, releases the gate
// and only then waits for runFinished. Each test has its own TestWindow, whose errors list
// collects the messages a run or a save raises.
class RunsTest : public QObject {
  Q_OBJECT

 private:
  // The mosaic engine's bitmap; the Ascii engine writes asci32~.bmp in the same folder.
  static QString tempResult(test::TestWindow& w) {
    return QString::fromStdString(w->workspace().folders.TempFolder + "/mosa32~.bmp");
  }
  static QString rowText(test::TestWindow& w) {
    return QString::fromStdString(w->workspace().folders.PicturesFolder + "/Runewoven_text.txt");
  }
  static QString sizeLabel(test::TestWindow& w) { return w->readoutLabel("Label2")->text(); }

 private slots:
  void mosaicRunShowsItsResult() {
    test::TestWindow w;
    w->ChangeTab(0);
    // The spy has to exist before the run starts, since it records only signals emitted after it
    // is connected.
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(w->engineBusy());
    QVERIFY(w->progressWindow() != nullptr);
    QCOMPARE(w->progressWindow()->size(), QSize(450, 110));
    QCOMPARE(w->progressWindow()->windowTitle(), QString("Please wait"));
    QCOMPARE(w->progressWindow()->cancelButton()->text(), QString("Cancel"));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(!w->engineBusy());
    QVERIFY(w->progressWindow()->isHidden());
    QVERIFY(w.errors.isEmpty());

    // The result is in the mosaic viewer at the scaled size, and its files are written.
    const Workspace& ws = w->workspace();
    // The test leaves the size slider at its starting position, so the source's own size is the
    // one expected.
    QCOMPARE(w->viewer(MosViewerTab)->image().size(),
             QSize(ws.SourceBitmap.width(), ws.SourceBitmap.height()));
    QCOMPARE(w->viewerTabs()->currentIndex(), int(MosViewerTab));
    QVERIFY(QFileInfo::exists(tempResult(w)));
    QVERIFY(QFileInfo::exists(rowText(w)));
    QVERIFY(ws.ResultMade);
    QVERIFY(ws.result(Engine::TextMosaic).placed.PlacedCount() > 0);
    QVERIFY(ws.placed.PlacedCount() == 0);  // only the running engine's list
    QVERIFY(sizeLabel(w).startsWith("Mosaic size: "));
    QVERIFY(!w->startButton()->parentWidget()->isHidden());
    QVERIFY(w->startButton()->isEnabled());

    // Ctrl-click on the mosaic viewer places the centre of the circular text.
    RasterViewer* viewer = w->viewer(MosViewerTab);
    const QSize shown = viewer->image().size() * viewer->scale();
    // A point a quarter across and halfway down the picture as drawn, moved by the picture's
    // origin into viewport coordinates. The centre is stored as fractions of the picture, so 0.25
    // and 0.5 are expected; the tolerance takes up the whole-pixel rounding, as 127 of 510 pixels
    // is 0.249.
    const QPoint at = viewer->imageOrigin() + QPoint(shown.width() / 4, shown.height() / 2);
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QVERIFY(std::abs(ws.CircleCenterX - 0.25) < 0.02);
    QVERIFY(std::abs(ws.CircleCenterY - 0.5) < 0.02);
  }

  void secondStartWhileBusyIsIgnored() {
    test::TestWindow w;
    test::Gate gate;
    w->setRunHook(gate.hook());
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    // Holding the run here ensures that the engine is still busy during the attempts below,
    // however fast the machine is.
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached(), 30000);
    ProgressWindow* first = w->progressWindow();
    QVERIFY(!w->startEngine(Engine::TextMosaic));
    // This call returns nothing, so its being ignored shows only in the unchanged progress window
    // and in the single finish counted below.
    w->StartClicked();  // the button's way in, and F5's
    QVERIFY(!w->startEngine(Engine::Ascii));
    QCOMPARE(w->progressWindow(), first);  // no second progress window either
    gate.release();
    QVERIFY(finished.wait(60000));
    // Keeps the event loop going a little longer, so that a further runFinished has time to arrive
    // before the count.
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);  // exactly one run finished
    QVERIFY(!w->engineBusy());
    QVERIFY(w->startEngine(Engine::TextMosaic));  // and a new one may start afterwards
    QVERIFY(finished.wait(60000));
  }

  void cancelStopsTheRunAndShowsThePartialResult() {
    test::TestWindow w;
    test::Gate gate;
    w->setRunHook(gate.hook());
    const QString before = sizeLabel(w);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached(), 30000);
    // The gauge is updated while the event loop runs. Waiting for it to leave zero confirms that
    // the run has made progress, so there is a partial result to keep.
    QTRY_VERIFY(w->progressWindow()->gauge()->value() > 0);
    w->progressWindow()->cancelButton()->click();
    // Checked before the gate opens: the run is still held, so it must be Cancel that hid the
    // window and not the end of the run.
    QVERIFY(w->progressWindow()->isHidden());  // Cancel closes the window at once
    gate.release();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    QVERIFY(w.errors.isEmpty());
    QVERIFY(w->viewer(MosViewerTab)->hasImage());
    QVERIFY(QFileInfo::exists(tempResult(w)));   // the partial mosaic is kept
    QVERIFY(!QFileInfo::exists(rowText(w)));     // the row text only after a full run
    QCOMPARE(sizeLabel(w), before);              // nor the statistics
    QVERIFY(!w->engineBusy());
  }

  void aCancelBeforeTheFirstRowKeepsThePreviousResult() {
    test::TestWindow w;
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(finished.wait(60000));
    // A copy, because the workspace's picture is what the later runs could replace.
    const Bitmap32 first = w->workspace().result(Engine::TextMosaic).picture;
    const std::size_t firstPlaced = w->workspace().result(Engine::TextMosaic).placed.PlacedCount();
    QVERIFY(!first.empty() && firstPlaced > 0);
    // An unreadable file gives an empty array. The check for emptiness below is therefore needed,
    // or two failed reads would compare as equal.
    auto bytesOf = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray untextured = bytesOf(tempResult(w));  // what "Apply" textures
    QVERIFY(!untextured.isEmpty());

    test::Gate gate;
    // With true the gate holds the run before anything is drawn. The cancel then leaves nothing
    // new to show, and the picture, the placed list, the viewer and the file must all stay those
    // of the first run.
    w->setRunHook(gate.hook(true));
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached(), 30000);
    w->progressWindow()->cancelButton()->click();
    gate.release();
    QVERIFY(finished.wait(60000));
    // The first run's signal is still at the front of the spy, so the cancelled run is read from
    // the back.
    QCOMPARE(finished.last().at(0).toBool(), false);
    QVERIFY(w->workspace().result(Engine::TextMosaic).picture == first);
    QCOMPARE(w->workspace().result(Engine::TextMosaic).placed.PlacedCount(), firstPlaced);
    QCOMPARE(w->viewer(MosViewerTab)->image(), toQImage(first));
    QCOMPARE(w->statusBarPanel("StatusPanel")->text(), QString("Cancelled"));
    QVERIFY(bytesOf(tempResult(w)) == untextured);
    // The run's working file must not stay behind beside the result it did not replace.
    QVERIFY(!QFileInfo::exists(tempResult(w) + ".run"));

    // A cancel after the first row keeps what was drawn, as before.
    test::Gate later;
    // A fresh gate is needed, since the one above has already been released. This one holds after
    // the first row, so the cancelled run has something of its own to leave, and both the picture
    // and the file change.
    w->setRunHook(later.hook());
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QTRY_VERIFY_WITH_TIMEOUT(later.reached(), 30000);
    w->cancelRun();
    later.release();
    QVERIFY(finished.wait(60000));
    QVERIFY(!(w->workspace().result(Engine::TextMosaic).picture == first));
    QVERIFY(bytesOf(tempResult(w)) != untextured);
  }

  void thePictureGrowsInItsViewerWhileTheRunGoesOn() {
    test::TestWindow w;
    // The first row waits long enough for a view to be due; the second holds the run.
    auto rows = std::make_shared<std::atomic<int>>(0);
    test::Gate gate;
    GuiRunContext::Hook hold = gate.hook();
    w->setRunHook([rows, hold](GuiRunContext& run) {
      // Calls made before any progress are not counted, so row 1 is the first with something
      // drawn. It sleeps and goes on; the second call is the one that stops at the gate.
      if (run.position() <= 0) return;
      const int row = ++*rows;
      if (row == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (row >= 2) hold(run);
    });
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(!w->viewer(MosViewerTab)->hasImage());
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached(), 30000);
    // The viewer was empty before the start and the run is still held, so an image here can only
    // be a view of the unfinished picture.
    QTRY_VERIFY(w->viewer(MosViewerTab)->hasImage());
    QCOMPARE(finished.count(), 0);
    QVERIFY(w->statusBarPanel("StatusPanel")->text().endsWith("..."));
    gate.release();
    QVERIFY(finished.wait(60000));
  }

  void escapeStopsTheRunAndLeavesTheWindowToItsEnd() {
    test::TestWindow w;
    // Unlike the other tests here, this one shows the window, as it sends a key press to it and
    // asks whether the progress window is really visible.
    w->show();
    test::Gate gate;
    w->setRunHook(gate.hook());
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached(), 30000);
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    // The opposite of the Cancel button, which hides the window at once: here it stays until the
    // released run has ended.
    QVERIFY(w->progressWindow()->isVisible());  // Escape stops the job, the job closes it
    gate.release();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    QVERIFY(w->progressWindow()->isHidden());
    QVERIFY(w->viewer(MosViewerTab)->hasImage());
    // Below the first rows the result is still bare background: the run stopped early.
    const QImage image = w->viewer(MosViewerTab)->image();
    const int rowPitch = w->workspace().panel.value("LineDistBar");
    int inked = 0;
    // Starts four line distances down, beyond what the run could draw before it stopped; at a
    // distance of 38 that is y = 152. Looking at one pixel in three both ways keeps the scan
    // short, and the mask drops the alpha byte so that only the colour is compared with white.
    for (int y = 4 * rowPitch; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) inked += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    QCOMPARE(inked, 0);
  }

  void engineErrorsAreShown() {
    test::TestWindow w;
    w->workspace().SourceBitmap = Bitmap32();
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    // The start itself succeeds even without a picture. The error comes from the run, which must
    // still emit runFinished and free the engine and the button.
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(finished.wait(30000));
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(!w.errors.first().isEmpty());
    QVERIFY(!w->engineBusy());
    QVERIFY(w->startButton()->isEnabled());
  }

  void asciiRunShowsItsResult() {
    test::TestWindow w;
    w->ChangeTab(1);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    // No engine is named here: the open page decides, and page 1 must lead to Ascii. An ignored
    // click would show as a timeout of the wait below.
    w->StartClicked();
    QVERIFY(finished.wait(60000));
    QVERIFY(w.errors.isEmpty());
    QVERIFY(w->viewer(ASCIIViewerTab)->hasImage());
    QCOMPARE(w->workspace().ActiveEngine, Engine::Ascii);
    QVERIFY(!w->workspace().result(Engine::Ascii).textLines.empty());
    QVERIFY(QFileInfo::exists(QString::fromStdString(w->workspace().folders.TempFolder + "/asci32~.bmp")));
  }

  void savePictureWritesTheViewersResult() {
    test::TestWindow w;
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(!w->savePicture(w.home->path() + "/nothing.png"));  // no result yet
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(finished.wait(60000));
    // The name has no extension, and savePicture() adds .png, as the file read back shows. The
    // folder is made first, before anything is saved into it.
    const QString file = w.home->path() + "/out/result";
    QDir().mkpath(w.home->path() + "/out");
    QVERIFY(w->savePicture(file));
    QImage saved(file + ".png");
    QCOMPARE(saved.size(), w->viewer(MosViewerTab)->image().size());

    // The word panel opened over the mosaic: the picture saved is still the one on show.
    w->ChangeTab(2);
    QCOMPARE(w->currentViewerPage(), int(MosViewerTab));
    QVERIFY(w->savePicture(w.home->path() + "/out/again.png"));
    QCOMPARE(QImage(w.home->path() + "/out/again.png").size(), saved.size());
    // A viewer with nothing on it has nothing to save.
    w->ChangeViewerTab(WordViewerTab);
    // The errors add up over the test: one from the save before any result, and one from this
    // empty viewer. The two good saves add none.
    QVERIFY(!w->savePicture(w.home->path() + "/out/word.png"));
    QCOMPARE(w.errors.size(), 2);
  }

  void leavingTheDensityMaskStaysOnTheMosaicViewer() {
    test::TestWindow w;
    Panel& panel = w->workspace().panel;
    // Set through the Panel and not the combo box, so the viewer page must follow the value
    // itself: 3 opens the mask page and 0 leads back to the mosaic.
    panel.setValue("MatchBox", 3);
    QCOMPARE(w->currentViewerPage(), int(MaskTab));
    panel.setValue("MatchBox", 0);
    QCOMPARE(w->currentViewerPage(), int(MosViewerTab));
    // The window is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the panel would appear if the window were shown.
    QVERIFY(w->zoomPanel()->isVisibleTo(w.window.get()));
  }
};

}  // namespace rw

// Supplies the application object whose event loop the waits above depend on. The moc output
// included below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(rw::RunsTest)
#include "runs_test.moc"
