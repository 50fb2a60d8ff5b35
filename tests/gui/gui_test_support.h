// Shared pieces of the desktop tests: a fresh home per window, a window whose message boxes
// are recorded instead of shown, and a gate that holds an engine run mid-way.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "gui/main_window.h"

namespace rw::test {

// Sets RUNEWEAVE_HOME to a new empty folder for as long as it lives.
class GuiHome {
 public:
  GuiHome() { setenv("RUNEWEAVE_HOME", dir_.path().toUtf8().constData(), 1); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

struct TestWindow {
  TestWindow() : home(std::make_unique<GuiHome>()), window(std::make_unique<MainWindow>()) {
    window->setErrorHandler([this](const QString& m) { errors << m; });
    window->setConfirmHandler([this](const QString& q) {
      questions << q;
      return answer;
    });
  }
  ~TestWindow() {
    window.reset();  // before the home folder goes
  }
  MainWindow* operator->() { return window.get(); }

  std::unique_ptr<GuiHome> home;
  std::unique_ptr<MainWindow> window;
  QStringList errors;
  QStringList questions;
  bool answer = true;
};

// Holds the engine's thread inside the run context until the test lets it go. The state is
// shared with the hook, which may still run after the test has let go of the gate.
class Gate {
 public:
  // The hook for MainWindow::setRunHook: stops once, after the first row is reported.
  GuiRunContext::Hook hook() {
    std::shared_ptr<State> state = state_;
    return [state](GuiRunContext& run) {
      if (run.position() <= 0) return;
      std::unique_lock lock(state->mutex);
      if (state->reached) return;
      state->reached = true;
      state->changed.wait(lock, [&] { return state->released; });
    };
  }
  bool reached() {
    std::lock_guard lock(state_->mutex);
    return state_->reached;
  }
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }
  ~Gate() { release(); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace rw::test
