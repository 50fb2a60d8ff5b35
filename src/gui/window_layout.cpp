/*
 * Builds the main window's parts: the button column, the panel window, the viewer tabs with the
 * zoom row, the status bar and the extra panel controls; then fills in fonts, textures and the
 * startup picture and text. The panel pages come from view_, which must exist first. The steps
 * depend on each other through members: buildPanelExtras sizes the scroll area made by
 * buildPanelWindow, and fillTextureAndFontData shows its texture in the preview made by
 * buildPanelExtras. Many captions are only noted in extraCaptions_, as a widget with its text
 * number.
 */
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
#include <initializer_list>

#include "app/project_file.h"
#include "app/version.h"
#include "engines/ascii_art.h"
#include "engines/text_art.h"
#include "engines/word_art.h"
#include "engines/text_mosaic.h"
#include "gui/crazy_canvas_view.h"
#include "gui/crazy_page.h"
#include "gui/draw_canvas_view.h"
#include "gui/draw_page.h"
#include "gui/mask_canvas_view.h"
#include "gui/mask_page.h"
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

void MainWindow::buildPanelColumn() {
  panelBar_ = new QToolBar(this);
  panelBar_->setObjectName("PanelButtons");
  panelBar_->setMovable(false);
  panelBar_->setFloatable(false);
  panelBar_->setOrientation(Qt::Vertical);
  panelBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  panelBar_->setIconSize(QSize(32, 32));
  // Takes the bar out of the main window's context menu, so the column cannot be switched off
  // there.
  panelBar_->toggleViewAction()->setVisible(false);
  addToolBar(Qt::LeftToolBarArea, panelBar_);

  // Exclusive, so checking one button releases the one before. The button's id is its panel index,
  // the same number that ChangeTab receives.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (int i = 0; i < kPanelCount; ++i) {
    auto* b = new QToolButton(panelBar_);
    b->setObjectName(kPanelButtons[i].name);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(30, 30));
    b->setFixedSize(86, 58);
    b->setAutoRaise(true);
    group->addButton(b, i);
    panelBar_->addWidget(b);
    panelButtons_.push_back(b);
    connect(b, &QToolButton::clicked, this, [this, i] { ChangeTab(i); });
  }

  // An empty widget that takes all spare height and so pushes the source information to the bottom
  // of the column.
  auto* spacer = new QWidget(panelBar_);
  spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  panelBar_->addWidget(spacer);

  // What the art is made of: the source picture and text.
  auto* source = new QWidget(panelBar_);
  source->setObjectName("SourceInfo");
  auto* layout = new QVBoxLayout(source);
  layout->setContentsMargins(4, 4, 4, 6);
  layout->setSpacing(2);
  sourceThumb_ = new QLabel(source);
  sourceThumb_->setObjectName("SourceThumb");
  sourceThumb_->setFixedSize(78, 78);
  sourceThumb_->setAlignment(Qt::AlignCenter);
  sourceThumb_->setFrameShape(QFrame::StyledPanel);
  sourceName_ = new QLabel(source);
  sourceName_->setObjectName("SourceName");
  textName_ = new QLabel(source);
  textName_->setObjectName("TextName");
  for (QLabel* l : {sourceName_, textName_}) {
    QFont f = l->font();
    // A little smaller than the usual font, but never below 6.5 points: 9 becomes 7.5, while 7
    // would become 5.5 and is held at 6.5. A font sized in pixels reports -1 and also ends at 6.5.
    f.setPointSizeF(std::max(6.5, f.pointSizeF() - 1.5));
    l->setFont(f);
    l->setFixedWidth(78);
    l->setAlignment(Qt::AlignHCenter);
  }
  layout->addWidget(sourceThumb_, 0, Qt::AlignHCenter);
  layout->addWidget(sourceName_, 0, Qt::AlignHCenter);
  layout->addWidget(textName_, 0, Qt::AlignHCenter);
  panelBar_->addWidget(source);
}

