// The density mask's page: painting with the pencil, the eraser and the bucket through the
// mouse, undo (button and Ctrl+Z) and "Clear", saving and opening a mask, and a text mosaic
// whose character sizes follow the painted mask.
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <vector>

#include "gui/mask_canvas_view.h"
#include "gui/mask_page.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui_test_support.h"
#include "sources/density_mask.h"

namespace rw {

namespace {

// The window on the density-mask tab (the mosaic's fourth match engine), shown so that the
// view has a size to paint in.
struct MaskWindow : test::TestWindow {
  MaskWindow() {
    window->resize(1100, 760);
    window->show();
    window->ChangeTab(0);
    ws().panel.setValue("MatchBox", 3);
  }
  Workspace& ws() { return window->workspace(); }
  MaskCanvasView& view() { return *window->maskView(); }
  MaskPage& page() { return *window->maskPage(); }
  const Bitmap32& mask() { return ws().DensMask.layer(1); }
  int width() { return ws().SourceBitmap.width(); }
  int height() { return ws().SourceBitmap.height(); }
  int black() {
    int n = 0;
    for (std::size_t i = 0; i < mask().pixelCount(); ++i) n += (mask().data()[i] & 0xFF) < 128;
    return n;
  }
  bool viewShowsMask() {
    return view().image().convertToFormat(QImage::Format_RGB32) ==
           toQImage(ws().DensMask.composite());
  }
  void press(const char* button) {
    auto* b = qobject_cast<QAbstractButton*>(window->panelView().widget(button));
    if (b == nullptr) b = window->findChild<QAbstractButton*>(button);
    QVERIFY2(b != nullptr, button);
    b->click();
  }
  // A line down the middle, from edge to edge: the bucket then fills one half only.
  void splitDownTheMiddle() {
    const int x = width() / 2;
    test::paintStroke(view(), {{x, 0}, {x, height() / 2}, {x, height() - 1}});
  }
};

}  // namespace

class DensityMaskPageTest : public QObject {
  Q_OBJECT

 private slots:
  void theMaskTabShowsThePictureUnderAWhiteMask() {
    MaskWindow w;
    QCOMPARE(w->currentViewerPage(), int(MaskTab));
    QVERIFY(!w.ws().DensMask.empty());
    QCOMPARE(w.mask().width(), w.width());
    QCOMPARE(w.black(), 0);
    QVERIFY(w.viewShowsMask());
    QVERIFY(w.view().scale() > 0 && w.view().scale() == w.view().fitScale());
    QVERIFY(w->findChild<QWidget*>("MaskPanel")->isVisibleTo(w.window.get()));
  }

