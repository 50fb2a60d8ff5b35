// Panel and viewer switching, the Start button's binding, the two-way binding of the
// generated pages, the colour shapes and the art font label.
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "gui/skins.h"
#include "gui_test_support.h"

namespace rw {

// Drives a MainWindow through its panel buttons, viewer pages, panel values and skins and checks
// that workspace and widgets agree. A choice ends up in the workspace as ActivePanel, ActiveEngine
// or a panel value, so the tests mostly act on one side and read the other. Each test builds its
// own window in a fresh home, so saved settings do not carry over from one to the next.
class PanelsTest : public QObject {
  Q_OBJECT

 private slots:
  // The pressed one of a group of speed buttons must stand out in every skin, dark or light.
  void thePressedSpeedButtonStandsOutInEverySkin() {
    test::TestWindow w;
    w->ChangeTab(0);
    auto* pressed = qobject_cast<QToolButton*>(w->panelView().widget("NormalBtn"));
    auto* released = qobject_cast<QToolButton*>(w->panelView().widget("EmbossBtn"));
    QVERIFY(pressed != nullptr && released != nullptr);
    QVERIFY(pressed->isChecked() && !released->isChecked());
    // Icons could shift the averages, so they are taken away and only the button faces are
    // measured.
    pressed->setIcon({});
    released->setIcon({});
    // Averages the lightness, 0 to 255, of a button's picture. Both buttons get the same size, and
    // a rim of 4 pixels is left out so that borders do not count: 48 x 28 at a pixel ratio of 1
    // leaves 40 x 20, or 800 pixels.
    const auto meanLightness = [](QToolButton* b) {
      b->resize(48, 28);
      const QImage shot = b->grab().toImage();
      double sum = 0;
      for (int y = 4; y < shot.height() - 4; ++y) {
        for (int x = 4; x < shot.width() - 4; ++x) sum += QColor(shot.pixel(x, y)).lightness();
      }
      return sum / ((shot.width() - 8) * (shot.height() - 8));
    };
    for (int skin = 0; skin < static_cast<int>(skins().size()); ++skin) {
      w->selectSkin(skin);
      // The absolute difference is taken because a skin may make the pressed button lighter or
      // darker than the other: 90 against 120 passes with 30, 100 against 120 fails with 20.
      QVERIFY2(std::abs(meanLightness(pressed) - meanLightness(released)) > 25,
               qPrintable(QString("skin %1").arg(skin)));
    }
  }

  // Clicks through the panels by table, then checks what a change of panel leaves alone. The order
  // of the later steps matters, since panel 7 keeps whatever engine was set before it.
  void panelButtonsSetActivePanelEngineAndStart() {
    test::TestWindow w;
    struct Case {
      int panel;
      Engine engine;
      bool startShown;
      bool startEnabled;
      const char* caption;
    };
    // Panel 5 shows no Start button, so its caption is null and is not read.
    const Case cases[] = {
        {0, Engine::TextMosaic, true, true, "Start Text Mosaic"},
        {1, Engine::Ascii, true, true, "Start ASCII Art"},
        {2, Engine::Word, true, true, "Start Word Art"},
        {3, Engine::Crazy, true, true, "Start Crazy Characters"},
        {4, Engine::Draw, true, true, "Start Draw Art"},
        {5, Engine::DensityMask, false, false, nullptr},
        {6, Engine::Movie, true, true, "Start Reelweaver"},
    };
    for (const Case& c : cases) {
      w->panelButton(c.panel)->click();
      QCOMPARE(w->workspace().ActivePanel, c.panel);
      QCOMPARE(w->workspace().ActiveEngine, c.engine);
      // The button's parent is what gets hidden. The window is not shown in this test, so
      // isVisible() would be false in each case, while isHidden() does not depend on the window
      // being shown.
      QCOMPARE(!w->startButton()->parentWidget()->isHidden(), c.startShown);
      if (c.startShown) {
        QCOMPARE(w->startButton()->isEnabled(), c.startEnabled);
        QCOMPARE(w->startButton()->text(), QString(c.caption));
        if (!c.startEnabled) QVERIFY(!w->startButton()->toolTip().isEmpty());
      }
    }
    // Save text and Save HTML belong to the text-producing panels.
    w->ChangeTab(1);
    QVERIFY(w->action("Savetext1")->isVisible());
    w->ChangeTab(0);
    QVERIFY(!w->action("Savetext1")->isVisible());
    QVERIFY(!w->action("SaveHTML1")->isVisible());

    // The tools keep the engine and the Start button of the panel before them.
    w->ChangeTab(2);
    w->ChangeTab(7);
    QCOMPARE(w->workspace().ActivePanel, 7);
    // The engine is still Word from panel 2, although the active panel is already 7.
    QCOMPARE(w->workspace().ActiveEngine, Engine::Word);
    QCOMPARE(w->startButton()->text(), QString("Start Word Art"));

    // The text panel's engine stays 8 until a viewer page is chosen.
    w->ChangeTab(5);
    QCOMPARE(w->workspace().ActiveEngine, Engine::DensityMask);
    w->ChangeViewerTab(ASCIIViewerTab);
    QCOMPARE(w->workspace().ActiveEngine, Engine::Ascii);
  }