void MainWindow::buildPanelWindow() {
  normalTab_ = new QStackedWidget(this);
  normalTab_->setObjectName("NormalTab");
  normalTab_->hide();
  // Added in index order, so page i of the stack is PanelPage(i). Adding a page also makes the
  // stack its parent.
  for (int i = 0; i < kPanelCount; ++i) normalTab_->addWidget(view_->page(PanelPage(i)));

  panelDock_ = new QDockWidget(this);
  panelDock_->setObjectName("PanelWindow");
  panelDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetClosable);
  panelDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

  auto* host = new QWidget(panelDock_);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Starts without a page; the pages wait in the hidden stack.
  panelScroll_ = new QScrollArea(host);
  panelScroll_->setObjectName("PanelScroll");
  panelScroll_->setWidgetResizable(true);
  panelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panelScroll_->setFrameShape(QFrame::NoFrame);
  // The stretch gives the scroll area all spare height. The Start button's row lies outside it and
  // stays in view while a page scrolls.
  layout->addWidget(panelScroll_, 1);

  auto* startRow = new QWidget(host);
  startRow->setObjectName("LeftBottomPanel");
  auto* startLayout = new QHBoxLayout(startRow);
  startLayout->setContentsMargins(8, 6, 8, 8);
  startBtn_ = new QPushButton(startRow);
  startBtn_->setObjectName("StartBtn");
  startBtn_->setMinimumHeight(34);
  QFont bold = startBtn_->font();
  bold.setBold(true);
  startBtn_->setFont(bold);
  startLayout->addWidget(startBtn_);
  layout->addWidget(startRow);
  connect(startBtn_, &QPushButton::clicked, this, &MainWindow::StartClicked);

  panelDock_->setWidget(host);
  addDockWidget(Qt::LeftDockWidgetArea, panelDock_);
  // Qt also sends false when a dock merely loses its place as the selected tab, so isVisible is
  // asked as well before the flag is cleared. Becoming visible does not set the flag here.
  connect(panelDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    // Closing the panel window (CloseEmptyForm) forgets that it is open.
    if (!visible && !panelDock_->isVisible()) PanelWindowOpen_ = false;
  });
}

