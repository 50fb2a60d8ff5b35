/*
 * Links a painting canvas to the rest of the main window: key events, panel changes and the end of
 * a run become calls on the workspace, followed by a repaint of the view. The workspace holds the
 * shared state and belongs to the engine during a run, so changes to the canvas wait for
 * engineBusy() to clear, and the runFinished handler then applies the slider's last place. Keys
 * arrive through a filter on the whole application and pick the view's tool.
 */
#include "gui/crazy_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/readouts.h"
#include "engines/crazy_characters.h"
#include "gui/crazy_canvas_view.h"
#include "gui/crazy_limit_square.h"
#include "gui/main_window.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui/window_keys.h"

namespace rw {

namespace {

CrazyKeys::Key crazyKey(int key) {
  switch (key) {
    case Qt::Key_PageUp: return CrazyKeys::Key::PageUp;
    case Qt::Key_PageDown: return CrazyKeys::Key::PageDown;
    case Qt::Key_Z: return CrazyKeys::Key::Z;
    default: return CrazyKeys::Key::Other;
  }
}

}  // namespace

CrazyPage::CrazyPage(MainWindow& window, CrazyCanvasView& view)
    : QObject(&window), window_(window), view_(view) {
  PanelView& panel = window_.panelView();
  // The view gets a callback rather than a flag, so the answer is worked out at each question and
  // follows runs as they start and end.
  view_.setPaintingAllowed([this] { return !window_.engineBusy(); });

  // The transparency belongs to the canvas, so it sits under the viewers beside the zoom.
  if (auto* zoomRow = qobject_cast<QHBoxLayout*>(window_.zoomPanel()->layout())) {
    QLabel* label = panel.label("TransBar");
    QWidget* slider = panel.widget("TransBar");
    if (label != nullptr && slider != nullptr) {
      // The old parent has to be read before insertWidget gives the slider a new one. The test
      // below keeps the zoom panel itself from being hidden if the slider already sat there.
      QWidget* emptied = slider->parentWidget();
      zoomRow->insertWidget(0, label);
      zoomRow->insertWidget(1, slider);
      slider->setFixedWidth(150);
      if (emptied != nullptr && emptied != window_.zoomPanel()) emptied->hide();
    }
  }

  square_ = new CrazyLimitSquare;
  square_->setObjectName("HSVSquare");
  auto* holder = new QWidget;
  auto* centred = new QHBoxLayout(holder);
  centred->setContentsMargins(0, 2, 0, 2);
  centred->addWidget(square_, 0, Qt::AlignHCenter);
  panel.insertAfter("InvertBox", holder);

  if (auto* clearBtn = window_.findChild<QPushButton*>("ClearBtn")) {
    connect(clearBtn, &QPushButton::clicked, this, &CrazyPage::clear);
  }
  connect(&window_, &MainWindow::runFinished, this, [this] {
    // The slider may have moved while the run owned the canvas.
    TransBarChange(window_.workspace());
    view_.showCanvas();
  });
  qApp->installEventFilter(this);
  // panelChanged() only reports later changes, so the square and the limits take their first
  // values here.
  square_->setHue(fromWinColor(static_cast<WinColor>(window_.workspace().panel.value("HSVBox"))));
  showLimits();
}

bool CrazyPage::active() const {
  return window_.workspace().ActiveEngine == Engine::Crazy && !window_.engineBusy();
}

void CrazyPage::pictureOpened() {
  if (window_.engineBusy()) return;
  UpdateCrazyImgEn(window_.workspace());
  view_.showCanvas();
  // The window's SetZoom serves the page in front; otherwise the view gets its scale directly.
  // zoomBarPosition works in percent, so a position of 80 gives a scale of 0.8, and a fit of zero
  // or less leaves the scale alone.
  if (window_.currentViewerPage() == CrazyViewerTab) {
    window_.SetZoom();
  } else if (const float fit = view_.fitScale(); fit > 0.0f) {
    view_.setScale(static_cast<float>(zoomBarPosition(fit)) / 100.0f);
  }
}

void CrazyPage::panelChanged(std::string_view name) {
  if (name == "HSVBox") {
    square_->setHue(fromWinColor(static_cast<WinColor>(window_.workspace().panel.value("HSVBox"))));
  }
  if (name == "LumLimitBar" || name == "SatLimitBar" || name == "InvertBox") showLimits();
  // During a run the canvas is the engine's; its end applies the slider.
  if (name == "TransBar" && !window_.engineBusy()) {
    TransBarChange(window_.workspace());
    view_.showChanges();
  }
}

void CrazyPage::clear() {
  // Clearing in mid-stroke would wipe the drawing while the pen is still adding to it.
  if (window_.engineBusy() || view_.stroking()) return;
  ClearCrazyText(window_.workspace());
  view_.showChanges();
}

void CrazyPage::showLimits() {
  const CrazyLimitsView limits = SatLumHideImage(window_.workspace());
  if (QLabel* l = window_.panelView().label("LumLimitBar")) l->setText(qs(limits.LumLimitLbl));
  if (QLabel* l = window_.panelView().label("SatLimitBar")) l->setText(qs(limits.SatLimitLbl));
  square_->setExcluded(limits.HSVImg_1, limits.HSVImg_2);
}

bool CrazyPage::isOwnKey(const QKeyEvent& key) const {
  const CrazyKeys::Key k = crazyKey(key.key());
  // Z counts only together with Ctrl, so a plain z can still be typed into an edit.
  return k == CrazyKeys::Key::PageUp || k == CrazyKeys::Key::PageDown ||
         (k == CrazyKeys::Key::Z && (key.modifiers() & Qt::ControlModifier));
}

bool CrazyPage::eventFilter(QObject* watched, QEvent* event) {
  QKeyEvent* keyEvent = windowKeyEvent(window_, watched, event);
  if (keyEvent == nullptr || !active()) return false;
  QKeyEvent& key = *keyEvent;
  const QEvent::Type type = event->type();
  if (type == QEvent::ShortcutOverride) {
    // Our keys reach us as key presses even where an edit or a menu has them as shortcuts.
    if (isOwnKey(key)) key.accept();
    return false;
  }
  // A held key may repeat as pairs of release and press. Dropping the repeated releases keeps the
  // tool from switching back and forth, while repeated presses go on and act again.
  if (key.isAutoRepeat() && type == QEvent::KeyRelease) return false;
  Workspace& ws = window_.workspace();
  if (type == QEvent::KeyRelease) {
    view_.setTool(CrazyKeyUp(ws));
    return false;
  }
  CrazyKeys keys;
  keys.key = crazyKey(key.key());
  // On some platforms the press of a modifier key does not yet carry that modifier in modifiers(),
  // so the key code is tested too.
  keys.shift = (key.modifiers() & Qt::ShiftModifier) || key.key() == Qt::Key_Shift;
  keys.ctrl = (key.modifiers() & Qt::ControlModifier) || key.key() == Qt::Key_Control;
  view_.setTool(CrazyKeyDown(ws, keys));
  view_.showChanges();
  // A key propagates to the focused widget's parents, each passing through here; ours stop.
  return isOwnKey(key);
}

}  // namespace rw
