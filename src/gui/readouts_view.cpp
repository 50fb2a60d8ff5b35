/*
 * Keeps the main window's labels, zoom and colour samples in step with the panel and the
 * workspace. A changed control enters at onPanelChanged(), which updates the widgets and pages
 * first and then picks the follow-up work by the control's name or kind. Sliders end in
 * SizeBarUserChange(), which adjusts dependent ranges and rewrites the read-outs and size
 * estimates in one pass. Zooming has its own path, where the position of the zoom bar decides the
 * scale of the viewer. The colour and font dialogs write their result to the panel or workspace,
 * and the display is refreshed from there.
 */
#include "engines/engine.h"
#include "gui/crazy_page.h"
#include "gui/draw_page.h"
#include "gui/mask_page.h"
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
#include <QFontInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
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
#include "gui/texture_preview.h"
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

// --- Read-outs ---------------------------------------------------------------------------

void MainWindow::onPanelChanged(std::string_view name) {
  view_->sync(name);
  if (crazy_ != nullptr) crazy_->panelChanged(name);
  if (draw_ != nullptr) draw_->panelChanged(name);
  if (mask_ != nullptr) mask_->panelChanged(name);
  // A name without a control definition stops here, after the view and the pages have seen it.
  const ControlDef* def = findControl(name);
  if (def == nullptr) return;
  if (def->page == PanelPage::Text) onTextArtChanged(name);
  // The name tests from here on are not exclusive: a control can match one of them and still reach
  // the tests by kind at the end. Only MatchBox leaves early.
  if (name == "CircBox" || name == "CircRadBar" || name == "CircKernBar" || name == "CircRotBox") {
    SetCircular(name);
  }
  if (name == "ContrastBar2" || name == "ThresholdBar" || name == "DensityBar" ||
      name == "LineDistBar2") {
    WordArtTuning();
  }
  // Values filled in before InterfaceReady is set must not load a texture; the codec test below
  // holds back in the same way.
  if ((name == "TextureBox" || name == "BlackWhiteBox" || name == "TextureSizeBar") &&
      ws_.InterfaceReady) {
    if (Status s = TextureBoxChange(ws_); !s) showError(qs(s.message()));
    showTexturePreview();
  }
  if (name == "TextureTransBar" && texturePreview_ != nullptr) {
    // The slider counts transparency and the preview takes opacity, so 55 on the slider becomes
    // 200.
    texturePreview_->setOpacity(255 - ws_.panel.value("TextureTransBar"));
  }
  if (name == "CodecBox" && ws_.InterfaceReady) {
    // A negative value, such as a list with nothing selected, counts as entry 0.
    if (Status s = SelectCodec(ws_, std::max(0, ws_.panel.value("CodecBox"))); !s) {
      showError(qs(s.message()));
    }
  }
  if (name == "BrightnessBar" || name == "ContrastBar" || name == "SaturationBar") {
    showThumbnail();
  }
  if (name == "MatchBox") {
    // Before the interface is ready the mask tab can only be hidden here, not shown. The return
    // skips the tests by kind; MatchBoxChange() runs SizeBarUserChange() itself.
    if (ws_.InterfaceReady) {
      MatchBoxChange();
    } else if (ws_.panel.value("MatchBox") != 3) {
      hideMaskTab();
    }
    return;
  }
  if (def->kind == ControlKind::Slider) {
    SizeBarUserChange(name);
    return;
  }
  if (def->kind == ControlKind::Colour) SetWorkspaceColor();
}

