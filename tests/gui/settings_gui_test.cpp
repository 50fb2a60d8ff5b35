// The settings file from the window: written when the window closes and read at the next
// start (start count, roll-up states, skin, language), and the recent picture and text lists
// behind "Open picture", "Read text", "New picture" and "New text".
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QtTest>

#include "gui/panel_view.h"
#include "gui_test_support.h"

namespace rw {

class SettingsGuiTest : public QObject {
  Q_OBJECT

 private:
  static QString settingsFile(test::TestWindow& w) {
    return QString::fromStdString(SettingsStore::pathFor(w->workspace()));
  }
  // The settings file's keys, read by a plain INI reader.
  static QString value(test::TestWindow& w, const QString& key) {
    QSettings ini(settingsFile(w), QSettings::IniFormat);
    return ini.value(key).toString();
  }
  // A copy of the sample picture under another name.
  static QString picture(test::TestWindow& w, const QString& name) {
    const QString path = w.home->path() + "/" + name;
    QFile::copy(QString::fromStdString(w->workspace().folders.ShippedDataFolder + "/samples/Runeweave_E.jpg"),
                path);
    return path;
  }

 private slots:
  void closingWritesTheSettingsTheNextStartReads() {
    test::TestWindow w;
    w->show();
    QCOMPARE(w->settingsStore().settings().StartCount, 1);
    // The shipped states: "Text Mosaic options" starts rolled up, the word art group is
    // never restored.
    QVERIFY(w->panelView().group("GroupBox3")->rolledUp());
    QVERIFY(!w->panelView().group("GroupBox2")->rolledUp());
    w->panelView().group("GroupBox3")->setRolledUp(false);
    w->panelView().group("GroupBox2")->setRolledUp(true);
    w->panelView().group("GroupBox6")->setRolledUp(true);
    w->selectSkin(9);
    w->ReloadLanguage(0);  // Deutsch
    QCOMPARE(QString::fromStdString(w->settingsStore().settings().RollUpStates),
             QString("101011011010001101111111"));

    w.restart();
    QCOMPARE(value(w, "Settings/Starts"), QString("2"));
    QCOMPARE(value(w, "Settings/Feedback"), QString("1"));
    QCOMPARE(value(w, "Settings/Windows"), QString("101011011010001101111111"));
    QCOMPARE(value(w, "Settings/Skin"), QString("9"));
    QCOMPARE(value(w, "Settings/Language"), QString("Deutsch"));
    QCOMPARE(w->settingsStore().settings().StartCount, 2);
    QCOMPARE(w->skinNumber(), 9);
    QCOMPARE(w->languageName(), std::string("Deutsch"));
    QVERIFY(w->panelView().group("GroupBox2")->rolledUp());
    QVERIFY(!w->panelView().group("GroupBox3")->rolledUp());
    QVERIFY(!w->panelView().group("GroupBox6")->rolledUp());  // keeps its designed state

    // "Exit" writes them as well; the close that follows writes the same again.
    w->action("Exit1")->trigger();
    QCOMPARE(value(w, "Settings/Starts"), QString("3"));
    QVERIFY(w.errors.isEmpty());
  }

  void shortWindowsValueRollsUpOnlyTheFirstGroup() {
    test::TestWindow w;
    w->settingsStore().ini().writeString("Settings", "Windows", "1");
    QVERIFY(w->settingsStore().saveNow());
    w.window.reset();
    w.home->use();
    w.window = std::make_unique<MainWindow>();
    w.hookUp();
    QVERIFY(w->panelView().group("GroupBox2")->rolledUp());
    for (const char* other : {"GroupBox3", "GroupBox21", "GroupBox16", "GroupBox17", "URLGroup"}) {
      QVERIFY2(!w->panelView().group(other)->rolledUp(), other);
    }
  }