void MainWindow::buildViewers() {
  tabs_ = new QTabWidget;
  tabs_->setObjectName("ViewerTabs");
  tabs_->setDocumentMode(true);
  // Each pass adds one entry to viewers_ and one tab, so an index means the same page in both. The
  // tab constants used as indices rely on this.
  for (int i = 0; i < kViewerPageCount; ++i) {
    RasterViewer* v = nullptr;
    // The canvases are kept twice: in a member of their own type for their special calls, and as v
    // for the set-up that all viewers share.
    if (i == CrazyViewerTab) {
      crazyView_ = new CrazyCanvasView(ws_, *guiText_);
      v = crazyView_;
    } else if (i == DrawViewerTab) {
      drawView_ = new DrawCanvasView(ws_);
      v = drawView_;
    } else if (i == MaskTab) {
      maskView_ = new MaskCanvasView(ws_);
      v = maskView_;
    } else {
      v = new RasterViewer;
    }
    v->setObjectName(kViewerPages[i].viewer);
    viewers_.push_back(v);
    // Here the tab holds a page with the canvas and its settings side by side, so
    // tabs_->widget(MaskTab) is not the viewer; viewers_ still leads to the canvas itself.
    if (i == MaskTab) {
      auto* page = new QWidget;
      page->setObjectName(kViewerPages[i].name);
      auto* l = new QHBoxLayout(page);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(v, 1);
      auto* maskPanel = new QScrollArea(page);
      maskPanel->setObjectName("MaskPanel");
      maskPanel->setWidgetResizable(true);
      maskPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // The scroll area becomes the owner of the settings page, so this page must not be put into
      // the panel's stack as well.
      maskPanel->setWidget(view_->page(PanelPage::DensityMask));
      maskPanel->setFixedWidth(230);
      l->addWidget(maskPanel);
      tabs_->addTab(page, QString());
    } else {
      tabs_->addTab(v, QString());
      tabs_->widget(i)->setObjectName(v->objectName());
    }
  }
  // Hides the tab but keeps its page, so the indices of the other tabs do not shift.
  tabs_->setTabVisible(MaskTab, false);
  currentViewer_ = viewers_[MosViewerTab];
  // The chosen centre is stored even while CircBox is off, so it is already there when the box is
  // checked later; only the preview depends on the box.
  connect(viewers_[MosViewerTab], &RasterViewer::centreChosen, this, [this](double fx, double fy) {
    ws_.CircleCenterX = fx;
    ws_.CircleCenterY = fy;
    if (ws_.panel.checked("CircBox")) DrawCirclePreview();
  });

  auto* central = new QWidget(this);
  central->setObjectName("ViewerArea");
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  centralLayout->addWidget(tabs_, 1);

  zoomPanel_ = new QWidget(central);
  zoomPanel_->setObjectName("ZoomPanel");
  auto* z = new QHBoxLayout(zoomPanel_);
  z->setContentsMargins(6, 2, 6, 2);
  z->setSpacing(4);
  auto* label = new QLabel(zoomPanel_);
  label->setObjectName("Label10");
  z->addWidget(label);
  // The click handler copies the source, because it runs long after this function's locals are
  // gone.
  const auto zoomButton = [&](const char* name, const QString& caption, ZoomSource source) {
    auto* b = new QToolButton(zoomPanel_);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(false);
    b->setMinimumWidth(34);
    connect(b, &QToolButton::clicked, this, [this, source] { Viewer32Zoom(source); });
    z->addWidget(b);
  };
  zoomButton("ZoomBtn0", "Fit", ZoomSource::Fit);
  zoomButton("ZoomBtn1", "1x", ZoomSource::Actual);
  zoomButton("ZoomBtn2", "2x", ZoomSource::Double);
  zoomBar_ = new QSlider(Qt::Horizontal, zoomPanel_);
  zoomBar_->setObjectName("ZoomBar");
  zoomBar_->setRange(5, 200);
  // Set before valueChanged is connected, so building the slider starts no zoom. For the same
  // reason the label below is given its text for 20 by hand; the two numbers must agree.
  zoomBar_->setValue(20);
  zoomBar_->setFixedWidth(150);
  z->addWidget(zoomBar_);
  zoomLbl_ = new QLabel(ZoomLabelText(20).c_str(), zoomPanel_);
  zoomLbl_->setObjectName("ZoomLbl");
  zoomLbl_->setFixedWidth(44);
  zoomLbl_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  z->addWidget(zoomLbl_);
  connect(zoomBar_, &QSlider::valueChanged, this, [this] { Viewer32Zoom(ZoomSource::Bar); });
  // Put in front of the finished row, the stretch pushes the zoom controls to the right. The test
  // button then goes in front of the stretch and so stands at the left edge.
  z->insertStretch(0, 1);
  // A developer's soak test, out of users' reach.
  testBtn_ = new QPushButton("Self test", zoomPanel_);
  testBtn_->setObjectName("TestBtn");
  // Shown only when the variable is exactly "1"; unset or with another value, the button stays
  // hidden.
  testBtn_->setVisible(qEnvironmentVariable("RUNEWEAVE_SELFTEST") == "1");
  connect(testBtn_, &QPushButton::clicked, this, &MainWindow::StartTester);
  z->insertWidget(0, testBtn_);
  centralLayout->addWidget(zoomPanel_);

  // Connected after the tabs are in place: adding the first tab already changes the current index
  // and would call ChangeViewerTab on a half-built window.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { ChangeViewerTab(index); });
  setCentralWidget(central);
}

void MainWindow::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  const auto panel = [&](const char* name) {
    auto* l = new QLabel(bar);
    l->setObjectName(name);
    // Plain text, so a name or message with angle brackets appears as written instead of being
    // read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  datePanel_ = panel("DatePanel");
  ramPanel_ = panel("RAMPanel");
  statusPanel_ = panel("StatusPanel");
  sizePanel_ = panel("SizePanel");
  ramPanel_->setMinimumWidth(130);
  sizePanel_->setMinimumWidth(130);
  bar->addWidget(datePanel_);
  bar->addWidget(ramPanel_);
  // The stretch leaves the status text all the width that the other panels do not need.
  bar->addWidget(statusPanel_, 1);
  // Permanent widgets stand at the right and are not covered by the bar's temporary messages.
  bar->addPermanentWidget(sizePanel_);
}

