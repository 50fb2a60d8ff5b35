// The texture group of the Tools panel: the preview follows its controls, "Apply" lays the
// texture under the shown result without ever stacking, and a new run or full opacity takes
// it away again. Metafiles open as pictures, and the open dialog offers every format.
#include "sources/textures.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>

#include "engines/engine.h"
#include "gui/crazy_canvas_view.h"
#include "gui/crazy_page.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui/texture_preview.h"
#include "gui_test_support.h"
#include "platform/emf_writer.h"
#include "platform/image_io.h"

namespace rw {

class TexturesTest : public QObject {
  Q_OBJECT

  static void apply(test::TestWindow& w) { w->findChild<QPushButton*>("TextureBtn")->click(); }

  // What "Apply" must show for an engine: its untextured file over the selected texture.
  static Bitmap32 expectedTexturing(Workspace& ws, Engine engine) {
    Result<Bitmap32> file = readImageFile(tempResultPath(ws, *findEngine(engine)));
    if (!file) return {};
    Result<Bitmap32> textured =
        ApplyTextureToResult(*file, ws.TextureImage, ws.panel.value("TextureSizeBar"),
                             ws.panel.value("TextureTransBar"));
    return textured ? *textured : Bitmap32();
  }

  static bool run(test::TestWindow& w, Engine engine) {
    w->workspace().random.seed(11);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    return w->startEngine(engine) && finished.wait(60000) && finished.takeFirst().at(0).toBool();
  }

 private slots:
  void previewFollowsTheTextureControls() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    TexturePreview* preview = w->texturePreview();
    auto* box = qobject_cast<QComboBox*>(w->panelView().widget("TextureBox"));
    QVERIFY(box->count() > 1);  // the shipped textures
    QCOMPARE(box->itemText(0), QString("t_canvas"));
    QVERIFY(!preview->texture().isNull());
    QCOMPARE(preview->opacity(), 128);
    QCOMPARE(preview->zoomPercent(), 100);

    ws.panel.setValue("TextureTransBar", 200);
    QCOMPARE(preview->opacity(), 55);
    QCOMPARE(w->panelView().label("TextureTransBar")->text(), QString("Transparency: 78%"));
    ws.panel.setValue("TextureSizeBar", 25);
    QCOMPARE(preview->zoomPercent(), 250);
    QCOMPARE(w->panelView().label("TextureSizeBar")->text(), QString("Size: 2.5x"));

    const QImage first = preview->texture();
    box->setCurrentIndex(1);
    QVERIFY(preview->texture() != first);
    ws.panel.setValue("BlackWhiteBox", 1);
    const QImage grey = preview->texture();
    for (int y = 0; y < grey.height(); y += 7) {
      for (int x = 0; x < grey.width(); x += 7) {
        const QRgb p = grey.pixel(x, y);
        QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
      }
    }
    QVERIFY(w.errors.isEmpty());
  }

  void applyTexturesTheMosaicAndANewRunOrFullOpacityUndoesIt() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    ws.panel.setValue("SizeBar", 5);
    // Nothing to texture before a run: nothing happens, and nobody is bothered.
    apply(w);
    QVERIFY(!w->viewer(MosViewerTab)->hasImage());

    QVERIFY(run(w, Engine::TextMosaic));
    const QImage plain = w->viewer(MosViewerTab)->image();
    ws.panel.setValue("TextureTransBar", 120);
    apply(w);
    const QImage textured = w->viewer(MosViewerTab)->image();
    QVERIFY(textured != plain);
    QCOMPARE(textured, toQImage(expectedTexturing(ws, Engine::TextMosaic)));
    // What is saved is what is shown.
    QCOMPARE(toQImage(ws.result(Engine::TextMosaic).picture), textured);
    apply(w);
    QCOMPARE(w->viewer(MosViewerTab)->image(), textured);  // never stacked

    ws.panel.setValue("TextureTransBar", 255);
    apply(w);
    QCOMPARE(w->viewer(MosViewerTab)->image(), plain);

    ws.panel.setValue("TextureTransBar", 60);
    apply(w);
    QVERIFY(w->viewer(MosViewerTab)->image() != plain);
    QVERIFY(run(w, Engine::TextMosaic));
    QCOMPARE(w->viewer(MosViewerTab)->image(), plain);
    QVERIFY(w.errors.isEmpty());
  }

  void crazyDrawingTakesTheTextureUntilItIsCleared() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    w->ChangeTab(3);
    ws.panel.setValue("AmountBar", 20);
    QVERIFY(run(w, Engine::Crazy));
    const Bitmap32 drawing = ws.crazy.canvas.layer(CrazyState::kDrawingLayer);
    ws.panel.setValue("TextureTransBar", 100);
    apply(w);
    const Bitmap32 textured = ws.crazy.canvas.layer(CrazyState::kDrawingLayer);
    QVERIFY(textured != drawing);
    QVERIFY(textured == expectedTexturing(ws, Engine::Crazy));
    QCOMPARE(w->crazyView()->image(), toQImage(ws.result(Engine::Crazy).picture));

    // A cleared drawing is not brought back from the file of the last run.
    w->crazyPage()->clear();
    const Bitmap32 cleared = ws.crazy.canvas.layer(CrazyState::kDrawingLayer);
    apply(w);
    QVERIFY(ws.crazy.canvas.layer(CrazyState::kDrawingLayer) == cleared);
    QVERIFY(w.errors.isEmpty());
  }

  void metafilesOpenAsPicturesAndTheDialogOffersEveryFormat() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    const QString emf = w.home->path() + "/box.emf";
    std::FILE* file = std::fopen(emf.toUtf8().constData(), "wb+");
    EmfWriter writer(file, 240, 120, "test", "box");
    writer.selectObject(writer.createSolidBrush(0x00FF0000));  // blue
    writer.rectangle({40, 20, 200, 100});
    QVERIFY(writer.finish());
    std::fclose(file);
    QVERIFY(w->openPicture(emf));
    QCOMPARE(ws.SourceBitmap.width(), 240);
    QCOMPARE(ws.SourceBitmap.height(), 120);
    QCOMPARE(ws.SourceBitmap.pixel(120, 60) & 0xFFFFFFu, 0x0000FFu);

    // A cut one is refused with its reason, and the picture stays.
    const QString cut = w.home->path() + "/cut.emf";
    QFile::copy(emf, cut);
    QFile(cut).resize(QFileInfo(emf).size() - 20);
    QVERIFY(!w->openPicture(cut));
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(w.errors.first().contains("cut short"));
    QCOMPARE(ws.SourceBitmap.width(), 240);

    const QStringList filters = w->pictureFilters();
    for (const char* pattern : {"*.bmp", "*.jpg", "*.png", "*.ico", "*.emf", "*.wmf", "*.tif"}) {
      QVERIFY2(filters.first().contains(pattern), pattern);
      QCOMPARE(filters.filter(pattern).size(), 2);  // in the first and in its own
    }
    QCOMPARE(filters.last(), QString("All files (*)"));
  }
};

}  // namespace rw

QTEST_MAIN(rw::TexturesTest)
#include "textures_test.moc"
