// The Projects menu: the default project at start-up, every project listed, saving with the
// overwrite question and the refusal of names outside the projects folder, opening a project
// back into the panel, the shipped presets, and a project written here giving the command
// line the same picture.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <deque>

#include "gui/panel_view.h"
#include "gui/raster_viewer.h"
#include "gui_test_support.h"

namespace rw {

class ProjectsTest : public QObject {
  Q_OBJECT

 private:
  // "Save project" answered with these names, one per question, then cancelled.
  static void answerNames(test::TestWindow& w, QStringList names) {
    auto queue = std::make_shared<std::deque<QString>>(names.begin(), names.end());
    w->setProjectNameAsker([queue]() -> std::optional<QString> {
      if (queue->empty()) return std::nullopt;
      QString next = queue->front();
      queue->pop_front();
      return next;
    });
  }
  // The whole file as it is now (writes replace the file, so an open handle would not see them).
  static QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QString projectsFolder(test::TestWindow& w) {
    return QString::fromStdString(w->workspace().folders.ProjectsFolder);
  }

 private slots:
  void startUpLoadsTheDefaultProjectAndListsEveryProject() {
    test::GuiHome home;
    Workspace probe;
    probe.resolveFolders();
    const QString folder = QString::fromStdString(probe.folders.ProjectsFolder);
    QVERIFY(QDir().mkpath(folder));
    // More projects than the menu once had room for; "Default" comes from the installation.
    for (int i = 0; i < 30; ++i) {
      QFile f(folder + QString("/P%1.mpr").arg(i, 2, 10, QChar('0')));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("[Project]\r\nVar45=17\r\n");
    }
    MainWindow window;
    window.setErrorHandler([](const QString& m) { QFAIL(qPrintable(m)); });
    QMenu* menu = window.projectMenu();
    QCOMPARE(menu->actions().size(), 31);
    QCOMPARE(menu->actions().first()->text(), QString("1.  Default"));
    QCOMPARE(menu->actions().last()->text(), QString("31.  P29"));
    QCOMPARE(window.currentProject(), 0);
    QVERIFY(menu->actions().first()->isChecked());
    QCOMPARE(window.workspace().ProjectFile, std::string("Default.mpr"));
    QVERIFY(menu->styleSheet().contains("menu-scrollable: 1"));
    // Default.mpr was loaded (SizeBar stays at its default 10, not the others' 17), and a
    // project's entry loads that project.
    QCOMPARE(window.workspace().panel.value("SizeBar"), 10);
    menu->actions().at(30)->trigger();
    QCOMPARE(window.workspace().panel.value("SizeBar"), 17);
    QCOMPARE(qobject_cast<QSlider*>(window.panelView().widget("SizeBar"))->value(), 17);
    QCOMPARE(window.currentProject(), 30);
    QCOMPARE(window.workspace().ProjectFile, std::string("P29.mpr"));
  }

  void savedProjectOpensBackIntoThePanel() {
    test::TestWindow w;
    Workspace& ws = w->workspace();
    const int before = w->projectList().size();
    ws.panel.setValue("ChaoticBar", 7);
    ws.panel.setValue("BlendBtn", 1);
    answerNames(w, {"Arial project"});
    QVERIFY(w->SaveProjectFile());
    QVERIFY(QFileInfo::exists(projectsFolder(w) + "/Arial project.mpr"));
    QCOMPARE(int(w->projectList().size()), before + 1);
    QCOMPARE(test::menuCaptions(w->projectMenu()).last(), QString("%1.  Arial project").arg(before + 1));
    QCOMPARE(w->currentProject(), before);

    // A second project in another face.
    ws.ArtFont.face = "DejaVu Serif";
    ws.ArtFont.bold = false;
    ws.panel.setValue("ChaoticBar", 2);
    ws.panel.setValue("NormalBtn", 1);
    answerNames(w, {"Serif project"});
    QVERIFY(w->SaveProjectFile());

    QVERIFY(w->ReOpenProject(before));
    QCOMPARE(ws.panel.value("ChaoticBar"), 7);
    QCOMPARE(qobject_cast<QSlider*>(w->panelView().widget("ChaoticBar"))->value(), 7);
    QVERIFY(ws.panel.checked("BlendBtn"));
    QVERIFY(!ws.panel.checked("NormalBtn"));
    auto* label = w->findChild<QLabel*>("FontLbl");
    QCOMPARE(label->text(), QString("Arial 24 pnt"));
    QVERIFY(label->font().bold());
    QVERIFY(w->projectMenu()->actions().at(before)->isChecked());

    QVERIFY(w->ReOpenProject(before + 1));
    QCOMPARE(ws.panel.value("ChaoticBar"), 2);
    QCOMPARE(label->text(), QString("DejaVu Serif 24 pnt"));
    QVERIFY(!label->font().bold());
    QVERIFY(w.errors.isEmpty());
    QVERIFY(!w->ReOpenProject(99));  // no such entry: nothing happens
  }