  // One dock serves the panels: its scroll area takes the chosen page, and the page before it goes
  // back to the holder. That return matters, since QScrollArea::setWidget deletes the widget it
  // replaces.
  void secondPanelReplacesTheFirstInTheSameWindow() {
    test::TestWindow w;
    w->show();
    QDockWidget* dock = w->panelWindow();
    auto* scroll = dock->findChild<QScrollArea*>("PanelScroll");
    w->ChangeTab(0);
    QCOMPARE(scroll->widget(), w->panelPage(0));
    QVERIFY(w->panelWindowOpen());
    const QRect placeBefore = dock->geometry();

    w->panelButton(3)->click();
    QCOMPARE(w->panelWindow(), dock);
    QCOMPARE(scroll->widget(), w->panelPage(3));
    QCOMPARE(dock->windowTitle(), QString("Crazy"));
    QCOMPARE(w->panelPage(0)->parentWidget(), w->panelHolder());  // back on its page
    QCOMPARE(dock->geometry().topLeft(), placeBefore.topLeft());
    // The crazy panel shows its transparency slider; the others hide it.
    QVERIFY(!w->panelView().widget("TransBar")->isHidden());
    w->ChangeTab(0);
    QVERIFY(w->panelView().widget("TransBar")->isHidden());
    QCOMPARE(w->panelPage(3)->parentWidget(), w->panelHolder());

    // Closing the panel window forgets it; a button brings it back.
    dock->close();
    QVERIFY(!w->panelWindowOpen());
    w->panelButton(1)->click();
    QVERIFY(w->panelWindowOpen());
    QVERIFY(dock->isVisible());
  }

  void viewerPagesSetTheEngineAndTheZoomPanel() {
    test::TestWindow w;
    w->show();
    for (int page : {MosViewerTab, ASCIIViewerTab, WordViewerTab, TextViewerTab, CrazyViewerTab,
                     DrawViewerTab}) {
      w->viewerTabs()->setCurrentIndex(page);
      // Ties the order of these tabs to the engine numbers: a page's engine is its index plus one,
      // so reordering only one of the two breaks the match.
      QCOMPARE(static_cast<int>(w->workspace().ActiveEngine), page + 1);
      QVERIFY(!w->zoomPanel()->isHidden());
      if (page <= TextViewerTab) QCOMPARE(w->currentViewer(), w->viewer(page));
    }
    w->viewerTabs()->setCurrentIndex(VideoTab);
    QCOMPARE(w->workspace().ActiveEngine, Engine::Movie);
    QVERIFY(w->zoomPanel()->isHidden());
  }

