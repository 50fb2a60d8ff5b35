// The source thumbnail follows the colour-correction sliders live, and comes back unchanged
// when they are reset.
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QtTest>

#include "gui_test_support.h"

namespace rw {

class ColourPreviewTest : public QObject {
  Q_OBJECT

  static QImage thumbnail(test::TestWindow& w) {
    return w->findChild<QLabel*>("SourceThumb")->pixmap().toImage();
  }

 private slots:
  void slidersChangeTheThumbnailAndResetRestoresIt() {
    test::TestWindow w;
    const QImage original = thumbnail(w);
    QVERIFY(!original.isNull());
    const Bitmap32 source = w->workspace().SourceBitmap;
    Panel& panel = w->workspace().panel;

    struct Case {
      const char* slider;
      int value;
    };
    for (const Case& c : {Case{"BrightnessBar", 80}, Case{"ContrastBar", -60},
                          Case{"SaturationBar", -100}}) {
      panel.setValue(c.slider, c.value);
      QVERIFY2(thumbnail(w) != original, c.slider);
      panel.setValue(c.slider, 0);
      QVERIFY2(thumbnail(w) == original, c.slider);
    }

    // Brighter on the thumbnail means lighter pixels on average.
    panel.setValue("BrightnessBar", 100);
    const QImage bright = thumbnail(w);
    qint64 before = 0, after = 0;
    for (int y = 0; y < original.height(); ++y)
      for (int x = 0; x < original.width(); ++x) {
        before += qGray(original.pixel(x, y));
        after += qGray(bright.pixel(x, y));
      }
    QVERIFY(after > before);
    // The source picture itself is untouched until an engine applies the correction.
    QVERIFY(w->workspace().SourceBitmap == source);

    panel.setValue("SaturationBar", 40);
    w->findChild<QPushButton*>("PreResetBtn")->click();
    QCOMPARE(panel.value("BrightnessBar"), 0);
    QCOMPARE(thumbnail(w), original);
  }
};

}  // namespace rw

QTEST_MAIN(rw::ColourPreviewTest)
#include "colour_preview_test.moc"
