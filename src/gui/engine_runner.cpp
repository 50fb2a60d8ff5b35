// The one run lifecycle of the window: an engine or an export runs on the engine thread
// behind the progress window, one at a time; its end comes back to this thread.
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engines/engine.h"
#include "gui/gui_texts.h"
#include "gui/main_window.h"
#include "gui/popup_windows.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "gui/window_parts.h"
#include "output/text_results.h"
#include "platform/font.h"

namespace rw {

namespace {

// The ASCII page writes its result files when its "open in" boxes are ticked.
void asciiResultFiles(const Workspace& ws, EngineOutputs& outputs) {
  if (ws.panel.checked("NoteBox")) outputs.textResultFile = textResultPath(ws);
  if (ws.panel.checked("HTMLBox")) outputs.htmlResultFile = htmlResultPath(ws);
}

// What a page adds to the outputs of its engine's run.
constexpr struct {
  Engine id;
  void (*addOutputs)(const Workspace&, EngineOutputs&);
} kPageOutputs[] = {
    {Engine::Ascii, &asciiResultFiles},
};

}  // namespace

bool MainWindow::engineBusy() const {
  return runThread_ != nullptr || liveRunning_ || ws_.EngineBusy.load();
}

void MainWindow::StartClicked() {
  const EngineDef* def = engineForPage(static_cast<PanelPage>(startPanel_));
  if (def != nullptr) startEngine(def->id);
}

bool MainWindow::startEngine(Engine id, EngineOutputs outputs) {
  const EngineDef* def = findEngine(id);
  if (def == nullptr || def->start == nullptr || engineBusy()) return false;
  if (def->declines != nullptr) {
    if (std::optional<std::string> why = def->declines(ws_)) {
      notice_(qs(*why).replace('\r', '\n'));
      return false;
    }
  }
  ChangeViewerTab(def->viewerTab);
  // Without a private temporary folder the run simply keeps no untextured copy.
  if (ws_.prepareTempFolder()) outputs.tempResultFile = tempResultPath(ws_, *def);
  for (const auto& page : kPageOutputs) {
    if (page.id == id) page.addOutputs(ws_, outputs);
  }
  if (def->rowFile != nullptr) outputs.rowTextFile = ws_.folders.PicturesFolder + "/" + def->rowFile;
  // The row text and the result files go to the pictures folder; a fresh home may lack it.
  if (outputs.rowTextFile || outputs.textResultFile || outputs.htmlResultFile) {
    (void)createFolderWithParents(ws_.folders.PicturesFolder);
  }

  if (def->liveRuns) {
    // Made again at every change of its page: on this thread, without a progress window. The
    // run may change its own controls (CharEdit is trimmed); that must not start another.
    liveRunning_ = true;
    RunContext silent;
    Result<EngineRun> run = startGuarded(def->start, ws_, silent, *guiText_, outputs);
    liveRunning_ = false;
    return showEngineRun(*def, std::move(run), outputs);
  }

  auto run = std::make_shared<std::optional<Result<EngineRun>>>();
  // Held aside while the run makes a new one: a run cancelled before its first row gives the
  // previous result back instead of a blank picture.
  auto previous = std::make_shared<EngineResult>();
  // The untextured copy, which "Apply" textures, stays the last result's until the run has
  // made its own: the run writes beside it.
  std::string untextured;
  if (!def->addsToLastResult) {
    *previous = std::move(ws_.result(id));
    ws_.result(id) = EngineResult{};
    if (outputs.tempResultFile && !outputs.tempResultFile->empty()) {
      untextured = *outputs.tempResultFile;
      outputs.tempResultFile = untextured + ".run";
    }
  }
  const EngineStart start = def->start;
  // The picture grows in its viewer while the run goes on.
  RasterViewer* viewer = viewers_[def->viewerTab];
  previewShown_ = false;
  previewSink_ = [this, viewer](const QImage& preview) {
    viewer->setImage(preview);
    if (!previewShown_) SetZoom();
    previewShown_ = true;
  };
  const bool started = runInBackground(
      text(def->progressTitle),
      [this, run, start, outputs](GuiRunContext& ctx) {
        run->emplace(startGuarded(start, ws_, ctx, *engineText_, outputs));
      },
      [this, def, run, outputs, previous, untextured] {
        const bool cancelledEarly = **run && !(**run)->completed && cancelledBeforeFirstRow_;
        const bool unmade = !**run || (**run)->declined || cancelledEarly;
        if (unmade && !def->addsToLastResult) ws_.result(def->id) = std::move(*previous);
        if (!untextured.empty()) {
          std::error_code ec;
          if (unmade) {
            std::filesystem::remove(*outputs.tempResultFile, ec);
          } else if (std::filesystem::exists(*outputs.tempResultFile, ec)) {
            std::filesystem::rename(*outputs.tempResultFile, untextured, ec);
          }
        }
        showEngineRun(*def, std::move(**run), outputs);
        if (cancelledEarly) statusPanel_->setText(text(txt::Cancelled));  // nothing was drawn
      });
  if (!started && !def->addsToLastResult) ws_.result(id) = std::move(*previous);
  return started;
}

bool MainWindow::showEngineRun(const EngineDef& def, Result<EngineRun> run,
                               const EngineOutputs& outputs) {
  if (!run) {
    statusPanel_->setText(text(txt::Ready));
    showError(qs(run.message()));
    emit runFinished(false);
    return false;
  }
  if (run->declined) {
    statusPanel_->setText(text(txt::Ready));
    if (!run->quiet) notice_(qs(*run->declined).replace('\r', '\n'));
    emit runFinished(false);
    return false;
  }
  viewers_[def.viewerTab]->setImage(toQImage(ws_.result(def.id).picture));
  if (!run->sizeReadout.empty()) {
    if (auto* l = findChild<QLabel*>("Label2")) l->setText(qs(run->sizeReadout));
  }
  SetZoom();
  ShowSize();
  // The result files open in the desktop's programs, text first.
  std::error_code ec;
  for (const auto& file : {outputs.textResultFile, outputs.htmlResultFile}) {
    if (file && std::filesystem::exists(*file, ec)) openResultFile(*file);
  }
  statusPanel_->setText(run->completed ? text(txt::Ready) : text(txt::RunCancelled));
  if (!run->warning.empty()) warn_(qs(run->warning));
  emit runFinished(run->completed);
  return true;
}

bool MainWindow::runInBackground(const QString& title, std::function<void(GuiRunContext&)> work,
                                 std::function<void()> done) {
  if (engineBusy()) return false;
  ShowProgressWindow(title, 0);
  statusPanel_->setText(title.trimmed() + "...");
  auto* ctx = new GuiRunContext(this);
  ctx->resetContinue();  // opening the progress window sets ContinueFlag
  ctx->setHook(runHook_);
  QPointer<ProgressWindow> window = progress_;
  connect(ctx, &GuiRunContext::maximumChanged, this, [window](int maximum) {
    if (window) window->gauge()->setRange(0, std::max(0, maximum));
  });
  connect(ctx, &GuiRunContext::positionChanged, this, [window](int position) {
    if (window) window->gauge()->setValue(std::clamp(position, 0, window->gauge()->maximum()));
  });
  connect(ctx, &GuiRunContext::statusChanged, this, &MainWindow::SetProgressStatus);
  cancelledBeforeFirstRow_ = false;
  connect(progress_, &ProgressWindow::cancelRequested, this, &MainWindow::cancelRun);
  ctx->watchRaster(&ws_.ResultBitmap);
  connect(ctx, &GuiRunContext::previewReady, this, [this](const QImage& preview) {
    if (previewSink_) previewSink_(preview);
  });
  runContext_ = ctx;
  applyBusyState(true);

  runThread_ = QThread::create([ctx, work = std::move(work)] { work(*ctx); });
  runThread_->setObjectName("EngineThread");
  connect(runThread_, &QThread::finished, this, [this, done = std::move(done)] {
    runThread_->wait();
    runThread_->deleteLater();
    runThread_ = nullptr;
    if (progress_) progress_->finish();
    if (runContext_ != nullptr) runContext_->deleteLater();
    runContext_ = nullptr;
    applyBusyState(false);
    previewSink_ = nullptr;
    done();
  });
  runThread_->start();
  return true;
}

void MainWindow::ShowProgressWindow(const QString& title, int maximum) {
  if (progress_) progress_->deleteLater();
  progress_ = new ProgressWindow(qs(popup_[txt::PopupProgressCaption]), title,
                                 qs(popup_[txt::PopupCancelEntry]), maximum, this);
  statusLabelSlot_ = progress_->statusLabel();
  // At the centre of the main window's screen.
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
  if (screen.isValid()) progress_->move(screen.center() - QPoint(225, 55));
  progress_->show();
}

void MainWindow::applyBusyState(bool busy) {
  // The engine reads the workspace while it runs: nothing that changes it may act then.
  panelScroll_->setEnabled(!busy);
  panelBar_->setEnabled(!busy);
  menuBar()->setEnabled(!busy);
  tabs_->tabBar()->setEnabled(!busy);
  if (QWidget* mask = findChild<QWidget*>("MaskPanel")) mask->setEnabled(!busy);
  if (editor_) editor_->setEnabled(!busy);
  startBtn_->setEnabled(!busy && startAvailable());
  startAction_->setEnabled(!busy);
}

bool MainWindow::startAvailable() const {
  const EngineDef* def = engineForPage(static_cast<PanelPage>(startPanel_));
  return def != nullptr && def->start != nullptr;
}

void MainWindow::cancelRun() {
  if (runContext_ == nullptr) return;
  if (runContext_->position() == 0) cancelledBeforeFirstRow_ = true;
  runContext_->cancel();
}

}  // namespace rw