void MainWindow::SizeBarUserChange(std::string_view sender) {
  if (inSizeBarChange_) return;  // our own changes below come back through the listener
  // The flag is cleared only on the last line, so an early return added in between would make
  // every later call do nothing.
  inSizeBarChange_ = true;
  Panel& p = ws_.panel;
  // The line distance is recomputed only when the font size is the sender; with another slider,
  // the distance the user chose stays.
  if (sender == "FontSizeBar") {
    p.setValue("LineDistBar", coupledLineDistance(p.value("FontSizeBar"), p.value("MatchBox")));
  }
  // The smallest line distance depends on the font size, so the lower limits are set again on each
  // pass while the upper ones stay as defined in the control table.
  p.setRange("LineDistBar", lineDistanceMinimum(p.value("FontSizeBar")),
             findControl("LineDistBar")->maximum);
  p.setRange("LineDistBar2", lineDistanceMinimum(p.value("FontSizeBar3")),
             findControl("LineDistBar2")->maximum);

  // One of the three lamps is lit at a time. The size test skips them while the list does not hold
  // all three.
  led_ = UpdateLEDs(ws_.SourceBitmap.height(), p.value("SizeBar"), p.value("FontSizeBar"));
  if (leds_.size() == 3) {
    leds_[0]->setVisible(led_ == Led::Red);
    leds_[1]->setVisible(led_ == Led::Yellow);
    leds_[2]->setVisible(led_ == Led::Green);
  }

  for (const ReadoutDef& r : readoutTable()) {
    if (QLabel* l = view_->label(r.control)) {
      l->setText(qs(readoutText(r, p.value(r.control), ws_.LanguageText)));
    }
    // The thinnest pen is a quarter of the font size in whole numbers: a size of 30 gives a
    // minimum of 7.
    if (std::string_view(r.control) == "PenThickBar") {
      p.setRange("PenThickBar", p.value("FontSizeBar5") / 4, findControl("PenThickBar")->maximum);
    }
  }

  // Sliders whose label is a plain caption still show where they stand.
  for (const char* name : {"TransBar", "DrawTransBar", "SpinRate"}) {
    const ControlDef* def = findControl(name);
    QLabel* l = view_->label(name);
    if (def == nullptr || l == nullptr) continue;
    // Entries of the language texts: the two transparency sliders share caption 66, and SpinRate
    // uses 72.
    const int number = std::string_view(name) == "SpinRate" ? 72 : 66;
    l->setText(text(number).trimmed() + QString(": %1").arg(p.value(name)));
  }

  // A copy of the art font is measured at the slider's size, which leaves the size stored in the
  // workspace alone. The width of an M stands for the character width in the estimate.
  FontSpec font = ws_.ArtFont;
  font.size = p.value("FontSizeBar");
  const int mWidth = guiText_->textWidth(font, U"M");
  const std::string estimate =
      MosaicSizeEstimate(p.value("SizeBar"), ws_.SourceBitmap.width(), ws_.SourceBitmap.height(),
                         mWidth, p.value("MosKernBar"), p.value("LineDistBar"));
  if (auto* l = findChild<QLabel*>("Label2")) {
    l->setText(text(txt::MosaicSize) + ": " + qs(estimate));
  }
  if (auto* l = findChild<QLabel*>("CharsLineLbl")) {
    const int perLine = estimatedCharsPerLine(p.value("SizeBar2"), ws_.SourceBitmap.width(),
                                              p.value("FontSizeBar2"));
    l->setText(text(33) + QString(": %1").arg(perLine));
  }
  ShowSize();
  inSizeBarChange_ = false;
}

void MainWindow::ShowSize() {
  const Panel& p = ws_.panel;
  // Which slider sets the result's size depends on the active engine, so the same picture can show
  // another estimate after a change of engine.
  const char* slider = sizeSliderOf(ws_.ActiveEngine);
  const float mb = EstimatedMB(ws_.SourceBitmap.width(), ws_.SourceBitmap.height(), p.value(slider));
  sizePanel_->setText(qs(sizePanelText(ws_.LanguageText[txt::SizePrefix], mb)));
}

void MainWindow::MatchBoxChange() {
  // Passing FontSizeBar as the sender makes the line distance follow the new match mode, since
  // coupledLineDistance() takes both values.
  SizeBarUserChange("FontSizeBar");
  if (ws_.panel.value("MatchBox") == 3) {
    tabs_->setTabVisible(MaskTab, true);
    ChangeViewerTab(MaskTab);
  } else {
    hideMaskTab();
  }
}

void MainWindow::hideMaskTab() {
  // Hiding the page shown would let the tab bar fall onto its neighbour, the movie page.
  if (currentViewerPage() == MaskTab) ChangeViewerTab(MosViewerTab);
  tabs_->setTabVisible(MaskTab, false);
}

void MainWindow::ShowDate() {
  const QDateTime now = QDateTime::currentDateTime();
  // The month's name in the language shown, which sets the default locale.
  const QString month = QLocale().monthName(now.date().month(), QLocale::LongFormat);
  const std::string date = DatePanelText(now.date().day(), ss(month), now.date().year(),
                                         now.time().hour(), now.time().minute());
  const int width = DatePanelWidth(date);
  const QString shown = qs(date);
  datePanel_->setText(shown);
  datePanel_->setFixedWidth(width);
  // The panel is as wide as its rule says; the text shrinks if the font is wider.
  QFont f = statusBar()->font();
  // Goes down in half points, from 9 to 8.5 and so on, until the text fits with 2 pixels to spare
  // or the size reaches 6. Each call starts from the status bar's own font, so a short date gets
  // its full size back.
  while (QFontMetrics(f).horizontalAdvance(shown) > width - 2 && f.pointSizeF() > 6.0) {
    f.setPointSizeF(f.pointSizeF() - 0.5);
  }
  datePanel_->setFont(f);
  const MemoryStatus memory = ReadMemoryStatus();
  ramPanel_->setText(qs(RamPanelText(memory.UsedMB, memory.AvailableMB)));
}

QLabel* MainWindow::readoutLabel(const char* name) const { return findChild<QLabel*>(name); }
QLabel* MainWindow::statusBarPanel(const char* name) const { return findChild<QLabel*>(name); }

// Fits the current picture to its viewer and moves the zoom bar to match. Does nothing on a page
// without a zooming viewer, without a picture, or when no positive scale comes out.
void MainWindow::SetZoom() {
  const int page = currentViewerPage();
  if (!zoomsViewer(page) || currentViewer_ == nullptr || !currentViewer_->hasImage()) return;
  const float scale = currentViewer_->fitScale();
  if (scale <= 0.0f) return;
  currentViewer_->setScale(scale);
  FitScale_ = scale;
  // Signals are blocked so that moving the bar from code does not set off its handlers; the call
  // below does the work once.
  zoomBar_->blockSignals(true);
  zoomBar_->setValue(zoomBarPosition(scale));
  zoomBar_->blockSignals(false);
  // Sets the scale again from the bar, so the viewer ends on the value the label shows rather than
  // on the exact fit.
  Viewer32Zoom(ZoomSource::Bar);
}

