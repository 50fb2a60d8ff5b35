// The keys a page of the main window watches for, wherever the focus is in the window or in
// its panel window.
#pragma once

class QEvent;
class QKeyEvent;
class QObject;

namespace rw {

class MainWindow;

// The key press, release or shortcut check that `event` is when it reaches a widget of the
// window or of its panel window; nullptr for every other event.
QKeyEvent* windowKeyEvent(MainWindow& window, QObject* watched, QEvent* event);

}  // namespace rw
