// Language files as the window applies them: captions and padding, a file with only its
// interface section, an empty language folder, and switching languages.
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <cstdlib>

#include "gui/panel_view.h"
#include "gui_test_support.h"

namespace rw {

// Builds windows on language files made for the test and checks which numbered text reaches which
// caption. A DataFolder comes first, writing the .lan files and pointing RUNEWEAVE_DATA at them,
// and then a TestWindow, whose captions are filled by the time it is built. Text n of the
// generated file reads xn, so a wrong caption shows by itself which number was used. The test that
// switches languages makes no data folder and works with the languages the window finds without
// one.
class LanguageTest : public QObject {
  Q_OBJECT

 private:
  // A data folder of our own: the samples of the source tree and the given languages.
  struct DataFolder {
    explicit DataFolder(const QList<QPair<QString, QByteArray>>& languages) {
      // QFile::copy and QFile::open create no folders, so both have to exist before the files are
      // written.
      QDir().mkpath(dir.path() + "/Languages");
      QDir().mkpath(dir.path() + "/samples");
      const QString source = QStringLiteral(RW_TEST_SOURCE_DATA_DIR);
      for (const char* f : {"Runeweave_E.jpg", "Lexiweave_E.txt"}) {
        QFile::copy(source + "/samples/" + f, dir.path() + "/samples/" + f);
      }
      for (const auto& [name, content] : languages) {
        // Each pair becomes one file, so the name English gives Languages/English.lan; an empty
        // list leaves the folder in place with nothing in it.
        QFile file(dir.path() + "/Languages/" + name + ".lan");
        if (file.open(QIODevice::WriteOnly)) file.write(content);
      }
      setenv("RUNEWEAVE_DATA", dir.path().toUtf8().constData(), 1);
    }
    // The variable belongs to the whole process, so it is cleared for the tests that follow. This
    // body runs before dir is destroyed, so the variable goes before the folder does.
    ~DataFolder() { unsetenv("RUNEWEAVE_DATA"); }
    QTemporaryDir dir;
  };

  static QByteArray interfaceOnly() {
    QByteArray text = "[interface]\n";
    for (int n = 1; n <= 189; ++n) text += QByteArray::number(n) + "=x" + QByteArray::number(n) + "\n";
    return text;
  }

 private slots:
  void interfaceSectionOnlyGivesCaptionsAndNoMessages() {
    DataFolder data({{"English", interfaceOnly()}});
    test::TestWindow w;
    QCOMPARE(w->action("Newpicture1")->text(), QString("x128"));
    QCOMPARE(w->findChild<QMenu*>("File1")->title(), QString("x125"));
    QCOMPARE(w->viewerTabs()->tabText(MosViewerTab), QString("x151"));
    QCOMPARE(w->readoutLabel("SizeLbl")->text(), QString("x113: 1.0"));
    auto* match = qobject_cast<QComboBox*>(w->panelView().widget("MatchBox"));
    QCOMPARE(match->itemText(0), QString("x118"));
    // Messages and pop-up texts are empty.
    QCOMPARE(w->startButton()->text(), QString("x4"));
    QCOMPARE(w->statusBarPanel("StatusPanel")->text(), QString(" "));  // text 254, padded
    for (const std::string& p : w->popupTexts()) QVERIFY(p.empty());
    QVERIFY(w->workspace().LanguageText[200].empty());
  }

  void paddedCaptions() {
    DataFolder data({{"English", interfaceOnly()}});
    test::TestWindow w;
    auto* box = qobject_cast<QAbstractButton*>(w->panelView().widget("ASCIIVwBox"));
    // Text 9 gets one space in front; the group titles below get one on both sides.
    QCOMPARE(box->text(), QString(" x9"));
    QCOMPARE(w->panelView().group("GroupBox7")->title(), QString(" x62 "));
    QCOMPARE(w->panelView().group("GroupBox2")->title(), QString(" x77 "));
    auto* radio = qobject_cast<QAbstractButton*>(w->panelView().widget("RB2"));
    QCOMPARE(radio->text(), QString(" x148"));
    // Texts outside the padded numbers stay as the file has them.
    QCOMPARE(w->readoutLabel("Label21")->text(), QString("x75"));
  }