void MainWindow::buildPanelExtras() {
  const auto label = [&](const char* name, QWidget* parent = nullptr) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  // Notes the caption's text number only; the button comes back without a caption and without a
  // parent.
  const auto button = [&](const char* name, int number) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    extraCaptions_.emplace_back(b, number);
    return b;
  };
  // The row's layout makes the row the parent of its buttons, so they are moved and deleted with
  // it.
  const auto buttonRow = [](std::initializer_list<QWidget*> buttons) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* b : buttons) layout->addWidget(b);
    return row;
  };

  // Mosaic: the lamps beside the font size, the mosaic size, the art font.
  if (QHBoxLayout* row = view_->captionRow("FontSizeBar")) {
    const struct {
      const char* name;
      const char* colour;
    } lamps[] = {{"LEDRed", "#d8362b"}, {"LEDYellow", "#e8b321"}, {"LEDGreen", "#2fa84f"}};
    for (const auto& lamp : lamps) {
      QLabel* l = label(lamp.name);
      l->setFixedSize(12, 12);
      // The radius is half of the 12 pixel size, which makes the square label a round lamp.
      l->setStyleSheet(QString("background:%1; border-radius:6px; border:1px solid rgba(0,0,0,90);")
                           .arg(lamp.colour));
      l->setVisible(false);
      row->addWidget(l);
      // Kept in the order red, yellow, green, so the lamps are found by position.
      leds_.push_back(l);
    }
  }
  QLabel* size = label("Label2");
  QFont bold = size->font();
  bold.setBold(true);
  size->setFont(bold);
  size->setText("Mosaic size: 0 x 0");
  view_->insertAfter("MosKernBar", size);

  RollUpGroup* font = view_->addGroup(PanelPage::Mosaic, "GroupBox1", 79, "GroupBox3");
  auto* fontRow = new QHBoxLayout;
  QLabel* fontLbl = label("FontLbl");
  fontLbl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The font's name takes the spare width, which keeps the button at the right end of the row.
  fontRow->addWidget(fontLbl, 1);
  auto* fontBtn = new QPushButton;
  fontBtn->setObjectName("BitBtn3");
  extraCaptions_.emplace_back(fontBtn, 1);
  connect(fontBtn, &QPushButton::clicked, this, &MainWindow::SetFont);
  fontRow->addWidget(fontBtn);
  font->body()->addLayout(fontRow);

  QLabel* engineLabel = label("Label1");
  extraCaptions_.emplace_back(engineLabel, 60);
  view_->insertAfter("MatchBox", engineLabel);
  QLabel* chars = label("NrCharLbl");
  view_->insertAfter("QuickEdit", chars);

  // Text art: each size under its font, the characters beside their choice.
  view_->moveAfter("MacroSizeBar", "MacroBox");
  view_->moveAfter("CharEdit", "UseXChrRadio");

  // ASCII: the characters per line; the results open when their boxes are checked.
  QLabel* perLine = label("CharsLineLbl");
  view_->insertAfter("FontSizeBar2", perLine);

  view_->insertAfter("InvertBox", button("ClearBtn", 6));

  // Draw: the grid size under the font size, "Clear" and "Trace outlines" under the layers.
  QLabel* gridSize = label("DrawGridLbl");
  view_->insertAfter("PenThickBar", gridSize);
  // One row holds both buttons, so a single insertion places them side by side; the same is done
  // for the two mask buttons.
  view_->insertAfter("GridLayerBox", buttonRow({button("ClearDrawBtn", 6),
                                                 button("TraceBtn", txt::TraceOutlines)}));

  // Density mask: clearing and undoing under the tools.
  view_->insertAfter("MaskFillBtn", buttonRow({button("MaskRestartBtn", 6), button("UndoBtn", 306)}));

  // Text art: the caption over the text to write.
  QLabel* artText = label("Label56");
  extraCaptions_.emplace_back(artText, 88);
  view_->insertBefore("ASCIIText", artText);

  // Tools: colour-correction reset, textures, the HTML colour sample.
  QPushButton* reset = button("PreResetBtn", 153);
  // Resets the three values through the panel state by name, so the names must match those of the
  // bars.
  connect(reset, &QPushButton::clicked, this, [this] {
    for (const char* n : {"BrightnessBar", "ContrastBar", "SaturationBar"}) ws_.panel.setValue(n, 0);
  });
  view_->insertAfter("SaturationBar", reset);
  // Under the size: the texture's preview, then "Apply".
  QPushButton* applyTextureBtn = button("TextureBtn", 154);
  connect(applyTextureBtn, &QPushButton::clicked, this, &MainWindow::applyTexture);
  // Two widgets follow the same anchor, and the one inserted later stands closer to it. "Apply"
  // therefore goes in first and the preview second, which puts the preview on top.
  view_->insertAfter("TextureSizeBar", applyTextureBtn);
  texturePreview_ = new TexturePreview;
  view_->insertAfter("TextureSizeBar", texturePreview_);
  QLabel* sample = label("BackPanel");
  sample->setAlignment(Qt::AlignCenter);
  sample->setMinimumHeight(30);
  // A label paints its palette's background only with this switched on.
  sample->setAutoFillBackground(true);
  extraCaptions_.emplace_back(sample, 53);
  view_->insertAfter("ShadShape", sample);

  for (const char* shape : {"BackShape", "HTMLShape", "WorkShape", "ShadShape", "HSVBox"}) {
    // A name that yields no ColorShape gives null and is passed over. The handler may keep the
    // plain pointer in shape, because it points to a string literal that lasts as long as the
    // program.
    if (auto* s = qobject_cast<ColorShape*>(view_->widget(shape))) {
      connect(s, &ColorShape::clicked, this, [this, shape] { ColorMouseDown(shape); });
    }
  }

  // The panel window is as wide as its widest page.
  int width = 0;
  // Measured after all insertions, since an added control can widen its page. The horizontal
  // scroll bar is off, so a page wider than the area would be cut off. With a widest page of 300
  // and a scroll bar of 16, the minimum is 300 + 16 + 4 = 320.
  for (int i = 0; i < kPanelCount; ++i) width = std::max(width, view_->page(PanelPage(i))->sizeHint().width());
  panelScroll_->setMinimumWidth(width + panelScroll_->verticalScrollBar()->sizeHint().width() + 4);
}

