/*
 * Checks the event's type first and then the top-level window of the widget it reaches, so that
 * only the three key types get to the cast to QKeyEvent.
 */
#include "gui/window_keys.h"

#include <QDockWidget>
#include <QKeyEvent>

#include "gui/main_window.h"

namespace rw {

QKeyEvent* windowKeyEvent(MainWindow& window, QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
    return nullptr;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return nullptr;
  QWidget* top = widget->window();
  if (top != &window && top != window.panelWindow()) return nullptr;
  return static_cast<QKeyEvent*>(event);
}

}  // namespace rw