  void newPictureGoesFirstAndChosenEntriesArePromoted() {
    test::TestWindow w;
    w->show();  // promotion waits for the first activation
    const RecentList& recent = w->recentPictures();
    QCOMPARE(int(recent.entries().size()), 1);  // the sample, as a fresh home has nothing else
    QCOMPARE(test::menuCaptions(w->recentPictureMenu()), QStringList{"1.  Runeweave_E.jpg"});

    const QString a = picture(w, "a.jpg");
    const QString b = picture(w, "b.jpg");
    QVERIFY(w->AddRecentPicture(a));
    QCOMPARE(QString::fromStdString(w->workspace().PictureFile), a);
    QCOMPARE(QString::fromStdString(recent.entries().front()), a);
    QCOMPARE(value(w, "Files/SourceFile1"), a);
    QVERIFY(w->AddRecentPicture(b));
    QCOMPARE(test::menuCaptions(w->recentPictureMenu()),
             (QStringList{"1.  b.jpg", "2.  a.jpg", "3.  Runeweave_E.jpg"}));
    QVERIFY(w->recentPictureMenu()->actions().first()->isChecked());

    // Choosing entry 2 opens it and moves it to the front.
    w->recentPictureMenu()->actions().at(1)->trigger();
    QCOMPARE(QString::fromStdString(w->workspace().PictureFile), a);
    QCOMPARE(test::menuCaptions(w->recentPictureMenu()),
             (QStringList{"1.  a.jpg", "2.  b.jpg", "3.  Runeweave_E.jpg"}));
    QCOMPARE(value(w, "Files/SourceFile1"), a);
    QCOMPARE(value(w, "Files/SourceFile2"), b);

    // A file already listed is opened and promoted, not added twice.
    QVERIFY(w->AddRecentPicture(b));
    QCOMPARE(w->recentPictureMenu()->actions().size(), 3);
    QCOMPARE(value(w, "Files/SourceFile1"), b);

    // A file that is no picture is not listed.
    QFile junk(w.home->path() + "/junk.jpg");
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    QVERIFY(!w->AddRecentPicture(junk.fileName()));
    QCOMPARE(w.errors.size(), 1);
    QCOMPARE(w->recentPictureMenu()->actions().size(), 3);

    // At the next start, a vanished file is dropped and its key deleted.
    QVERIFY(QFile::remove(a));
    w.restart();
    QCOMPARE(test::menuCaptions(w->recentPictureMenu()), (QStringList{"1.  b.jpg", "2.  Runeweave_E.jpg"}));
    QCOMPARE(QString::fromStdString(w->workspace().PictureFile), b);
    QCOMPARE(w->workspace().SourceBitmap.width(), 512);
  }

  void reopeningATextNamesTheWindowAfterIt() {
    test::TestWindow w;
    w->show();
    const QString path = w.home->path() + "/letters.txt";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("alpha\r\nbeta\r\n");
    f.close();
    w->workspace().panel.setValue("QuickBox", 1);
    QVERIFY(w->AddRecentText(path));
    QCOMPARE(w->windowTitle(), QString("Runeweave Pro - letters.txt"));
    QVERIFY(!w->workspace().panel.checked("QuickBox"));
    QCOMPARE(int(w->workspace().TextLines.size()), 2);
    QCOMPARE(test::menuCaptions(w->recentTextMenu()), (QStringList{"1.  letters.txt", "2.  Lexiweave_E.txt"}));
    w->recentTextMenu()->actions().at(1)->trigger();
    QCOMPARE(w->windowTitle(), QString("Runeweave Pro - Lexiweave_E.txt"));
    QCOMPARE(test::menuCaptions(w->recentTextMenu()), (QStringList{"1.  Lexiweave_E.txt", "2.  letters.txt"}));
    QCOMPARE(value(w, "Files/TextFile2"), path);
  }
};

}  // namespace rw

QTEST_MAIN(rw::SettingsGuiTest)
#include "settings_gui_test.moc"