void MainWindow::Viewer32Zoom(ZoomSource source) {
  const int page = currentViewerPage();
  if (page == VideoTab) return;
  const bool raster = zoomsViewer(page);
  int position = zoomBar_->value();
  switch (source) {
    case ZoomSource::Fit:
      if (raster && currentViewer_ != nullptr && currentViewer_->hasImage()) {
        FitScale_ = currentViewer_->fitScale();  // the window may have changed size since
        // The bar counts whole percent: a fit of 0.426 becomes 43, and the viewer is then drawn at
        // 0.43.
        position = Round(FitScale_ * 100.0);
      } else if (!raster) {
        position = 100;
      }
      break;
    case ZoomSource::Actual: position = 100; break;
    case ZoomSource::Double: position = 200; break;
    case ZoomSource::Bar: break;
  }
  zoomBar_->blockSignals(true);
  zoomBar_->setValue(position);
  zoomBar_->blockSignals(false);
  // Read back because the bar may limit the position to its range; the scale and the label must
  // both use what it accepted.
  position = zoomBar_->value();
  if (raster && currentViewer_ != nullptr) currentViewer_->setScale(position / 100.0f);
  zoomLbl_->setText(qs(ZoomLabelText(position)));
}

// --- Colours and fonts -------------------------------------------------------------------

void MainWindow::ColorMouseDown(const char* shape) {
  const ControlDef* def = findControl(shape);
  if (def == nullptr || def->kind != ControlKind::Colour) return;
  // WinColor keeps red in the lowest byte, so 255 is pure red; the helpers convert in both
  // directions.
  const QColor current = fromWinColor(static_cast<WinColor>(ws_.panel.value(shape)));
  // A cancelled dialog returns no colour and changes nothing. A chosen one goes only into the
  // panel, whose change notice leads through onPanelChanged() to SetWorkspaceColor().
  if (std::optional<QColor> chosen = pickColour_(current)) {
    ws_.panel.setValue(shape, static_cast<int>(toWinColor(*chosen)));
  }
}

void MainWindow::SetWorkspaceColor() {
  const QColor workspace = fromWinColor(ws_.WorkspaceColor());
  // Every viewer gets the workspace colour, while the sample label shows the text colour on the
  // background colour.
  for (RasterViewer* v : viewers_) v->setBackground(workspace);
  if (auto* sample = findChild<QLabel*>("BackPanel")) {
    sample->setStyleSheet(QString("color:%1; background:%2; border:1px solid rgba(0,0,0,60);")
                              .arg(fromWinColor(ws_.HtmlTextColor()).name(),
                                   fromWinColor(ws_.BackgroundColor()).name()));
  }
}

void MainWindow::SetFont() {
  QFont initial(qs(ws_.ArtFont.face), ws_.ArtFont.size);
  initial.setBold(ws_.ArtFont.bold);
  initial.setItalic(ws_.ArtFont.italic);
  initial.setUnderline(ws_.ArtFont.underline);
  // A face such as Arial is known here only through its metric-compatible stand-in; the
  // dialog lists real families, so it opens on the one that will be drawn.
  initial.setFamily(QFontInfo(initial).family());
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, this, text(txt::ChooseArtFont));
  if (!ok || chosen == initial) return;  // OK without changes keeps the face as it was named
  ws_.ArtFont.face = ss(chosen.family());
  // pointSize() is -1 for a font sized in pixels, so the stored size is kept at 1 or more.
  ws_.ArtFont.size = std::max(1, chosen.pointSize());
  ws_.ArtFont.bold = chosen.bold();
  ws_.ArtFont.italic = chosen.italic();
  ws_.ArtFont.underline = chosen.underline();
  updateFontLabel(8);
}

void MainWindow::updateFontLabel(int labelPoints) {
  auto* l = findChild<QLabel*>("FontLbl");
  if (l == nullptr) return;
  QFont f(qs(ws_.ArtFont.face));
  // The label shows the face and style at a fixed size, so a large art font cannot outgrow it.
  f.setPointSize(labelPoints);
  f.setBold(ws_.ArtFont.bold);
  f.setItalic(ws_.ArtFont.italic);
  f.setUnderline(ws_.ArtFont.underline);
  l->setFont(f);
  l->setText(qs(artFontLabel(ws_.ArtFont)));
  // Text art writes in the art font's face while its font lists select none.
  for (const char* list : {"MacroBox", "MicroBox"}) {
    if (auto* box = qobject_cast<QComboBox*>(view_->widget(list))) box->setPlaceholderText(qs(ws_.ArtFont.face));
  }
  // Another face has another character width, so the mosaic size estimate has to be worked out
  // again.
  SizeBarUserChange();
}

}  // namespace rw