  void pencilEraserBucketUndoAndClear() {
    MaskWindow w;
    w.ws().panel.setValue("MaskBar", 6);
    w.splitDownTheMiddle();
    const int line = w.black();
    QVERIFY(line >= w.height() * 5);  // six pixels wide, less the rounding of its ends
    QVERIFY(w.viewShowsMask());
    const Bitmap32 afterLine = w.mask();

    // The eraser takes a piece of the line away.
    w.press("MaskEraseBtn");
    QCOMPARE(w.ws().PaintTool, 1);
    const int x = w.width() / 2;
    test::paintStroke(w.view(), {{x - 20, 10}, {x + 20, 10}});
    QVERIFY(w.black() < line);
    QCOMPARE(w.mask().pixel(x, 10), 0xFFFFFFFFu);
    QTest::keyClick(w.view().viewport(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.mask(), afterLine);

    // The bucket fills the left half up to the line; one undo step only.
    w.press("MaskFillBtn");
    QCOMPARE(w.ws().PaintTool, 2);
    test::paintStroke(w.view(), {{w.width() / 4, w.height() / 2}});
    QCOMPARE(w.mask().pixel(5, 5) & 0xFFFFFF, 0u);
    QCOMPARE(w.mask().pixel(w.width() - 5, 5), 0xFFFFFFFFu);
    QVERIFY(w.viewShowsMask());
    w.press("UndoBtn");
    QCOMPARE(w.mask(), afterLine);
    w.press("UndoBtn");
    QCOMPARE(w.mask(), afterLine);
    QVERIFY(w.viewShowsMask());

    // "Clear" whitens everything and takes the pencil again.
    w.press("MaskRestartBtn");
    QCOMPARE(w.black(), 0);
    QCOMPARE(w.ws().PaintTool, 0);
    QCOMPARE(w.ws().panel.value("MaskPenBtn"), 1);
    QVERIFY(w.viewShowsMask());
  }

  void bucketOnAWhiteMaskBlackensAll() {
    MaskWindow w;
    w.press("MaskFillBtn");
    test::paintStroke(w.view(), {{10, 10}});
    QCOMPARE(w.black(), static_cast<int>(w.mask().pixelCount()));
  }

  void savedMaskOpensAgainAndBadNamesAreRefused() {
    MaskWindow w;
    w.splitDownTheMiddle();
    w.press("MaskFillBtn");
    test::paintStroke(w.view(), {{w.width() / 4, w.height() / 2}});
    const Bitmap32 painted = w.mask();
    QVERIFY(w.page().saveMask("Halves"));
    const QString file = QString::fromStdString(w.ws().folders.MasksFolder) + "/Halves.jpg";
    QVERIFY(QFileInfo::exists(file));

    w.press("MaskRestartBtn");
    QCOMPARE(w.black(), 0);
    QVERIFY(w.page().openMask(file));
    QCOMPARE(QString::fromStdString(w.ws().MaskFile), file);
    QCOMPARE(w.mask().width(), painted.width());
    QCOMPARE(w.mask().height(), painted.height());
    // JPEG keeps the levels within a little of the painted ones.
    int off = 0;
    for (std::size_t i = 0; i < painted.pixelCount(); ++i) {
      off += std::abs(int(painted.data()[i] & 0xFF) - int(w.mask().data()[i] & 0xFF)) > 48;
    }
    QVERIFY(off < static_cast<int>(painted.pixelCount() / 100));
    QVERIFY(w.viewShowsMask());

    for (const char* bad : {"", "..", "../escape", "sub/dir"}) {
      QVERIFY2(!w.page().saveMask(bad), bad);
    }
    QCOMPARE(w.errors.size(), 4);
    QVERIFY(!QFileInfo::exists(QString::fromStdString(w.ws().folders.MasksFolder) + "/../escape.jpg"));
    QVERIFY(!w.page().openMask(w.home->path() + "/missing.png"));
    QCOMPARE(w.errors.size(), 5);
  }

  void aMaskOfAnotherSizeIsStretchedToThePicture() {
    MaskWindow w;
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::white);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 20; ++x) small.setPixel(x, y, qRgb(0, 0, 0));
    const QString file = w.home->path() + "/small.png";
    QVERIFY(small.save(file));
    QVERIFY(w.page().openMask(file));
    QCOMPARE(w.mask().width(), w.width());
    QCOMPARE(w.mask().height(), w.height());
    QCOMPARE(w.mask().pixel(2, 2) & 0xFF, 0u);
    QCOMPARE(w.mask().pixel(w.width() - 3, w.height() - 3) & 0xFF, 0xFFu);
  }

  void theMosaicFollowsThePaintedMask() {
    MaskWindow w;
    w.splitDownTheMiddle();
    w.press("MaskFillBtn");
    test::paintStroke(w.view(), {{w.width() / 4, w.height() / 2}});
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(finished.wait(120000));
    QVERIFY(w.errors.isEmpty());

    // Black keeps the characters large, white shrinks them.
    const EngineResult& result = w.ws().result(Engine::TextMosaic);
    const int resultWidth = result.picture.width();
    double left = 0, right = 0;
    int nLeft = 0, nRight = 0;
    for (const TPlaced& p : result.placed.entries()) {
      if (p.X < resultWidth * 4 / 10) {
        left += p.Size;
        ++nLeft;
      } else if (p.X > resultWidth * 6 / 10) {
        right += p.Size;
        ++nRight;
      }
    }
    QVERIFY(nLeft > 0 && nRight > 0);
    QVERIFY2(left / nLeft > 2 * (right / nRight),
             qPrintable(QString("%1 vs %2").arg(left / nLeft).arg(right / nRight)));
    // The run read the mask as painted on the page, at the picture's size.
    const Bitmap32& read = w.ws().DensityMaskBitmap;
    QCOMPARE(read.width(), w.width());
    QVERIFY((read.pixel(5, w.height() / 2) & 0xFF) < 32);  // blurred a little by "Fuzziness"
    QVERIFY((read.pixel(w.width() - 5, w.height() / 2) & 0xFF) > 223);
  }
};

}  // namespace rw

QTEST_MAIN(rw::DensityMaskPageTest)
#include "density_mask_page_test.moc"
