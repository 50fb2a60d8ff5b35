// The self-test from the window: the tester of the active engine on the engine thread, its
// run number on the button, and the last run's result in its viewer, which comes to the front.
#include <QLabel>
#include <QPushButton>

#include "engines/engine.h"
#include "gui/main_window.h"
#include "gui/progress_window.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "selftest/self_test.h"

namespace rw {

bool MainWindow::StartTester() {
  if (engineBusy()) return false;
  const Engine engine = ws_.ActiveEngine;
  if (!hasTester(engine)) {
    testBtn_->setText("Self text");
    return false;
  }
  SelfTestOptions options;
  // Beside the projects: the temporary folder is emptied when the window closes.
  options.folder = ws_.folders.DataFolder + "/SelfTest";
  options.runStarted = [this](int run, int runs) {
    QMetaObject::invokeMethod(
        this, [this, run, runs] { testBtn_->setText(QString("%1 / %2").arg(run).arg(runs)); },
        Qt::QueuedConnection);
  };
  if (Status s = createFolderWithParents(options.folder); !s) {
    showError(qs(s.message()));
    return false;
  }
  auto report = std::make_shared<SelfTestReport>();
  return runInBackground(
      "Self test",
      [this, options, report](GuiRunContext& ctx) {
        *report = rw::StartTester(ws_, ctx, *engineText_, options, selfTestDump_);
      },
      [this, engine, report, folder = options.folder] {
        testBtn_->setText("Self text");
        const EngineDef* def = findEngine(engine == Engine::DensityMask ? Engine::TextArt : engine);
        if (def != nullptr) {
          viewers_[def->viewerTab]->setImage(toQImage(ws_.result(def->id).picture));
          ChangeViewerTab(def->viewerTab);
        }
        statusPanel_->setText(QString("Self test: %1 runs, %2 errors, %3 s, results in %4")
                                  .arg(report->runs)
                                  .arg(report->errors)
                                  .arg(report->seconds, 0, 'f', 1)
                                  .arg(qs(folder)));
        emit runFinished(report->errors == 0);
      });
}

}  // namespace rw