  // The mask page follows entry 3 of the match box: choosing it shows the page, brings it to the
  // front and sets the engine, and going back to entry 0 hides the page again.
  void densityMaskEngineShowsTheMaskPage() {
    test::TestWindow w;
    w->show();
    QTabWidget* tabs = w->viewerTabs();
    QVERIFY(!tabs->isTabVisible(MaskTab));
    auto* match = qobject_cast<QComboBox*>(w->panelView().widget("MatchBox"));
    QCOMPARE(match->count(), 4);
    QCOMPARE(match->itemText(3), QString("Density mask"));
    match->setCurrentIndex(3);
    QVERIFY(tabs->isTabVisible(MaskTab));
    QCOMPARE(tabs->currentIndex(), int(MaskTab));
    QCOMPARE(w->workspace().ActiveEngine, Engine::DensityMask);
    QVERIFY(w->zoomPanel()->isHidden());
    match->setCurrentIndex(0);
    QVERIFY(!tabs->isTabVisible(MaskTab));
  }

  // Changes a value on one side and reads it on the other, first from widget to panel and then
  // from panel to widget, with no call in between to bring them into step.
  void pagesAreBoundBothWays() {
    test::TestWindow w;
    Panel& panel = w->workspace().panel;
    PanelView& view = w->panelView();
    // Every control of every page has a widget.
    for (const ControlDef& def : panelControls()) {
      if (def.page == PanelPage::Pdf) continue;
      QVERIFY2(view.widget(def.name) != nullptr, def.name);
    }
    // Widget to Panel.
    qobject_cast<QCheckBox*>(view.widget("RandCharBox"))->setChecked(true);
    QVERIFY(panel.checked("RandCharBox"));
    qobject_cast<QAbstractButton*>(view.widget("BlendBtn"))->click();
    QVERIFY(panel.checked("BlendBtn"));
    // The two buttons belong to one group, so pressing one has to release the other in the panel
    // as well.
    QVERIFY(!panel.checked("NormalBtn"));
    // A click on the button that is down keeps it down.
    qobject_cast<QAbstractButton*>(view.widget("BlendBtn"))->click();
    QVERIFY(panel.checked("BlendBtn"));
    QVERIFY(qobject_cast<QAbstractButton*>(view.widget("BlendBtn"))->isChecked());
    // Panel to widget, values of engines still to come included.
    panel.setValue("AmountBar", 33);
    QCOMPARE(qobject_cast<QSlider*>(view.widget("AmountBar"))->value(), 33);
    panel.setValue("RB1", 1);
    QVERIFY(qobject_cast<QAbstractButton*>(view.widget("RB1"))->isChecked());
    QVERIFY(!qobject_cast<QAbstractButton*>(view.widget("RB3"))->isChecked());
    panel.setText("URL", "https://example.org/");
    QCOMPARE(view.widget("URL")->property("text").toString(), QString("https://example.org/"));
    panel.setValue("FilterBox", 2);
    QCOMPARE(qobject_cast<QComboBox*>(view.widget("FilterBox"))->currentIndex(), 2);
  }

  // Puts pickers with fixed answers in place of the colour dialog and checks the stored colour.
  // WinColor holds blue, green and red from the high byte down: 10, 20, 30 is 0A, 14, 1E in hex
  // and is stored as 1E140A, and 200, 100, 50 becomes 3264C8.
  void colourShapeSetsTheWorkspaceColours() {
    test::TestWindow w;
    w->setColourPicker([](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); });
    w->ColorMouseDown("BackShape");
    QCOMPARE(w->workspace().BackgroundColor(), WinColor(0x1E140A));
    auto* shape = qobject_cast<ColorShape*>(w->panelView().widget("BackShape"));
    QCOMPARE(shape->color(), QColor(10, 20, 30));

    w->setColourPicker([](const QColor&) { return std::optional<QColor>(QColor(200, 100, 50)); });
    w->ColorMouseDown("WorkShape");
    QCOMPARE(w->workspace().WorkspaceColor(), WinColor(0x3264C8));
    // A cancelled dialog changes nothing.
    w->setColourPicker([](const QColor&) { return std::optional<QColor>(); });
    w->ColorMouseDown("WorkShape");
    QCOMPARE(w->workspace().WorkspaceColor(), WinColor(0x3264C8));
  }

  void fontLabelShowsTheArtFont() {
    test::TestWindow w;
    auto* label = w->findChild<QLabel*>("FontLbl");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Arial 24 pnt"));
    QVERIFY(label->font().bold());
  }

