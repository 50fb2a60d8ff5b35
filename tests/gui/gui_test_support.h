// Shared pieces of the desktop tests: a fresh home per window, a window whose message boxes
// are recorded instead of shown, menu captions, and a gate that holds an engine run mid-way.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/main_window.h"
#include "gui/raster_viewer.h"

namespace rw::test {

// Sets RUNEWEAVE_HOME to a new empty folder for as long as it lives.
class GuiHome {
 public:
  GuiHome() { use(); }
  QString path() const { return dir_.path(); }
  // Makes this the home of the windows built from now on.
  void use() const { setenv("RUNEWEAVE_HOME", dir_.path().toUtf8().constData(), 1); }

 private:
  QTemporaryDir dir_;
};

struct TestWindow {
  TestWindow() : home(std::make_unique<GuiHome>()), window(std::make_unique<MainWindow>()) {
    hookUp();
  }
  ~TestWindow() {
    window.reset();  // before the home folder goes
  }
  MainWindow* operator->() { return window.get(); }

  // Closes the window (which saves the settings) and starts a new one in the same home, as
  // the program's next start.
  void restart() {
    window->close();
    window.reset();
    home->use();
    window = std::make_unique<MainWindow>();
    hookUp();
  }

  std::unique_ptr<GuiHome> home;
  std::unique_ptr<MainWindow> window;
  QStringList errors;
  QStringList questions;
  QStringList notices;
  QStringList warnings;
  QStringList opened;  // files the window asked the desktop to open
  bool answer = true;

  // Records the window's message boxes and desktop requests instead of showing them.
  void hookUp() {
    window->setErrorHandler([this](const QString& m) { errors << m; });
    window->setConfirmHandler([this](const QString& q) {
      questions << q;
      return answer;
    });
    window->setNoticeHandler([this](const QString& m) { notices << m; });
    window->setWarningHandler([this](const QString& m) { warnings << m; });
    window->setDesktopOpener([this](const std::string& path) { opened << QString::fromStdString(path); });
    window->setProjectNameAsker([] { return std::optional<QString>(); });
  }
};

// The captions of a menu's entries, in order.
inline QStringList menuCaptions(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions()) out << a->text();
  return out;
}

// Where a raster pixel of a painting view is on its viewport.
inline QPoint viewPoint(const RasterViewer& view, QPoint raster) {
  const QPoint origin = view.imageOrigin();
  return {origin.x() + qRound(raster.x() * view.scale()), origin.y() + qRound(raster.y() * view.scale())};
}

// A left-button stroke through raster points of a painting view, as the mouse sends it.
inline void paintStroke(RasterViewer& view, const std::vector<QPoint>& points,
                        Qt::KeyboardModifiers mods = {}) {
  QWidget* port = view.viewport();
  QTest::mousePress(port, Qt::LeftButton, mods, viewPoint(view, points[0]));
  for (const QPoint& p : points) {
    const QPoint at = viewPoint(view, p);
    QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     mods);
    QApplication::sendEvent(port, &move);
  }
  QTest::mouseRelease(port, Qt::LeftButton, mods, viewPoint(view, points.back()));
}

// Holds the engine's thread inside the run context until the test lets it go. The state is
// shared with the hook, which may still run after the test has let go of the gate.
class Gate {
 public:
  // The hook for MainWindow::setRunHook: stops once, after the first row is reported (or,
  // `beforeFirstRow`, at the run's first call, while it still prepares).
  GuiRunContext::Hook hook(bool beforeFirstRow = false) {
    std::shared_ptr<State> state = state_;
    return [state, beforeFirstRow](GuiRunContext& run) {
      if ((run.position() <= 0) != beforeFirstRow) return;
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
