// The self-test from the window: the hidden button, shown only for developers, its run
// numbers and what a page without a tester does.
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include "engines/engine.h"
#include "gui_test_support.h"

namespace rw {

class SelfTestGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void theButtonIsHiddenFromUsers() {
    qunsetenv("RUNEWEAVE_SELFTEST");
    test::TestWindow w;
    w->show();
    QVERIFY(w->testButton() != nullptr);
    QVERIFY(!w->testButton()->isVisible());
  }

  // The movie page's tester makes clips of its own, so it needs no source movie.
  void theMoviePageRunsItsTester() {
    qputenv("RUNEWEAVE_SELFTEST", "1");
    test::TestWindow w;
    w->show();
    QVERIFY(w->testButton()->isVisible());
    w->ChangeTab(6);  // the movie page
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->StartTester());
    QVERIFY(finished.wait(240000));
    QCOMPARE(w->testButton()->text(), QString("Self text"));
    const auto& log = w->selfTestLog();
    QVERIFY(std::find(log.begin(), log.end(), std::string("Movie index = 100")) != log.end());
    const auto error = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with(">>>>"); });
    QVERIFY2(error == log.end(), error == log.end() ? "" : error->c_str());
  }

  void drawPageRunsItsTesterAHundredTimes() {
    qputenv("RUNEWEAVE_SELFTEST", "1");
    test::TestWindow w;
    w->show();
    w->ChangeTab(4);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    w->testButton()->click();
    QVERIFY(finished.wait(240000));
    QCOMPARE(w->testButton()->text(), QString("Self text"));
    const auto& log = w->selfTestLog();
    QCOMPARE(std::count_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.starts_with("Draw art index = "); }),
             100L);
    QCOMPARE(std::count_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.starts_with(">>>>"); }),
             0L);
    QVERIFY(w.errors.isEmpty());
    QCOMPARE(w->currentViewerPage(), findEngine(Engine::Draw)->viewerTab);
    // The results outlive the window, whose temporary folder is emptied when it closes.
    const QString folder = QString::fromStdString(w->workspace().folders.DataFolder) + "/SelfTest/";
    w.restart();
    for (const char* file : {"Drawdump.txt", "DrawResult_100.jpg", "Projects/Draw_100.mpr"}) {
      QVERIFY2(QFile::exists(folder + file), file);
    }
  }
};

}  // namespace rw

QTEST_MAIN(rw::SelfTestGuiTest)
#include "selftest_gui_test.moc"