void MainWindow::fillTextureAndFontData() {
  ws_.TextArtFonts = FillTextArtFontLists(ws_.panel, ws_.random);
  QStringList families;
  for (const std::string& f : ws_.TextArtFonts) families << qs(f);
  // Both boxes get the same list, so a position means the same font in either.
  view_->setListItems("MacroBox", families);
  view_->setListItems("MicroBox", families);
  // Has to run before textureItems, which takes its entries from the workspace.
  FillTextureList(ws_);
  QStringList textures;
  for (const std::string& t : textureItems(ws_)) textures << qs(t);
  view_->setListItems("TextureBox", textures);
  // Needs the list filled above. If buildPanelExtras has not made the preview yet, the call
  // returns without doing anything.
  showTexturePreview();
}

void MainWindow::openStartupSources() {
  // With an error code, exists answers false instead of throwing, so a path that cannot be checked
  // is treated like a missing file.
  std::error_code ec;
  if (std::filesystem::exists(ws_.PictureFile, ec)) {
    // A picture that is there but does not open loses its name, while a missing one keeps it. The
    // three pages are told in both outcomes of the open, but not when the file is missing.
    if (Status s = OpenPicture(ws_, ws_.PictureFile); !s) ws_.PictureFile.clear();
    crazy_->pictureOpened();
    draw_->pictureOpened();
    mask_->pictureOpened();
  }
  if (std::filesystem::exists(ws_.TextFile, ec)) {
    // Same rule as for the picture: only a failed read clears the name.
    if (Status s = ReadText(ws_, ws_.TextFile); !s) ws_.TextFile.clear();
  }
  // These run even if nothing was opened, so the labels, the count and the size reflect the state
  // at the start in any case.
  refreshSourceInfo();
  refreshTextCount();
  SizeBarUserChange();
}

}  // namespace rw
