/*
 * Switches the main window between its control panels and its viewer tabs, and keeps the active
 * engine, the Start button and the zoom row in step. ChangeTab() moves a panel's page into the
 * dock and records its number in ws_.ActivePanel; SelectPage() then reads that number and applies
 * what belongs to the page. ChangeViewerTab() does the matching work for a viewer tab. Both sides
 * write ws_.ActiveEngine, so the latest switch that sets it decides.
 */
#include "engines/engine.h"
#include "gui/main_window.h"
#include "gui/window_parts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/project_file.h"
#include "app/version.h"
#include "engines/ascii_art.h"
#include "engines/text_art.h"
#include "engines/word_art.h"
#include "engines/text_mosaic.h"
#include "gui/export_commands.h"
#include "gui/gui_texts.h"
#include "gui/numbered_menu.h"
#include "gui/panel_view.h"
#include "gui/popup_windows.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "gui/skins.h"
#include "output/picture_export.h"
#include "output/text_results.h"
#include "platform/desktop_open.h"
#include "platform/file_io.h"
#include "platform/font.h"
#include "platform/numbers.h"
#include "platform/system_folders.h"
#include "platform/utf.h"
#include "sources/picture_source.h"
#include "sources/shipped_data.h"
#include "sources/text_source.h"
#include "sources/textures.h"


namespace rw {

namespace {

constexpr int kToolsPanel = static_cast<int>(PanelPage::Tools);

// Brings back the transparency slider and its label, which SelectPage() has just hidden.
void showTransparency(MainWindow& w) {
  if (QWidget* trans = w.panelView().widget("TransBar")) trans->setVisible(true);
  if (QLabel* label = w.panelView().label("TransBar")) label->setVisible(true);
}

// What a page shows or refreshes besides its engine's row.
constexpr struct {
  // These hooks run after the general part of SelectPage(), so they can override it: Video hides
  // the zoom row that was shown a moment before.
  PanelPage page;
  void (*shown)(MainWindow&);
} kPageShown[] = {
    {PanelPage::Word, [](MainWindow& w) { w.WordArtTuning(); }},
    {PanelPage::Text, [](MainWindow& w) { w.WordArtTuning(); }},
    {PanelPage::Crazy, &showTransparency},
    {PanelPage::Video, [](MainWindow& w) { w.zoomPanel()->setVisible(false); }},
};

}  // namespace

// --- Panels and viewers ------------------------------------------------------------------

QWidget* MainWindow::panelHolder() const { return normalTab_; }
QWidget* MainWindow::panelPage(int panel) const { return view_->page(PanelPage(panel)); }
QToolButton* MainWindow::panelButton(int panel) const {
  return panel >= 0 && panel < kPanelCount ? panelButtons_[panel] : nullptr;
}
RasterViewer* MainWindow::viewer(int page) const {
  return page >= 0 && page < kViewerPageCount ? viewers_[page] : nullptr;
}

void MainWindow::ChangeTab(int panel) {
  if (panel < 0 || panel >= kPanelCount) return;
  QWidget* next = view_->page(PanelPage(panel));
  QWidget* current = panelScroll_->widget();
  if (current != next) {
    // The panel shown so far goes back to its page.
    if (current != nullptr) normalTab_->addWidget(panelScroll_->takeWidget());
    // The scroll area deletes a widget it still holds when it gets another, so the old page had to
    // be taken out first. The new one leaves normalTab_ before it is handed over.
    normalTab_->removeWidget(next);
    panelScroll_->setWidget(next);
    next->show();
  }
  panelDock_->setWindowTitle(panelButtons_[panel]->text());
  if (!panelDock_->isVisible()) panelDock_->show();
  panelButtons_[panel]->setChecked(true);
  // Set before SelectPage(), which takes the panel number from here.
  ws_.ActivePanel = panel;
  PanelWindowOpen_ = true;
  SelectPage();
}

void MainWindow::SelectPage() {
  SetWorkspaceColor();
  const int panel = ws_.ActivePanel;
  QWidget* trans = view_->widget("TransBar");
  QLabel* transLabel = view_->label("TransBar");
  if (panel != kToolsPanel) {
    if (trans) trans->setVisible(false);
    if (transLabel) transLabel->setVisible(false);
    zoomPanel_->setVisible(true);
  }
  // The tools keep the engine and the Start button as they are.
  const EngineDef* def =
      panel == kToolsPanel ? nullptr : engineForPage(static_cast<PanelPage>(panel));
  action("Savetext1")->setVisible(def != nullptr && def->textResults);
  action("SaveHTML1")->setVisible(def != nullptr && def->textResults);
  if (def != nullptr) {
    ws_.ActiveEngine = def->pageEngine;
    // Remembers the last panel that brought an engine, so visiting the tools does not change it.
    startPanel_ = panel;
    startBtn_->parentWidget()->setVisible(def->startButton);
    // A caption number of 0 leaves the button's present text.
    if (def->startCaption != 0) startBtn_->setText(text(def->startCaption));
  }
  for (const auto& extra : kPageShown) {
    if (static_cast<int>(extra.page) == panel) extra.shown(*this);
  }
  const bool available = startAvailable();
  startBtn_->setEnabled(available && !engineBusy());
  startBtn_->setToolTip(available ? text(txt::StartHint) + " (F5)" : text(txt::EngineComingLater));
  ShowSize();
}

int MainWindow::currentViewerPage() const { return tabs_->currentIndex(); }

void MainWindow::ChangeViewerTab(int page) {
  if (page < 0 || page >= kViewerPageCount) return;
  if (tabs_->currentIndex() != page) {
    // A hidden tab is made visible before it becomes current.
    tabs_->setTabVisible(page, true);
    tabs_->setCurrentIndex(page);  // comes back here through currentChanged
    return;
  }
  // Tabs count from 0 and these engine values from 1, so tab 0 selects the engine with value 1.
  // Reordering either side breaks the match.
  ws_.ActiveEngine = static_cast<Engine>(page + 1);
  if (zoomsViewer(page)) {
    currentViewer_ = viewers_[page];
    // The limits apply to the bar and label, not to the picture: a scale of 0.333 shows as 33, and
    // 3.5 shows as 200 while the viewer keeps its scale. Signals are blocked so that moving the
    // bar does not act as a zoom by the user.
    const int zoom = std::clamp(Round(currentViewer_->scale() * 100.0), 5, 200);
    zoomBar_->blockSignals(true);
    zoomBar_->setValue(zoom);
    zoomBar_->blockSignals(false);
    zoomLbl_->setText(qs(ZoomLabelText(zoomBar_->value())));
  }
  zoomPanel_->setVisible(page != MaskTab && page != VideoTab);
  ShowSize();
}

}  // namespace rw