  void emptyLanguageFolderGivesOneEmptyEntry() {
    DataFolder data({});
    test::TestWindow w;
    const QList<QAction*> items = w->languageMenu()->actions();
    QCOMPARE(items.size(), 1);
    // The entry is made of number, full stop, two spaces and name; with an empty name only the
    // first three remain.
    QCOMPARE(items.first()->text(), QString("1.  "));
    QVERIFY(!items.first()->isChecked());
    // No language: every caption is empty, the check boxes keep their gap.
    QCOMPARE(w->action("Newpicture1")->text(), QString());
    QCOMPARE(qobject_cast<QAbstractButton*>(w->panelView().widget("HQBox"))->text(), QString(" "));
  }

  void switchingLanguageResetsTheMatchEngine() {
    test::TestWindow w;
    w->show();
    const QList<QAction*> items = w->languageMenu()->actions();
    QVERIFY(items.size() >= 2);
    // -1 marks a language that was not found, so the check after the loop ends the test before the
    // list is indexed with it.
    int english = -1;
    int german = -1;
    for (int i = 0; i < items.size(); ++i) {
      if (items[i]->text().endsWith("  English")) english = i;
      if (items[i]->text().endsWith("  Deutsch")) german = i;
    }
    QVERIFY(english >= 0 && german >= 0);
    QVERIFY(items[english]->isChecked());
    QCOMPARE(items[english]->text(), QString("%1.  English").arg(english + 1));

    auto* match = qobject_cast<QComboBox*>(w->panelView().widget("MatchBox"));
    // Entry 3 brings up the mask page, which gives the language switch something to undo.
    match->setCurrentIndex(3);
    QVERIFY(w->viewerTabs()->isTabVisible(MaskTab));
    items[german]->trigger();
    QCOMPARE(w->languageName(), std::string("Deutsch"));
    QVERIFY(items[german]->isChecked());
    QCOMPARE(w->workspace().panel.value("MatchBox"), 0);
    QCOMPARE(match->currentIndex(), 0);
    QCOMPARE(match->itemText(0), QString::fromUtf8("Helligkeit"));
    QVERIFY(!w->viewerTabs()->isTabVisible(MaskTab));
    QCOMPARE(w->startButton()->text(), QString("Textmosaik starten"));
    // Choosing the mask engine coupled the line distance (16 x 1.6); the new language keeps it.
    QCOMPARE(w->readoutLabel("LineDistLbl")->text(), QString("Zeilenabstand: 26"));
    QVERIFY(w->workspace().InterfaceReady);

    // Captions outside the panels, Qt's own dialog texts and the date follow the language.
    QCOMPARE(w->action("SaveasSVG1")->text(), QString("Als SVG speichern (.svg)"));
    auto* filter = qobject_cast<QComboBox*>(w->panelView().widget("FilterBox"));
    QCOMPARE(filter->itemText(0), QString("Kein Filter"));
    QCOMPARE(filter->count(), 5);
    QInputDialog projectName(w.window.get());
    // The dialog creates its buttons only when it is laid out, so it is shown before they are
    // searched for.
    projectName.show();
    QStringList buttons;
    for (const QPushButton* b : projectName.findChildren<QPushButton*>()) buttons << b->text();
    QVERIFY2(buttons.contains("Abbrechen"), qPrintable(buttons.join(",")));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Suchen in:"));
    w->ShowDate();
    // The name is taken from QLocale for today's date, so the check holds in whichever month it
    // runs.
    const QString month = QLocale(QLocale::German).monthName(QDate::currentDate().month());
    QVERIFY2(w->statusBarPanel("DatePanel")->text().contains(month),
             qPrintable(w->statusBarPanel("DatePanel")->text()));

    // The progress window takes the new captions from the next run on.
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    // The spy exists before the run starts, so even a quick finish is recorded.
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QCOMPARE(w->progressWindow()->windowTitle(), QString("Bitte warten"));
    QCOMPARE(w->progressWindow()->cancelButton()->text(), QString("Abbrechen"));
    // Waits in the event loop for up to 60 seconds, so that the run is over before the window is
    // destroyed.
    QVERIFY(finished.wait(60000));
  }
};

}  // namespace rw

QTEST_MAIN(rw::LanguageTest)
#include "language_test.moc"
