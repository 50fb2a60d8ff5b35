/*
 * Connects the mask panel's buttons, the File menu's mask commands and Ctrl+Z to the density mask
 * functions, then has the view redraw. Commands that change the mask first ask mayChange(), and
 * the work itself happens on the workspace that page and view share. A new or loaded mask needs
 * showMask(), which fits the canvas again; restart and undo need just showChanges().
 */
#include "gui/mask_page.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <utility>

#include "gui/gui_texts.h"
#include "gui/main_window.h"
#include "gui/mask_canvas_view.h"
#include "gui/qt_util.h"
#include "gui/window_keys.h"
#include "sources/density_mask.h"

namespace rw {

MaskPage::MaskPage(MainWindow& window, MaskCanvasView& view)
    : QObject(&window), window_(window), view_(view) {
  // The view asks this at each left press and during each drag, so painting follows the engine's
  // state at that moment.
  view_.setPaintingAllowed([this] { return !window_.engineBusy(); });
  if (auto* b = window_.findChild<QPushButton*>("MaskRestartBtn")) {
    connect(b, &QPushButton::clicked, this, &MaskPage::restart);
  }
  if (auto* b = window_.findChild<QPushButton*>("UndoBtn")) {
    connect(b, &QPushButton::clicked, this, &MaskPage::undo);
  }
  // A view first shown after the picture was opened fits itself now that it has a size.
  connect(window_.viewerTabs(), &QTabWidget::currentChanged, this, [this](int page) {
    if (page != MaskTab) return;
    // The crazy characters' keys share PaintTool; here the tool is the button that is down.
    for (const char* control : {"MaskPenBtn", "MaskEraseBtn", "MaskFillBtn"}) panelChanged(control);
    view_.showMask();
  });
  qApp->installEventFilter(this);
}

// A stroke in progress also blocks changes, so undo, restart or loading can't swap the mask
// between a press and its release.
bool MaskPage::mayChange() const {
  return !window_.engineBusy() && !window_.workspace().PaintDragging;
}

void MaskPage::pictureOpened() {
  if (window_.engineBusy()) return;
  ensureDensMask(window_.workspace());
  view_.showTool();
  view_.showMask();
}

void MaskPage::panelChanged(std::string_view name) {
  static constexpr std::pair<std::string_view, MaskButton> kTools[] = {
      {"MaskPenBtn", MaskButton::Pen},
      {"MaskEraseBtn", MaskButton::Eraser},
      {"MaskFillBtn", MaskButton::Fill}};
  Workspace& ws = window_.workspace();
  for (const auto& [control, button] : kTools) {
    // Only a button that is down selects its tool. With MaskPenBtn at 0 and MaskEraseBtn at 1, a
    // call for the pen does nothing and one for the eraser selects it, so calling for all three in
    // turn is harmless.
    if (name != control || ws.panel.value(control) != 1) continue;
    SelectMaskBrush(ws, button);
    view_.showTool();
  }
}

void MaskPage::restart() {
  if (!mayChange()) return;
  SelectMaskBrush(window_.workspace(), MaskButton::Restart);
  view_.showTool();
  view_.showChanges();
}

void MaskPage::undo() {
  if (!mayChange()) return;
  if (UndoDensMask(window_.workspace())) view_.showChanges();
}

void MaskPage::chooseMask() {
  if (!mayChange()) return;
  const QString path = QFileDialog::getOpenFileName(
      &window_, window_.text(188).trimmed(), qs(window_.workspace().MaskFile),
      "All (*.bmp *.jpg *.jpeg *.png *.ico *.emf *.wmf);;BMP (*.bmp);;JPEG (*.jpg *.jpeg);;"
      "PNG (*.png);;Icon (*.ico);;Enhanced metafile (*.emf);;Metafile (*.wmf)");
  if (!path.isEmpty()) openMask(path);
}

bool MaskPage::openMask(const QString& path) {
  if (!mayChange()) return false;
  // On failure the message is shown and the view is left as it was.
  if (Status s = LoadNewMask(window_.workspace(), ss(path)); !s) {
    window_.showError(qs(s.message()));
    return false;
  }
  view_.showMask();
  return true;
}

void MaskPage::askAndSaveMask() {
  if (!mayChange()) return;
  bool ok = false;
  const QString name = QInputDialog::getText(&window_, window_.text(txt::SaveMaskTitle),
                                             window_.text(txt::MaskName),
                                             QLineEdit::Normal, "MySmartMask", &ok);
  // Only Cancel stops here; an empty name confirmed with OK goes on to SaveSmartMask.
  if (ok) saveMask(name);
}

bool MaskPage::saveMask(const QString& name) {
  if (window_.engineBusy()) return false;
  Result<std::string> saved = SaveSmartMask(window_.workspace(), ss(name));
  if (!saved) {
    window_.showError(qs(saved.message()));
    return false;
  }
  window_.setStatusText(window_.text(txt::Saved) + ": " + qs(*saved));
  return true;
}

bool MaskPage::eventFilter(QObject* watched, QEvent* event) {
  QKeyEvent* key = windowKeyEvent(window_, watched, event);
  if (key == nullptr || window_.currentViewerPage() != MaskTab) return false;
  // Only the Control bit is tested, so holding Shift as well makes no difference.
  const bool undoKey = key->key() == Qt::Key_Z && (key->modifiers() & Qt::ControlModifier);
  if (!undoKey) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // Ctrl+Z reaches us as a key press even where an edit or a menu has it as a shortcut.
    key->accept();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  // The key counts as handled even when undo() declines because the engine is busy or a stroke is
  // under way.
  undo();
  // A key propagates to the focused widget's parents, each passing through here; ours stops.
  return true;
}

}  // namespace rw
