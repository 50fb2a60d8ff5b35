// The Video page: opening a source movie with its read-outs, the player's steps and bar,
// rendering a tiny movie through the page into the output player, saving it, effects files
// and "Frame as source".
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstdlib>
#include <fstream>

#include "gui/movie_player.h"
#include "gui/video_page.h"
#include "gui_test_support.h"

namespace rw {

// Each test builds its own TestWindow, so the panel, the players and the error list start anew.
// The movies come from the ffmpeg program, which has to be on the path of the machine that runs
// the tests.
class VideoPageTest : public QObject {
  Q_OBJECT

 private:
  // A 20-frame 64 x 48 movie at 12.5 frames per second in the test's home.
  static QString makeMovie(test::TestWindow& w, const QString& name) {
    // The home of the window's own test holds the file, so two tests may use the same name without
    // meeting.
    const QString path = w.home->path() + "/" + name;
    // The quotes keep a path with spaces in one piece for the shell. With -nostdin ffmpeg cannot
    // wait for a key, and -y lets it overwrite a file of that name without asking.
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=64x48:rate=12.5 "
                                "-frames:v 20 -c:v mjpeg '" + path.toStdString() + "'";
    // QVERIFY leaves a function without a value, so it cannot be used in one that returns a
    // string. An empty path tells the caller that ffmpeg failed.
    return std::system(command.c_str()) == 0 ? path : QString();
  }
  static QString label(test::TestWindow& w, const char* name) {
    // A label that does not exist reads as an empty text, so the comparison in the test fails with
    // both texts printed instead of crashing on a null pointer.
    auto* l = w->findChild<QLabel*>(name);
    return l != nullptr ? l->text() : QString();
  }

 private slots:
  void openingAMovieFillsTheReadouts() {
    test::TestWindow w;
    VideoPage* page = w->videoPage();
    // Both are checked before a movie is opened as well as after, otherwise controls that are
    // enabled all the time would pass.
    QVERIFY(!w->findChild<QToolBar*>("ToolBar2")->isEnabled());
    QVERIFY(!w->findChild<QPushButton*>("Frame2SrcBtn")->isEnabled());
    const QString movie = makeMovie(w, "clip.avi");
    QVERIFY(!movie.isEmpty());
    QVERIFY(page->openSourceMovie(movie));
    QCOMPARE(label(w, "FrameRateLbl"), QString("Framerate: 12.50 fps"));
    QCOMPARE(label(w, "FrameCountLbl"), QString("Amount of frames: 20"));
    QCOMPARE(label(w, "FrameSizeLbl"), QString("Frame size: 64x48 pixels"));
    // 20 frames at 12.5 per second last 20 / 12.5 = 1.60 seconds.
    QCOMPARE(label(w, "MovieLengthLbl"), QString("Movie length:  1.60 sec"));
    // The rate of 12.5 lies halfway between two whole numbers and goes to the even one, 12.
    QCOMPARE(w->workspace().panel.value("SpinRate"), 12);
    // "LastEdit" takes the number of frames, 20, and not the number of the last frame, which is 19
    // when counting from 0.
    QCOMPARE(w->workspace().panel.text("LastEdit"), std::string("20"));
    QCOMPARE(label(w, "FrameNrLbl"), QString("Frame: 0/20"));
    QVERIFY(w->findChild<QToolBar*>("ToolBar2")->isEnabled());
    QVERIFY(w->findChild<QPushButton*>("Frame2SrcBtn")->isEnabled());

    // Ten frames on, then past the end: the read-outs show where the player stands.
    MoviePlayer* input = page->inputPlayer();
    w->findChild<QAction*>("FastFwdBtn")->trigger();
    QCOMPARE(label(w, "FrameNrLbl"), QString("Frame: 10/20"));
    // Ten frames at 12.5 per second are 0.80 seconds, shown as hundredths after the comma.
    QCOMPARE(label(w, "PosLbl"), QString("Position: 00:00:00,80"));
    // From 17 a step of ten gives 27, seven past the end. The counter shows that number as it is
    // and is not held at 20.
    input->showFrame(17);
    w->findChild<QAction*>("FastFwdBtn")->trigger();
    QCOMPARE(label(w, "FrameNrLbl"), QString("Frame: 27/20"));
    w->findChild<QAction*>("StopBtn")->trigger();
    QCOMPARE(label(w, "FrameNrLbl"), QString("Frame: 0/20"));
    // The bar does nothing while the movie plays.
    w->findChild<QAction*>("PlayBtn")->trigger();
    // Setting the value from code sends the same change signal as a drag of the bar would, so the
    // player has to ignore it while it runs.
    input->bar()->setValue(15);
    QCOMPARE(input->state(), MoviePlayer::State::Running);
    w->findChild<QAction*>("PauseBtn")->trigger();

    // "Frame as source" makes the frame the picture, without a new recent entry.
    const QStringList recent = w->recentPictureMenu()->actions().isEmpty()
                                   ? QStringList()
                                   : test::menuCaptions(w->recentPictureMenu());
    // The captions of the recent menu were taken just before this click, so the comparison below
    // shows that the click itself adds nothing.
    w->findChild<QPushButton*>("Frame2SrcBtn")->click();
    QCOMPARE(w->workspace().SourceBitmap.width(), 64);
    // The frame becomes the source by way of a picture file, and PictureFile names that file
    // instead of the movie.
    QVERIFY(QString::fromStdString(w->workspace().PictureFile).endsWith("temp~.bmp"));
    QCOMPARE(test::menuCaptions(w->recentPictureMenu()), recent);
  }

