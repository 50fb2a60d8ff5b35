/*
 * Lays out the whole replay as a list of small closures, then lets a timer run one per tick, so
 * the event loop can repaint the canvas between events. The events go straight to the view's
 * viewport, and their positions are worked out at the moment of sending. When the list is used up,
 * the timer removes itself and calls `done`.
 */
#include "gui/screenshot_strokes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

#include "gui/crazy_canvas_view.h"
#include "gui/main_window.h"

namespace rw {

namespace {

constexpr int kStepMs = 24;  // a little slower than the painting timer: a character a step

struct Stroke {
  // A wave across the picture, in fractions of its width and height.
  double y0, amplitude, turns;
  // Holds Shift, with Control in the modifiers, from before the button press until after the
  // release.
  bool pathText;
};
constexpr Stroke kStrokes[] = {
    {0.18, 0.05, 1.0, false}, {0.80, 0.06, 1.5, false}, {0.50, 0.10, 0.75, true}};
// A stroke is one press, 47 moves and one release; path text adds two key steps. That makes 49 +
// 49 + 51 = 149 steps, about 3.6 seconds at 24 ms.
constexpr int kPointsPerStroke = 48;

}  // namespace

void replayCrazyStrokes(MainWindow& window, std::function<void()> done) {
  CrazyCanvasView* view = window.crazyView();
  QWidget* port = view->viewport();
  const QSize canvas = view->image().size();
  // Origin and scale are read again for each point, so a view that scrolls or zooms meanwhile
  // still gets its points on the picture.
  const auto onScreen = [view, canvas](double fx, double fy) {
    const QPoint origin = view->imageOrigin();
    return QPointF(origin.x() + fx * canvas.width() * view->scale(),
                   origin.y() + fy * canvas.height() * view->scale());
  };
  const auto mouse = [port](QEvent::Type type, QPointF at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, port->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
  };
  const auto key = [port](QEvent::Type type) {
    QKeyEvent e(type, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(port, &e);
  };

  auto steps = std::make_shared<std::vector<std::function<void()>>>();
  for (const Stroke& s : kStrokes) {
    const auto point = [s, onScreen](int i) {
      const double fx = 0.08 + 0.84 * i / (kPointsPerStroke - 1);
      return onScreen(fx, s.y0 + s.amplitude * std::sin(fx * s.turns * 2 * M_PI));
    };
    if (s.pathText) steps->push_back([key] { key(QEvent::KeyPress); });
    steps->push_back([mouse, point] { mouse(QEvent::MouseButtonPress, point(0)); });
    for (int i = 1; i < kPointsPerStroke; ++i) {
      steps->push_back([mouse, point, i] { mouse(QEvent::MouseMove, point(i)); });
    }
    steps->push_back([mouse, point] {
      mouse(QEvent::MouseButtonRelease, point(kPointsPerStroke - 1));
    });
    if (s.pathText) steps->push_back([key] { key(QEvent::KeyRelease); });
  }

  // As a child of the window the timer dies with it, and no step can then reach a destroyed view.
  auto* timer = new QTimer(&window);
  timer->setInterval(kStepMs);
  auto next = std::make_shared<std::size_t>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, steps, next, done] {
    if (*next == steps->size()) {
      timer->deleteLater();
      done();
      return;
    }
    (*steps)[(*next)++]();
  });
  timer->start();
}

}  // namespace rw
