// The parameter panel's read-outs as the window shows them: the font size / line distance
// coupling, the traffic lights, the memory estimate, the slider read-outs and the clock.
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QtTest>

#include "app/readouts.h"
#include "gui/panel_view.h"
#include "gui_test_support.h"
#include "platform/font.h"

namespace rw {

// Moves sliders and combo boxes in a test window and checks that the Panel's values, the labels,
// the lamps and the status bar follow. Qt Test runs the private slots as tests, while the helpers
// in the plain private section only look widgets up by name. Each test builds its own TestWindow,
// so slider positions and source bitmaps do not carry over between tests. A test that swaps the
// source bitmap then moves a slider or calls a handler, so that the read-outs are worked out from
// the new picture.
class ReadoutsGuiTest : public QObject {
  Q_OBJECT

 private:
  // The cast gives null for a widget that is not a QSlider, so a name passed here must belong to a
  // slider.
  static QSlider* slider(test::TestWindow& w, const char* name) {
    return qobject_cast<QSlider*>(w->panelView().widget(name));
  }
  // A missing label yields a marker text, so the comparison fails with the label's name in its
  // message instead of crashing on null.
  static QString label(test::TestWindow& w, const char* name) {
    QLabel* l = w->readoutLabel(name);
    return l ? l->text() : QString("<no %1>").arg(name);
  }
  // Asks isHidden() because these tests never show the window: isVisible() would be false for all
  // lamps, whereas isHidden() tells whether the lamp itself was hidden.
  static bool lampShown(test::TestWindow& w, const char* name) {
    QLabel* l = w->readoutLabel(name);
    return l != nullptr && !l->isHidden();
  }

 private slots:
  void fontSizeSetsLineDistance() {
    test::TestWindow w;
    QSlider* font = slider(w, "FontSizeBar");
    QSlider* line = slider(w, "LineDistBar");
    QVERIFY(font && line);
    font->setValue(20);  // as if dragged: the widget tells the Panel
    QCOMPARE(w->workspace().panel.value("LineDistBar"), 32);
    QCOMPARE(line->value(), 32);

    // "Fixed" couples with 1.2 at once, and on every later font change.
    auto* match = qobject_cast<QComboBox*>(w->panelView().widget("MatchBox"));
    // Index 0 couples with 1.6 and index 2 with 1.2, rounded to whole pixels: size 20 gives 32 or
    // 24, and size 16 gives 25.6, so 26, or 19.2, so 19.
    match->setCurrentIndex(2);
    QCOMPARE(w->workspace().panel.value("LineDistBar"), 24);
    font->setValue(16);
    QCOMPARE(line->value(), 19);
    match->setCurrentIndex(0);
    QCOMPARE(line->value(), 26);
  }

  // The minimum is half the font size: 40 gives 20, and 64 on the third font slider gives 32 for
  // LineDistBar2. Both the Panel and the widget must hold it, or the two would disagree after a
  // drag below it.
  void fontSizeRaisesTheLineDistanceMinimum() {
    test::TestWindow w;
    slider(w, "FontSizeBar")->setValue(40);
    QCOMPARE(w->workspace().panel.minimum("LineDistBar"), 20);
    QCOMPARE(slider(w, "LineDistBar")->minimum(), 20);
    slider(w, "LineDistBar")->setValue(3);  // below the minimum: the Panel keeps it there
    QCOMPARE(w->workspace().panel.value("LineDistBar"), 20);
    QCOMPARE(slider(w, "LineDistBar")->value(), 20);
    slider(w, "FontSizeBar3")->setValue(64);
    QCOMPARE(w->workspace().panel.minimum("LineDistBar2"), 32);
  }

  void lampsFollowTheResultHeight() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    ws.SourceBitmap.setSize(700, 500, 0xFF808080);
    slider(w, "SizeBar")->setValue(20);  // a result 1000 pixels high: limits 6.37 and 10.13
    struct Case {
      int font;
      const char* lamp;
    };
    // Sizes under 6.37 are red, those up to 10.13 yellow and larger ones green. 6 and 7 lie on
    // either side of the first limit, 10 and 11 of the second. The colour changes at each step, so
    // a lamp left on from the step before would make the count 2.
    for (const Case& c : {Case{16, "LEDGreen"}, Case{8, "LEDYellow"}, Case{5, "LEDRed"},
                          Case{10, "LEDYellow"}, Case{11, "LEDGreen"}, Case{6, "LEDRed"},
                          Case{7, "LEDYellow"}}) {
      slider(w, "FontSizeBar")->setValue(c.font);
      int shown = 0;
      for (const char* lamp : {"LEDRed", "LEDYellow", "LEDGreen"}) shown += lampShown(w, lamp);
      QCOMPARE(shown, 1);
      QVERIFY2(lampShown(w, c.lamp), c.lamp);
    }

    // No picture: both limits are negative, so green shows even for the smallest size.
    ws.SourceBitmap = Bitmap32();
    slider(w, "FontSizeBar")->setValue(5);
    // Replacing the bitmap moves no slider, so the size handler is called directly to have the
    // lamps set for the empty picture.
    w->SizeBarUserChange();
    QVERIFY(lampShown(w, "LEDGreen"));
    QVERIFY(!lampShown(w, "LEDRed"));
    QVERIFY(!lampShown(w, "LEDYellow"));
    QCOMPARE(w->led(), Led::Green);
  }