  void aBrokenMovieIsReported() {
    test::TestWindow w;
    const QString broken = w.home->path() + "/broken.avi";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the page opens the file. It starts like an AVI, so the first four letters alone must
    // not be enough.
    std::ofstream(broken.toStdString()) << "RIFF garbage";
    QVERIFY(!w->videoPage()->openSourceMovie(broken));
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(w.errors.first().startsWith("The movie could not be opened."));
    QVERIFY(!w->findChild<QToolBar*>("ToolBar2")->isEnabled());
  }

  void renderingThroughThePageFillsTheOutputPlayer() {
    test::TestWindow w;
    VideoPage* page = w->videoPage();
    QVERIFY(page->openSourceMovie(makeMovie(w, "clip.avi")));
    Workspace& ws = w->workspace();
    // Opening the movie has set "LastEdit" to 20, so the shorter range has to be set afterwards.
    // Frames 0 to 5, both included, make the six expected below.
    ws.panel.setText("LastEdit", "5");
    ws.panel.setValue("FontSizeBar", 8);
    QAction* save = w->action("Savereelwovenmovie1");
    QVERIFY(!save->isEnabled());
    // The spy must listen before the run starts, or a quick run could finish unseen and the wait
    // would time out.
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    // The run is started with the buttons, as a user would do it, and not with startEngine, so the
    // way from the panel to the movie engine is tested too.
    w->panelButton(6)->click();
    w->startButton()->click();
    QVERIFY(finished.wait(60000));
    // Errors are checked before the result of the run, so a failure prints its messages and not
    // just "false".
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join("; ")));
    QCOMPARE(finished.takeFirst().at(0).toBool(), true);
    QCOMPARE(page->outputPlayer()->frameCount(), 6);
    QCOMPARE(ws.movie.OutputFrameCount, 6);
    QCOMPARE(label(w, "FrameNrLbl2"), QString("Frame: 0/6"));
    QVERIFY(w->findChild<QToolBar*>("ToolBar3")->isEnabled());
    QVERIFY(save->isEnabled());
    QVERIFY(!page->outputPlayer()->currentFrame().empty());

    // While either player runs, neither bar moves a player.
    MoviePlayer* input = page->inputPlayer();
    MoviePlayer* output = page->outputPlayer();
    const int inputFrame = input->frameNumber();
    output->play();
    // The new value differs from the current one, since a slider sends no change signal when it is
    // set to the value it already has.
    input->bar()->setValue(inputFrame + 7);
    QCOMPARE(input->frameNumber(), inputFrame);
    output->pause();
    // The output player may have moved on while it ran, so its frame number is read after the
    // pause and not taken to be 0.
    const int outputFrame = output->frameNumber();
    input->play();
    output->bar()->setValue(outputFrame + 3);
    QCOMPARE(output->frameNumber(), outputFrame);
    input->stop();
    output->stop();