  void overwriteAsksAndNoAsksForANameAgain() {
    test::TestWindow w;
    answerNames(w, {"Mine"});
    QVERIFY(w->SaveProjectFile());
    QVERIFY(w.questions.isEmpty());
    const int items = w->projectMenu()->actions().size();

    // No: the name is asked again; Yes to the same name then overwrites.
    w->workspace().panel.setValue("ChaoticBar", 9);
    answerNames(w, {"Mine", "Mine"});
    std::deque<bool> answers{false, true};
    w->setConfirmHandler([&](const QString& q) {
      w.questions << q;
      const bool a = answers.front();
      answers.pop_front();
      return a;
    });
    QVERIFY(w->SaveProjectFile());
    QCOMPARE(w.questions.size(), 2);
    QCOMPARE(w.questions.first(),
             QString("A project of this name already exists.\r\nDo you want to overwrite it?"));
    QCOMPARE(w->projectMenu()->actions().size(), items);  // no second entry
    QCOMPARE(w->projectMenu()->actions().at(w->currentProject())->text().section("  ", 1), QString("Mine"));
    const QString mine = projectsFolder(w) + "/Mine.mpr";
    QVERIFY(contents(mine).contains("Var7=9"));

    // No, then cancel: nothing is written.
    w->workspace().panel.setValue("ChaoticBar", 3);
    answerNames(w, {"Mine"});
    w->setConfirmHandler([](const QString&) { return false; });
    QVERIFY(!w->SaveProjectFile());
    QVERIFY(contents(mine).contains("Var7=9"));
  }

  void namesOutsideTheProjectsFolderAreRefused() {
    test::TestWindow w;
    const QStringList before = test::menuCaptions(w->projectMenu());
    answerNames(w, {"../x", "", "a/b"});
    QVERIFY(!w->SaveProjectFile());  // refused three times, then cancelled
    QCOMPARE(w.errors.size(), 3);
    QVERIFY2(w.errors.first().contains("../x"), qPrintable(w.errors.first()));
    QVERIFY(!QFileInfo::exists(projectsFolder(w) + "/../x.mpr"));
    QVERIFY(!QFileInfo::exists(projectsFolder(w) + "/.mpr"));
    QCOMPARE(test::menuCaptions(w->projectMenu()), before);
  }

  // The shipped presets, under their own submenu, set the panel as a project does but are
  // not projects of the user: the checked project and the project list stay.
  void presetsSetThePanelAndLeaveTheProjects() {
    test::TestWindow w;
    auto* presets = w->findChild<QMenu*>("Presets1");
    QVERIFY(presets != nullptr);
    QCOMPARE(presets->title(), QString("Presets"));
    QCOMPARE(test::menuCaptions(presets), (QStringList{"fine-ascii", "fine-mosaic", "line-art",
                                                       "poster-words", "spiral"}));
    const QStringList projects = test::menuCaptions(w->projectMenu());
    const int checked = w->currentProject();
    presets->actions().at(0)->trigger();
    QCOMPARE(w->workspace().panel.value("SizeBar2"), 25);
    QCOMPARE(qobject_cast<QSlider*>(w->panelView().widget("SizeBar2"))->value(), 25);
    QCOMPARE(w->currentProject(), checked);
    QCOMPARE(test::menuCaptions(w->projectMenu()), projects);
    QVERIFY(w.errors.isEmpty());
  }

  void codecChoiceIsRecordedInTheDefaultProject() {
    test::TestWindow w;
    w->show();  // the first activation records the codec in use
    const QString file = projectsFolder(w) + "/Default.mpr";
    const QByteArray before = contents(file);
    QVERIFY(before.contains("Var60=1"));
    w->workspace().panel.setValue("CodecBox", 4);
    const QByteArray after = contents(file);
    QVERIFY(after.contains("Var60=4"));
    QCOMPARE(QString(after).remove("Var60=4"), QString(before).remove("Var60=1"));
  }

  // A project written by the window, given to the command line with the same seed, makes
  // the same picture as the window did.
  void commandLineMakesTheSamePictureFromTheProject() {
    const QString cli = qEnvironmentVariableIsSet("RUNEWEAVE_CLI")
                            ? qEnvironmentVariable("RUNEWEAVE_CLI")
                            : QCoreApplication::applicationDirPath() + "/../src/runeweave";
    if (!QFileInfo(cli).isExecutable()) {
      QFAIL(qPrintable("No command-line program at " + cli + ": build the runeweave target."));
    }
    test::TestWindow w;
    Workspace& ws = w->workspace();
    ws.panel.setValue("SizeBar", 6);
    ws.panel.setValue("FontSizeBar", 10);
    ws.panel.setValue("ChaoticBar", 6);
    ws.panel.setValue("FontChangeBar", 4);
    ws.panel.setValue("DynamicBar", 3);
    answerNames(w, {"cli"});
    QVERIFY(w->SaveProjectFile());

    ws.random.seed(11);
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    QVERIFY(w->startEngine(Engine::TextMosaic));
    QVERIFY(finished.wait(60000));
    const QImage window = w->viewer(MosViewerTab)->image().convertToFormat(QImage::Format_RGB32);

    QTemporaryDir cliHome;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RUNEWEAVE_HOME", cliHome.path());
    QProcess run;
    run.setProcessEnvironment(env);
    const QString out = cliHome.path() + "/cli.png";
    run.start(cli, {"mosaic", "--project", projectsFolder(w) + "/cli.mpr", "--seed", "11", "-o", out});
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    const QImage line = QImage(out).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(line.size(), window.size());
    int different = 0;
    for (int y = 0; y < line.height(); ++y) {
      for (int x = 0; x < line.width(); ++x) different += line.pixel(x, y) != window.pixel(x, y);
    }
    QCOMPARE(different, 0);
  }
};

}  // namespace rw

QTEST_MAIN(rw::ProjectsTest)
#include "projects_test.moc"
