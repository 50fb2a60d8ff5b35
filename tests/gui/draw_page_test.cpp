// The draw art's page: the pen on the canvas view (Shift erases, Ctrl+Z undoes one stroke),
// the grid size and its read-out, the layer boxes, "Clear", "Trace outlines", the candidate
// characters' field and a run from Start.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

#include "engines/draw_canvas.h"
#include "gui/draw_canvas_view.h"
#include "gui/draw_page.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui_test_support.h"

namespace rw {

namespace {

// The window on the Draw page, shown so that the canvas view has a size to paint in.
struct DrawWindow : test::TestWindow {
  DrawWindow() {
    window->resize(1100, 760);
    window->show();
    window->ChangeTab(4);
    window->ChangeViewerTab(DrawViewerTab);
  }
  Workspace& ws() { return window->workspace(); }
  DrawCanvasView* view() { return window->drawView(); }
  const Bitmap32& lines() { return ws().draw.canvas.layer(DrawState::kLinesLayer); }
  // Masking off the alpha byte leaves the colour, so a pixel counts as soon as it is not pure
  // white, however faint, and an erased white pixel drops out again.
  int inked() {
    int n = 0;
    for (std::size_t i = 0; i < lines().pixelCount(); ++i) n += (lines().data()[i] & 0xFFFFFF) != 0xFFFFFF;
    return n;
  }

  void stroke(const std::vector<QPoint>& points, Qt::KeyboardModifiers mods = {}) {
    test::paintStroke(*view(), points, mods);
  }
  bool viewShowsCanvas() {
    // QImage equality depends on the pixel format too, so the view's image is brought to the
    // composite's RGB32 first.
    return view()->image().convertToFormat(QImage::Format_RGB32) ==
           toQImage(ws().draw.canvas.composite());
  }
};

// The strokes cross at (250, 100), so drawing the second adds ink everywhere but at the crossing.
const std::vector<QPoint> kAcross = {{40, 100}, {200, 100}, {400, 100}};
const std::vector<QPoint> kDown = {{250, 40}, {250, 200}, {250, 400}};

}  // namespace

// Each slot builds its own DrawWindow, so no drawing or undo state passes from one test to the
// next.
class DrawPageTest : public QObject {
  Q_OBJECT

 private slots:
  void penDrawsShiftErasesAndCtrlZUndoesOneStroke() {
    DrawWindow w;
    QVERIFY(!w.ws().draw.canvas.empty());  // built for the picture at start
    QCOMPARE(w.inked(), 0);
    w.stroke(kAcross);
    const int across = w.inked();
    // The stroke runs 360 pixels, from x = 40 to x = 400, so even a thin pen must pass 300.
    QVERIFY(across > 300);
    QVERIFY(w.viewShowsCanvas());
    // This has to be a copy: lines() returns a reference to the live layer, which the next stroke
    // changes.
    const Bitmap32 afterAcross = w.lines();

    w.stroke(kDown);
    QVERIFY(w.inked() > across);
    QTest::keyClick(w.view()->viewport(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.lines(), afterAcross);
    QVERIFY(w.viewShowsCanvas());
    QTest::keyClick(w.view()->viewport(), Qt::Key_Z, Qt::ControlModifier);  // one step only
    QCOMPARE(w.lines(), afterAcross);

    w.stroke({{100, 100}, {300, 100}}, Qt::ShiftModifier);
    QVERIFY(w.inked() < across);
    // (200, 100) lies mid-way along the erased stretch. Unlike inked(), this compares the alpha as
    // well: erasing must leave opaque white.
    QCOMPARE(w.lines().pixel(200, 100), 0xFFFFFFFFu);
  }

  void fontSizeSetsThePenClearsTheDrawingAndShowsTheGrid() {
    DrawWindow w;
    w.stroke(kAcross);
    QVERIFY(w.inked() > 0);
    w.ws().panel.setValue("FontSizeBar5", 24);
    QCOMPARE(w.ws().panel.value("PenThickBar"), 6);
    QCOMPARE(w.inked(), 0);
    auto* readout = w->findChild<QLabel*>("DrawGridLbl");
    QVERIFY(readout != nullptr);
    QCOMPARE(readout->text(), QString("Mosaic size: %1 x %2")
                                  .arg(w.ws().draw.DrawColumns)
                                  .arg(w.ws().draw.DrawRows));
    QVERIFY(w.viewShowsCanvas());
  }

  void layerBoxesAndClearReachTheCanvas() {
    DrawWindow w;
    w.stroke(kAcross);
    w.ws().panel.setValue("GridLayerBox", 0);
    QVERIFY(!w.ws().draw.canvas.visible(DrawState::kGridLayer));
    w.ws().panel.setValue("DrawLayerBox", 0);
    QVERIFY(!w.ws().draw.canvas.visible(DrawState::kLinesLayer));
    QVERIFY(w.viewShowsCanvas());
    w->findChild<QPushButton*>("ClearDrawBtn")->click();
    // inked() reads the lines layer itself, not the composite, so this proves that "Clear" wipes
    // the layer even while its box is off.
    QCOMPARE(w.inked(), 0);
  }

  void traceThenStartWritesLineCharacters() {
    DrawWindow w;
    w.ws().panel.setValue("PenThickBar", 3);
    w->findChild<QPushButton*>("TraceBtn")->click();
    QVERIFY(w.inked() > 1000);
    QVERIFY(w.viewShowsCanvas());
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    w->startButton()->click();
    // wait() needs a signal that arrives while it runs, so the run has to finish through the event
    // loop and not inside click().
    QVERIFY(finished.wait(60000));
    QVERIFY(w.errors.isEmpty());
    const EngineResult& result = w.ws().result(Engine::Draw);
    QCOMPARE(static_cast<int>(result.textLines.size()), w.ws().draw.DrawRows);
    QVERIFY(result.placed.PlacedCount() > 50);
    QVERIFY(w.viewShowsCanvas());
  }

  void candidateFieldKeepsItsRulesAtEveryKey() {
    DrawWindow w;
    auto* edit = qobject_cast<QLineEdit*>(w->panelView().widget("SignEdit"));
    QVERIFY(edit != nullptr);
    w.ws().panel.setText("SignEdit", std::string(150, 'x'));
    // End types nothing, yet it is enough to cut the 150 characters to 100: the rule runs on key
    // presses, not just on typed text.
    QTest::keyClick(edit, Qt::Key_End);
    QCOMPARE(edit->text(), QString(100, 'x'));
    w.ws().panel.setText("SignEdit", "");
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Home);
    // The doubled backslash is one character, so an emptied field gets these eight candidates
    // back.
    QCOMPARE(edit->text(), QString("\\|/-_=+o"));
  }
};

}  // namespace rw

QTEST_MAIN(rw::DrawPageTest)
#include "draw_page_test.moc"
