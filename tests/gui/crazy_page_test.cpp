// The crazy characters' page: the automatic run reaching the canvas view, painting with the
// mouse, the keys that choose the tool and undo, "Clear", the transparency slider under the
// viewers and the limits' square.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <vector>

#include "engines/crazy_characters.h"
#include "gui/crazy_canvas_view.h"
#include "gui/crazy_limit_square.h"
#include "gui/crazy_page.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui_test_support.h"
#include "platform/utf.h"

namespace rw {

namespace {

// The window on the Crazy page, shown so that the canvas view has a size to paint in.
struct CrazyWindow : test::TestWindow {
  // The fixed seed gives the random choices the same start in every test; seeding comes last,
  // after the page and viewer are chosen.
  CrazyWindow() {
    window->resize(1100, 760);
    window->show();
    window->ChangeTab(3);
    window->ChangeViewerTab(CrazyViewerTab);
    window->workspace().random.seed(7);
  }
  Workspace& ws() { return window->workspace(); }
  CrazyCanvasView* view() { return window->crazyView(); }
  PlacedList& placed() { return crazyPlaced(ws()); }
  // Returns a copy, so a drawing taken before a stroke stays as it was while the layer is painted
  // on.
  Bitmap32 drawing() { return ws().crazy.canvas.layer(CrazyState::kDrawingLayer); }

  // Where a canvas pixel shows in the view.
  QPoint onScreen(int x, int y) {
    // Canvas pixels are scaled and then moved by the picture's corner: with the corner at (20, 10)
    // and a scale of 0.5, canvas (100, 120) shows at (20 + 50, 10 + 60) = (70, 70).
    const QPoint origin = view()->imageOrigin();
    return {origin.x() + qRound(x * view()->scale()), origin.y() + qRound(y * view()->scale())};
  }
  // A stroke through canvas points, the button held a few timer ticks at each.
  void stroke(const std::vector<QPoint>& points) {
    // The list must not be empty, as its first and last points are used unchecked. Events go to
    // the viewport, in the coordinates that onScreen gives.
    QWidget* port = view()->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, onScreen(points[0].x(), points[0].y()));
    for (const QPoint& p : points) {
      QTest::mouseMove(port, onScreen(p.x(), p.y()));
      // The wait keeps the event loop turning, so that timers can fire while the button is held; a
      // plain sleep would block them.
      QTest::qWait(70);
    }
    QTest::mouseRelease(port, Qt::LeftButton, {}, onScreen(points.back().x(), points.back().y()));
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view()->viewport(), k, mods); }
  // The view shows exactly the canvas: the changed rectangles reached the screen.
  bool viewShowsCanvas() {
    return view()->image().convertToFormat(QImage::Format_RGB32) ==
           toQImage(ws().crazy.canvas.composite());
  }
};

// The two strokes lie apart, A in rows 120 to 200 and B in rows 380 to 410, so undoing B can be
// told from touching A.
const std::vector<QPoint> kStrokeA = {{100, 120}, {160, 150}, {220, 170}, {280, 200}};
const std::vector<QPoint> kStrokeB = {{300, 380}, {360, 400}, {420, 410}};

// Compares colour without alpha. The loops run over a's size, so b must be at least as large.
int changedPixels(const Bitmap32& a, const Bitmap32& b) {
  int changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) changed += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  }
  return changed;
}

}  // namespace

// Plays mouse and key events to the canvas view and checks the placed list, the drawing layer and
// the image in the view against one another. Each test builds its own CrazyWindow, so no drawing
// carries over.
class CrazyPageTest : public QObject {
  Q_OBJECT

 private slots:
  void automaticRunFromStartDrawsOnTheCanvas() {
    CrazyWindow w;
    w.ws().panel.setValue("FontSizeBar4", 32);
    const QImage before = w.view()->image().copy();  // the view's picture changes in place
    QVERIFY(!before.isNull());  // the picture shows under the empty drawing
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    w->startButton()->click();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QVERIFY(w.errors.isEmpty());
    QCOMPARE(w->viewerTabs()->currentIndex(), int(CrazyViewerTab));
    QVERIFY(w.placed().PlacedCount() > 50);
    QVERIFY(w.viewShowsCanvas());
    QVERIFY(changedPixels(toBitmap(before), toBitmap(w.view()->image())) > 5000);
    // The next stroke paints on the drawing the run left, in the same placed list.
    const std::size_t afterRun = w.placed().PlacedCount();
    w.stroke(kStrokeB);
    QVERIFY(w.placed().PlacedCount() > afterRun);
    QVERIFY(w.viewShowsCanvas());
  }

