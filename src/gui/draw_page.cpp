/*
 * Connects the drawing canvas to the window's buttons, panel controls and keys. A change goes to
 * the workspace first, then the view repaints, and the grid read-out follows where the grid may
 * have changed. Nothing here alters the drawing during a run; when the run ends, the view shows
 * the canvas as it stands. Keys come through a filter on the whole application, which looks at the
 * sign field before it looks for the page's own keys.
 */
#include "gui/draw_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/readouts.h"
#include "engines/draw_canvas.h"
#include "gui/draw_canvas_view.h"
#include "gui/main_window.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui/window_keys.h"

namespace rw {

DrawPage::DrawPage(MainWindow& window, DrawCanvasView& view, TextRenderer& text)
    : QObject(&window), window_(window), view_(view), text_(text) {
  view_.setPaintingAllowed([this] { return !window_.engineBusy(); });
  gridSize_ = window_.findChild<QLabel*>("DrawGridLbl");
  if (auto* b = window_.findChild<QPushButton*>("ClearDrawBtn")) {
    connect(b, &QPushButton::clicked, this, &DrawPage::clear);
  }
  if (auto* b = window_.findChild<QPushButton*>("TraceBtn")) {
    connect(b, &QPushButton::clicked, this, &DrawPage::traceOutlines);
  }
  connect(&window_, &MainWindow::runFinished, this, [this] { view_.showCanvas(); });
  qApp->installEventFilter(this);
}

bool DrawPage::active() const {
  return window_.workspace().ActiveEngine == Engine::Draw && !window_.engineBusy();
}

// Unlike active(), this does not ask which engine is chosen, so the buttons work from other pages
// too. The stroke test keeps the canvas from being rebuilt under a pen that is down.
bool DrawPage::mayChange() const { return !window_.engineBusy() && !view_.stroking(); }

void DrawPage::pictureOpened() {
  if (window_.engineBusy()) return;
  UpdateDrawLayers(window_.workspace(), text_);
  view_.showCanvas();
  showGridSize();
  // SetZoom serves the page in front; a view behind another tab is scaled directly. The bar's
  // position is a percentage, so 50 becomes 0.5.
  if (window_.currentViewerPage() == DrawViewerTab) {
    window_.SetZoom();
  } else if (const float fit = view_.fitScale(); fit > 0.0f) {
    view_.setScale(static_cast<float>(zoomBarPosition(fit)) / 100.0f);
  }
}

void DrawPage::panelChanged(std::string_view name) {
  // During a run the canvas is the engine's; the end of the run shows it as it stands.
  if (window_.engineBusy()) return;
  Workspace& ws = window_.workspace();
  if (name == "FontSizeBar5") {
    // A size change in mid-stroke is passed over here, while the transparency and layer boxes
    // below still act.
    if (view_.stroking()) return;
    SetGridFontSize(ws, text_);
    view_.showCanvas();
    showGridSize();
  } else if (name == "DrawTransBar") {
    DrawTransBarChange(ws);
    view_.showChanges();
  } else if (name == "GridLayerBox" || name == "TextLayerBox" || name == "DrawLayerBox") {
    ShowLayers(ws);
    view_.showChanges();
  }
}

void DrawPage::languageLoaded() {
  if (!mayChange()) return;
  SetGridFontSize(window_.workspace(), text_);
  view_.showCanvas();
  showGridSize();
}

void DrawPage::clear() {
  if (!mayChange()) return;
  ClearDrawnLines(window_.workspace(), text_);
  view_.showCanvas();
  showGridSize();
}

void DrawPage::traceOutlines() {
  if (!mayChange()) return;
  // The tracing happens on this thread and holds up the window meanwhile, hence the wait cursor.
  // Override cursors stack, so the restore must come before the early return.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool traced = TraceOutlines(window_.workspace(), text_);
  QApplication::restoreOverrideCursor();
  if (!traced) return;
  window_.ChangeViewerTab(DrawViewerTab);
  view_.showChanges();
}

void DrawPage::showGridSize() {
  if (gridSize_ != nullptr) gridSize_->setText(qs(drawGridReadout(window_.workspace())));
}

bool DrawPage::signEditKey(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || watched != window_.panelView().widget("SignEdit")) {
    return false;
  }
  // The field's rules hold before the key takes effect.
  Panel& panel = window_.workspace().panel;
  // The field's present text is put right and written back only if it differs, which spares a
  // needless change. The caller then returns false, so the edit still receives the key and applies
  // it to the corrected text.
  const std::string kept = SignEditKeyDown(panel.text("SignEdit"));
  if (kept != panel.text("SignEdit")) panel.setText("SignEdit", kept);
  return true;
}

bool DrawPage::eventFilter(QObject* watched, QEvent* event) {
  // A key meant for the sign field goes on to the edit and skips the page's keys, whichever engine
  // is chosen.
  if (signEditKey(watched, event)) return false;
  QKeyEvent* keyEvent = windowKeyEvent(window_, watched, event);
  if (keyEvent == nullptr || !active()) return false;
  QKeyEvent& key = *keyEvent;
  const QEvent::Type type = event->type();
  const bool undoKey = key.key() == Qt::Key_Z && (key.modifiers() & Qt::ControlModifier);
  if (type == QEvent::ShortcutOverride) {
    // Ctrl+Z reaches us as a key press even where an edit or a menu has it as a shortcut.
    if (undoKey) key.accept();
    return false;
  }
  if (key.key() == Qt::Key_Shift) {
    // Repeats of a held Shift bring no change of tool. The event is passed on, so Shift keeps its
    // usual effect in edits.
    if (!key.isAutoRepeat()) view_.setErasing(type == QEvent::KeyPress);
    return false;
  }
  if (type != QEvent::KeyPress || !undoKey) return false;
  // The key is used up even when there is nothing to undo, so Ctrl+Z does not fall through to a
  // focused edit.
  if (UndoLineDraw(window_.workspace())) view_.showChanges();
  // A key propagates to the focused widget's parents, each passing through here; ours stops.
  return true;
}

}  // namespace rw