    // Saved as clip.mpg, it is clip.mpg.avi; the temporary movie is gone.
    const QString temp = QString::fromStdString(ws.movie.RenderedFile);
    // The asker answers in place of a file dialog, which would wait for a user. It holds a
    // reference to the window, so it must not be called after the window is gone.
    page->setFileAsker([&](VideoPage::FileQuestion) { return w.home->path() + "/clip.mpg"; });
    save->trigger();
    QVERIFY(QFileInfo::exists(w.home->path() + "/clip.mpg.avi"));
    QVERIFY(!QFileInfo::exists(temp));
    // The player still has its six frames although the file it was filled from no longer exists.
    QCOMPARE(page->outputPlayer()->frameCount(), 6);
  }

  void cancelKeepsTheFramesRendered() {
    test::TestWindow w;
    VideoPage* page = w->videoPage();
    QVERIFY(page->openSourceMovie(makeMovie(w, "clip.avi")));
    // The gate holds the run at its hook until it is released. The cancel is therefore given while
    // the run is certain to be under way, and not before it starts or after it ends.
    test::Gate gate;
    w->setRunHook(gate.hook());
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::Movie));
    // This wait keeps the event loop going, so the window can work on while the run approaches the
    // gate.
    QTRY_VERIFY_WITH_TIMEOUT(gate.reached(), 30000);
    w->cancelRun();
    gate.release();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    const int frames = page->outputPlayer()->frameCount();
    // The frame in hand is still written, so there is at least one, and a cancelled run must stay
    // short of the 20 frames of the whole movie.
    QVERIFY2(frames >= 1 && frames < 20, qPrintable(QString::number(frames)));
    QVERIFY(w.errors.isEmpty());
  }

  void aStillPictureMovieShowsItsReadouts() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    // No movie is opened here, so the shown picture is the source. For a still the end is a number
    // of frames: 12 gives 12 frames and not the 13 of a range from 0 to 12.
    ws.panel.setText("LastEdit", "12");
    ws.panel.setValue("SpinRate", 24);
    ws.panel.setValue("SizeBar", 2);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    w->panelButton(6)->click();
    w->startButton()->click();
    QVERIFY(finished.wait(60000));
    QVERIFY2(w.errors.isEmpty(), qPrintable(w.errors.join("; ")));
    QCOMPARE(w->videoPage()->outputPlayer()->frameCount(), 12);
    QCOMPARE(label(w, "FrameRateLbl"), QString("Framerate: 24 fps"));
    // 12 frames at 24 per second last half a second.
    QCOMPARE(label(w, "MovieLengthLbl"), QString("Movie length: 0.5 sec"));
    QCOMPARE(label(w, "FrameCountLbl"), QString("Amount of frames: 12"));
  }

  void effectsFilesFillTheList() {
    test::TestWindow w;
    VideoPage* page = w->videoPage();
    const QString good = w.home->path() + "/fx.txt";
    std::ofstream(good.toStdString()) << "1,50,12,0,0\n2,100,36,90,100\n";
    // The answer is captured by reference too, so the path has to outlive the menu action
    // triggered below.
    page->setFileAsker([&](VideoPage::FileQuestion) { return good; });
    w->action("LoadFXfile1")->trigger();
    QCOMPARE(page->fxList()->topLevelItemCount(), 2);
    // The file says frame 50 for the first point, but the list shows 0, because the first point
    // applies from the start of the movie.
    QCOMPARE(page->fxList()->topLevelItem(0)->text(1), QString("0"));
    QCOMPARE(page->fxList()->topLevelItem(1)->text(4), QString("100"));
    QVERIFY(w->findChild<QPushButton*>("ReloadBtn")->isEnabled());

    const QString broken = w.home->path() + "/broken.txt";
    std::ofstream(broken.toStdString()) << "1,0,12,0,0\n2,x,36,90,100\n";
    QVERIFY(!page->loadFxFile(broken));
    QCOMPARE(w.errors.size(), 1);
    QVERIFY(w.errors.first().contains("line 2"));
    QCOMPARE(page->fxList()->topLevelItemCount(), 2);  // the row read, and the one left 0
  }
};

}  // namespace rw

// This makes the application object and runs the private slots as tests. The .moc file is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(rw::VideoPageTest)
#include "video_page_test.moc"