  void strokesPaintAndCtrlZUndoesOnlyTheLast() {
    CrazyWindow w;
    const Bitmap32 blank = w.drawing();
    w.stroke(kStrokeA);
    const std::size_t afterA = w.placed().PlacedCount();
    // Stroke A has four points and is held for 70 ms at each, so at least one character per point
    // is expected.
    QVERIFY(afterA >= 4);
    const Bitmap32 drawnA = w.drawing();
    QVERIFY(changedPixels(blank, drawnA) > 200);
    QVERIFY(w.viewShowsCanvas());

    w.stroke(kStrokeB);
    QVERIFY(w.placed().PlacedCount() > afterA);
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.placed().PlacedCount(), afterA);
    // Undo has to bring back both the list and the pixels; either alone would leave the drawing
    // and its record apart.
    QCOMPARE(changedPixels(drawnA, w.drawing()), 0);
    QVERIFY(w.viewShowsCanvas());
    w.key(Qt::Key_Z, Qt::ControlModifier);  // one step only: stroke A stays
    QCOMPARE(w.placed().PlacedCount(), afterA);
    QCOMPARE(changedPixels(drawnA, w.drawing()), 0);
  }

  void shiftErasesAndTheKeysChooseTheCursor() {
    CrazyWindow w;
    const Bitmap32 blank = w.drawing();
    w.stroke(kStrokeA);
    const std::size_t placed = w.placed().PlacedCount();
    const int drawn = changedPixels(blank, w.drawing());

    QWidget* port = w.view()->viewport();
    const auto cursorImage = [&] { return port->cursor().pixmap().toImage(); };
    const QImage pencil = cursorImage();
    QVERIFY(!pencil.isNull());
    QTest::keyPress(port, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(w.ws().PaintTool, 1);
    QVERIFY(!cursorImage().isNull() && cursorImage() != pencil);
    // The stroke's own mouse events carry no modifier, so it erases by the tool that the key press
    // before it chose.
    w.stroke(kStrokeA);
    QTest::keyRelease(port, Qt::Key_Shift);
    QCOMPARE(w.ws().PaintTool, 0);
    // Erasing need not restore each pixel: of 900 drawn, fewer than 300 may still differ from the
    // blank drawing.
    QVERIFY(changedPixels(blank, w.drawing()) < drawn / 3);
    QCOMPARE(w.placed().PlacedCount(), placed);  // erased characters stay listed
    QVERIFY(w.viewShowsCanvas());

    QTest::keyPress(port, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(w.ws().PaintTool, 2);
    QCOMPARE(port->cursor().shape(), Qt::IBeamCursor);
    QTest::keyRelease(port, Qt::Key_Shift, Qt::ControlModifier);
    QCOMPARE(w.ws().PaintTool, 0);
    QCOMPARE(cursorImage(), pencil);

    // Elsewhere the keys belong to the other pages.
    w->ChangeTab(0);
    QTest::keyPress(port, Qt::Key_Shift, Qt::ShiftModifier);
    QCOMPARE(w.ws().PaintTool, 0);
    QTest::keyRelease(port, Qt::Key_Shift);
  }

  void pageKeysStepThroughTheTextLines() {
    CrazyWindow w;
    Workspace& ws = w.ws();
    QVERIFY(ws.TextLastIndex() >= 2);
    const auto shown = [&] { return ws.panel.text("WordEdit"); };
    const auto line = [&](int i) { return toUtf8(ws.TextLines[static_cast<std::size_t>(i)]); };
    // The index goes 0, 1, 2, 1, 0 and then stays at 0: Page Up on the first line neither wraps
    // round nor goes below it.
    const struct {
      Qt::Key key;
      int line;
    } steps[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_PageUp, 1},
                 {Qt::Key_PageUp, 0}, {Qt::Key_PageUp, 0}};
    for (const auto& step : steps) {
      w.key(step.key);
      QCOMPARE(ws.crazy.WordEditIndex, step.line);
      QCOMPARE(shown(), line(step.line));
    }
  }

  void clearEmptiesTheDrawing() {
    CrazyWindow w;
    const Bitmap32 blank = w.drawing();
    w.stroke(kStrokeA);
    QVERIFY(w.placed().PlacedCount() > 0);
    auto* clear = w->findChild<QPushButton*>("ClearBtn");
    QVERIFY(clear != nullptr && clear->isEnabled());
    clear->click();
    QCOMPARE(w.placed().PlacedCount(), std::size_t(0));
    QCOMPARE(changedPixels(blank, w.drawing()), 0);
    QVERIFY(w.viewShowsCanvas());
    w.key(Qt::Key_Z, Qt::ControlModifier);  // nothing comes back that the list lacks
    QCOMPARE(changedPixels(blank, w.drawing()), 0);
  }

  void transparencySliderShowsOnTheCrazyPageOnly() {
    CrazyWindow w;
    auto* slider = qobject_cast<QSlider*>(w->panelView().widget("TransBar"));
    QVERIFY(slider != nullptr);
    for (int panel = 0; panel < 7; ++panel) {
      w->ChangeTab(panel);
      QCOMPARE(slider->isVisible(), panel == 3);
      QCOMPARE(w->panelView().label("TransBar")->isVisible(), panel == 3);
    }
    w.stroke(kStrokeA);
    const QImage faint = w.view()->image().copy();
    // The slider runs against opacity: 0 on it means 255 on the drawing layer.
    slider->setValue(0);  // an opaque drawing hides the picture
    QCOMPARE(w.ws().crazy.canvas.opacity(CrazyState::kDrawingLayer), 255);
    QVERIFY(w.viewShowsCanvas());
    QVERIFY(w.view()->image() != faint);
  }

  void limitsShadeTheColourSquare() {
    CrazyWindow w;
    Panel& panel = w.ws().panel;
    CrazyLimitSquare* square = w->crazyPage()->limitSquare();
    panel.setValue("LumLimitBar", 50);
    panel.setValue("SatLimitBar", 40);
    // The rectangle is left, top, right, bottom in a square of 70 pixels a side: 40% of 70 puts
    // the saturation edge at 28, and 50% of 70 puts the luminance edge at 35.
    QCOMPARE(square->excluded(0), (CanvasRect{0, 35, 28, 70}));
    QVERIFY(square->excluded(1).empty());
    QVERIFY(w->panelView().label("LumLimitBar")->text().endsWith(": 50%"));
    panel.setValue("InvertBox", 1);
    QVERIFY(square->excluded(0).empty());
    // Inverted, the shaded part moves to the other side of column 28, in the same rows, and the
    // second rectangle holds it instead of the first.
    QCOMPARE(square->excluded(1), (CanvasRect{28, 35, 70, 70}));
  }
};

}  // namespace rw

QTEST_MAIN(rw::CrazyPageTest)
#include "crazy_page_test.moc"