  // The order of the skins matters: skin 9 keeps the glyphs it finds, so it is tried while those
  // of skin 1 are still white. After skin 4 they would be black and the same check would fail.
  void skinsSetPaletteWorkspaceAndGlyphs() {
    test::TestWindow w;
    w->show();  // the first activation gives the workspace the skin's button face
    QCOMPARE(w->skinNumber(), 3);
    QCOMPARE(w->findChild<QMenu*>("Skin1")->actions().size(), 13);
    QCOMPARE(w->findChild<QMenu*>("Skin1")->actions().at(9)->text(), QString("2010 Black"));
    w->selectSkin(1);  // Gamestyle: dark, white player glyphs
    QVERIFY(qApp->palette().color(QPalette::Window).lightness() < 128);
    QVERIFY(w->playerGlyphsWhite());
    QCOMPARE(w->workspace().WorkspaceColor(), toWinColor(QColor(skins()[1].buttonFace)));
    w->selectSkin(9);  // 2010 Black keeps the glyphs it has
    QVERIFY(w->playerGlyphsWhite());
    w->selectSkin(4);  // Snow leopard: light, black glyphs
    QVERIFY(qApp->palette().color(QPalette::Window).lightness() > 128);
    QVERIFY(!w->playerGlyphsWhite());
    w->selectSkin(99);  // no such skin: nothing changes
    QCOMPARE(w->skinNumber(), 4);
  }

  void commandsStillToComeAreDisabledWithAHint() {
    test::TestWindow w;
    for (const char* name : {"Webupdate1", "Contactus1"}) {
      QAction* a = w->action(name);
      QVERIFY2(a != nullptr, name);
      QVERIFY2(!a->isEnabled(), name);
      QCOMPARE(a->toolTip(), QString("Coming in a later version"));
      QVERIFY(!a->text().isEmpty());
    }
    for (const char* name : {"Newpicture1", "Save1", "Showtext1", "Aboutus1", "Exit1",
                             "Saveproject1", "Saveasmetafile1", "SaveasPDF1", "SaveasSVG1",
                             "Print1", "Opensourcemovie1", "LoadFXfile1", "Openmask1", "Savemask1"}) {
      QVERIFY2(w->action(name)->isEnabled(), name);
      QVERIFY2(w->action(name)->toolTip() != QString("Coming in a later version"), name);
    }
    // The art of the wired engines is reachable: nothing of theirs waits for a later version.
    for (const char* name : {"CircBox", "NotePadBtn", "BrowserBtn"}) {
      QWidget* widget = w->panelView().widget(name);
      // A name the panel view does not know is searched for among all the window's children.
      if (widget == nullptr) widget = w->findChild<QWidget*>(name);
      QVERIFY2(widget != nullptr && widget->isEnabled(), name);
    }
    QVERIFY(w->projectMenu()->isEnabled());
    // Standard keys are compared, so the test follows the platform's own shortcuts for Open and
    // Save.
    QCOMPARE(w->action("Newpicture1")->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(w->action("Save1")->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(w->findChild<QAction*>("StartAction")->shortcut(), QKeySequence(Qt::Key_F5));
  }

  void groupBoxesRollUpAndDown() {
    test::TestWindow w;
    RollUpGroup* group = w->panelView().group("GroupBox3");
    QVERIFY(group);
    // The starting state is fixed before the spy exists, so the spy counts just two changes: the
    // click that rolls the group up and the later call that rolls it down.
    group->setRolledUp(false);
    QSignalSpy spy(group, &RollUpGroup::rolledUpChanged);
    group->findChild<QToolButton*>("RollUpHeader")->click();
    QVERIFY(group->rolledUp());
    // Rolling up may hide the widget itself or a container around it, so either is accepted.
    // isVisibleTo(group) gives an answer although the window is not shown.
    QVERIFY(w->panelView().widget("MatchBox")->isHidden() ||
            !w->panelView().widget("MatchBox")->isVisibleTo(group));
    group->setRolledUp(false);
    QCOMPARE(spy.count(), 2);
  }
};

}  // namespace rw

// The tests share one QApplication, so a palette set on it by a skin outlasts the window that
// chose the skin.
QTEST_MAIN(rw::PanelsTest)
#include "panels_test.moc"