  void sizePanelFormats() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    ws.SourceBitmap.setSize(2000, 1500, 0xFF808080);
    // The figures fit three bytes a pixel and 1048576 bytes to the Mb: at 2.5x the result is 5000
    // x 3750, or 56250000 bytes, which is 53.6 and shows as 54. The step to Gb divides by 1000,
    // since 2197 Mb reads 2.20; dividing by 1024 would give 2.15.
    slider(w, "SizeBar")->setValue(25);
    QCOMPARE(w->statusBarPanel("SizePanel")->text(), QString(" Size:  54 Mb"));
    slider(w, "SizeBar")->setValue(160);  // 16x: 2197 Mb
    QCOMPARE(w->statusBarPanel("SizePanel")->text(), QString(" Size: 2.20 Gb"));
    slider(w, "SizeBar")->setValue(60);  // 6x: 309 Mb
    QCOMPARE(w->statusBarPanel("SizePanel")->text(), QString(" Size: 309 Mb"));
    ws.SourceBitmap.setSize(100, 100, 0xFF808080);
    slider(w, "SizeBar")->setValue(10);
    QCOMPARE(w->statusBarPanel("SizePanel")->text(), QString(" Size: 0.0 Mb"));

    // The estimate follows the size slider of the engine in use.
    ws.SourceBitmap.setSize(2000, 1500, 0xFF808080);
    // The mosaic page is still in use here, so moving the other engine's slider must not bring up
    // its 54 Mb. Only the change to page 1 makes SizeBar2 count.
    slider(w, "SizeBar2")->setValue(25);
    QVERIFY(w->statusBarPanel("SizePanel")->text() != QString(" Size:  54 Mb"));
    w->ChangeTab(1);
    QCOMPARE(w->statusBarPanel("SizePanel")->text(), QString(" Size:  54 Mb"));
  }

  void sliderReadouts() {
    test::TestWindow w;
    struct Case {
      const char* slider;
      int position;
      const char* label;
      const char* shown;
    };
    // Several positions are not the number shown: SizeBar and ShadeAngleBar count tenths,
    // VarianceBar and CoverBar count steps of two percent, and TextureTransBar shows 65% at 166.
    const Case cases[] = {
        {"SizeBar", 25, "SizeLbl", "Size multiplier: 2.5"},
        {"ChaoticBar", 7, "ChaoticLbl", "Chaoticness: 7"},
        {"MosKernBar", -12, "KernLbl2", "Kerning: -12"},
        {"VarianceBar", 35, "VarianceLbl", "Variance: 70%"},
        {"CoverBar", 10, "CoverLbl", "Coverage: 20%"},
        {"CutOffBar", 33, "CutOffLbl", "Cut-off: 33%"},
        {"FontAngleBar", -45, "FontAngleLbl", "Font angle: -45\u00B0"},
        // Text 23 lies among the padded check-box captions, so this read-out starts with a gap.
        {"ShadeAngleBar", 200, "ShadeAngleLbl", " Shade angle: 20\u00B0"},
        {"TextureTransBar", 166, "TextureTransLbl", "Transparency: 65%"},
        {"TextureSizeBar", 25, "TextureSizeLbl", "Size: 2.5x"},
        {"AmountBar", 40, "AmountLbl", "Density: 40%"},
        {"MaskRangeBar", 7, "Label3", "Range: 7"},
    };
    for (const Case& c : cases) {
      slider(w, c.slider)->setValue(c.position);
      QCOMPARE(label(w, c.label), QString::fromUtf8(c.shown));
    }
    // Defaults are shown from the start, not the form's captions.
    QCOMPARE(label(w, "LineDistLbl"), QString("Line distance: 38"));
    // Neither of these two sliders is moved by the table above, so the labels still show the
    // starting values.
    QCOMPARE(label(w, "PenThickLbl"), QString("Pen thickness: 8"));
  }

  void mosaicSizeEstimateUsesTheArtFont() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    ws.SourceBitmap.setSize(800, 600, 0xFF808080);
    slider(w, "SizeBar")->setValue(20);
    TextRenderer text;
    FontSpec font = ws.ArtFont;
    font.size = ws.panel.value("FontSizeBar");
    // Both sides use the same estimate function, so this comparison checks the inputs the window
    // feeds it: the width of an "M" in ArtFont at the slider's size, the kerning and the line
    // distance. The pattern below checks the form of the text separately.
    const std::string expected =
        MosaicSizeEstimate(20, 800, 600, text.textWidth(font, U"M"), ws.panel.value("MosKernBar"),
                           ws.panel.value("LineDistBar"));
    QCOMPARE(label(w, "Label2"), QString("Mosaic size: ") + QString::fromStdString(expected));
    QVERIFY(QRegularExpression("^Mosaic size: \\d+ x \\d+$").match(label(w, "Label2")).hasMatch());
  }

  void datePanelWidthFollowsItsText() {
    test::TestWindow w;
    w->ShowDate();
    QLabel* date = w->statusBarPanel("DatePanel");
    const QString shown = date->text();
    QVERIFY2(QRegularExpression("^ \\d{1,2} [A-Z][a-z]+ \\d{4}   \\d\\d:\\d\\d$").match(shown).hasMatch(),
             qPrintable(shown));
    // The width is 5.75 pixels a character, rounded: 19 characters give 109.25, so 109. The
    // pattern above admits only ASCII, so the text is as long in characters as in UTF-8 bytes.
    QCOMPARE(date->width(), qRound(shown.size() * 5.75));
    QCOMPARE(date->width(), DatePanelWidth(shown.toStdString()));
    QVERIFY(w->statusBarPanel("RAMPanel")->text().endsWith(" MB"));
  }
};

}  // namespace rw

QTEST_MAIN(rw::ReadoutsGuiTest)
#include "readouts_gui_test.moc"
