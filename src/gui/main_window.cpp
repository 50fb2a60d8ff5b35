#include "gui/main_window.h"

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
#include "gui/run_results.h"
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

constexpr int kPanelCount = 8;
// Caption text and object name of the panel buttons, in ActivePanel order.
constexpr struct {
  const char* name;
  int text;
  const char* glyph;
} kPanelButtons[kPanelCount] = {
    {"MosaicBtn", 156, "Aa"}, {"ASCIIBtn", 157, "#@"}, {"WordBtn", 158, "W"},
    {"CrazyBtn", 159, "\u2736"}, {"DrawBtn", 160, "\u270E"}, {"TextBtn", 141, "T"},
    {"VideoBtn", 187, "\u25B6"}, {"ToolsBtn", 142, "\u2699"},
};

constexpr struct {
  const char* name;
  int text;
} kViewerPages[kViewerPageCount] = {
    {"MosViewerTab", 151}, {"ASCIIViewerTab", 152}, {"WordViewerTab", 98},
    {"TextViewerTab", 36},  {"CrazyViewerTab", 114}, {"DrawViewerTab", 115},
    {"VideoTab", 187},      {"MaskTab", 121},
};

constexpr const char* kViewerNames[kViewerPageCount] = {
    "MosaicViewer32", "ASCIIViewer32", "WordViewer32", "TextViewer32",
    "CrazyImgEn",     "DrawImgEn",     "VideoView",    "DensMask"};

// Which engines exist; the other pages keep their settings until theirs lands.
bool engineAvailable(int panel) { return panel == 0 || panel == 1 || panel == 2; }

QIcon panelIcon(const char* glyph, const QColor& ink) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f("DejaVu Sans");
  const QString text = QString::fromUtf8(glyph);
  f.setPixelSize(text.size() > 1 ? 17 : 22);
  f.setBold(true);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, text);
  p.end();
  return QIcon(pm);
}

QString trimmed(const std::string& s) { return qs(s).trimmed(); }

QIcon playIcon(const QColor& ink) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
  p.end();
  return QIcon(pm);
}

}  // namespace

// --- Start-up ----------------------------------------------------------------------------

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      guiText_(std::make_unique<TextRenderer>()),
      engineText_(std::make_unique<TextRenderer>()) {
  setObjectName("TForm1");
  ws_.random.seedFromClock();
  const Status installed = ws_.CheckInstallation();
  // The textures, masks and default project the user's folders lack; a read-only home only
  // means they are missing from the lists.
  (void)InstallShippedData(ws_);
  (void)installDefaultProject(ws_);
  const Status settingsRead = settings_.ReadSettings(SettingsStore::pathFor(ws_));
  LanguageName_ = settings_.settings().LanguageName;

  confirm_ = [this](const QString& question) {
    QWidget* owner = editor_ ? static_cast<QWidget*>(editor_.data()) : this;
    // Questions put their lines together with CR LF; a message box wants LF alone.
    QString shown = question;
    shown.replace("\r\n", "\n");
    return QMessageBox::question(owner, text(txt::QuestionTitle), shown,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  showError_ = [this](const QString& message) {
    QMessageBox::critical(this, text(txt::ErrorTitle), message);
  };
  pickColour_ = [this](const QColor& current) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(current, this, text(txt::ChooseColour));
    if (!c.isValid()) return std::nullopt;
    return c;
  };
  notice_ = [this](const QString& message) {
    QMessageBox::information(this, QApplication::applicationName(), message);
  };
  askProjectName_ = [this]() -> std::optional<QString> {
    bool ok = false;
    const QString name = QInputDialog::getText(this, text(txt::SaveProjectTitle),
                                               text(txt::ProjectNamePrompt), QLineEdit::Normal,
                                               QString(), &ok);
    if (!ok) return std::nullopt;
    return name;
  };
  openFile_ = [](const std::string& path) { (void)openWithDesktop(path); };
  warn_ = [this](const QString& message) {
    QMessageBox::warning(this, text(290), message);
  };
  exports_ = new ExportCommands(*this);

  setWindowTitle(QString::fromUtf8(kProgramName.data(), kProgramName.size()) + " ");
  setWindowIcon(makeAppIcon());
  setDockOptions(QMainWindow::AnimatedDocks);

  view_ = new PanelView(ws_.panel, this);
  buildMenus();
  buildPanelColumn();
  buildViewers();
  buildPanelWindow();
  buildStatusBar();
  buildPanelExtras();
  buildArtExtras();
  buildLanguageMenu();
  selectSkin(settings_.settings().SkinNumber);
  BuildProjectMenu();

  // Changes of the Panel arrive here, from the widgets or from the core. The core may
  // change a control from the engine's thread (the quick text switching itself off).
  ws_.panel.setListener([this](std::string_view name) {
    if (QThread::currentThread() != thread()) {
      QMetaObject::invokeMethod(
          this, [this, n = std::string(name)] { onPanelChanged(n); }, Qt::QueuedConnection);
      return;
    }
    onPanelChanged(name);
  });

  updateFontLabel(8);
  BuildRecentMenus();
  LoadLanguageFile();
  ApplyRollUpStates();
  fillTextureAndFontData();
  openStartupSources();
  ShowSize();
  ChangeTab(0);
  const Status projectRead = ws_.ProjectFile.empty() ? Status::ok() : loadProject(ws_.ProjectFile);
  // The codec list belongs to the movie pages; the settings keep its choice meanwhile.
  ws_.panel.setValue("CodecBox", settings_.settings().CodecNumber);
  statusPanel_->setText(text(txt::Ready));
  ws_.InterfaceReady = true;
  WordArtTuning();

  dateTimer_ = new QTimer(this);
  dateTimer_->setObjectName("DateTimer");
  dateTimer_->setInterval(1000);
  connect(dateTimer_, &QTimer::timeout, this, &MainWindow::ShowDate);
  dateTimer_->start();
  ShowDate();

  for (const Status& s : {installed, settingsRead, projectRead}) {
    if (s) continue;
    const QString message = qs(s.message());
    QTimer::singleShot(0, this, [this, message] { showError(message); });
  }
}

MainWindow::~MainWindow() {
  if (runThread_ != nullptr) {
    if (runContext_ != nullptr) runContext_->cancel();
    runThread_->wait();
  }
  ws_.panel.setListener({});
  // The widgets outlive this body (QWidget deletes them later); none may call back into a
  // window whose members are gone.
  delete view_;
  view_ = nullptr;
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

QString MainWindow::text(int number) const { return qs(ws_.LanguageText[number]); }

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  const auto menu = [&](const char* name, int number) {
    QMenu* m = bar->addMenu(QString());
    m->setObjectName(name);
    m->setToolTipsVisible(true);
    captionedMenus_.emplace_back(m, number);
    return m;
  };
  const auto item = [&](QMenu* m, const char* name, int number, auto slot,
                        QKeySequence keys = {}) {
    QAction* a = m->addAction(QString());
    a->setObjectName(name);
    if (!keys.isEmpty()) a->setShortcut(keys);
    connect(a, &QAction::triggered, this, slot);
    captionedActions_.emplace_back(a, number);
    return a;
  };
  const auto later = [&](QMenu* m, const char* name, int number, QKeySequence keys = {}) {
    QAction* a = m->addAction(QString());
    a->setObjectName(name);
    if (!keys.isEmpty()) a->setShortcut(keys);
    a->setEnabled(false);
    captionedActions_.emplace_back(a, number);
    laterActions_.push_back(a);
    return a;
  };
  const auto submenu = [&](QMenu* parentMenu, const char* name, int number) {
    QMenu* m = parentMenu->addMenu(QString());
    m->setObjectName(name);
    m->setToolTipsVisible(true);
    captionedMenus_.emplace_back(m, number);
    return m;
  };

  QMenu* file = menu("File1", 125);
  item(file, "Newpicture1", 128, &MainWindow::newPicture, QKeySequence::Open);
  recentPictureMenu_ = submenu(file, "Open1", 130);
  pictureItems_ = new NumberedMenu(recentPictureMenu_);
  connect(pictureItems_, &NumberedMenu::chosen, this, &MainWindow::ReOpenPicture);
  item(file, "Newtext1", 129, &MainWindow::newText, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  recentTextMenu_ = submenu(file, "Readtext1", 135);
  textItems_ = new NumberedMenu(recentTextMenu_);
  connect(textItems_, &NumberedMenu::chosen, this, &MainWindow::ReOpenTextFile);
  item(file, "Showtext1", 145, &MainWindow::ShowText, QKeySequence(Qt::CTRL | Qt::Key_E));
  file->addSeparator();
  item(file, "Save1", 136, &MainWindow::saveResult, QKeySequence::Save);
  item(file, "Saveasmetafile1", 52, [this] { exports_->SaveAsMetaFile(); });
  item(file, "SaveasPDF1", 101, [this] { exports_->SaveAsPDFFile(); });
  QAction* svg = file->addAction(QStringLiteral("Save as SVG (.svg)"));  // no language text yet
  svg->setObjectName("SaveasSVG1");
  connect(svg, &QAction::triggered, this, [this] { exports_->SaveAsSvg(); });
  item(file, "Savetext1", 139, [this] { saveTextResult(false); });
  item(file, "SaveHTML1", 137, [this] { saveTextResult(true); });
  item(file, "Print1", 133, [this] { exports_->PrintBitmap(); }, QKeySequence::Print);
  file->addSeparator();
  later(file, "Openmask1", 188);
  later(file, "Savemask1", 189);
  file->addSeparator();
  QMenu* folders = submenu(file, "Folders1", txt::Folders);
  item(folders, "Showresultsfolder1", 172, [this] { showFolder(0); });
  item(folders, "Showpicturefolder1", 173, [this] { showFolder(1); });
  item(folders, "Showtextfolder1", 182, [this] { showFolder(2); });
  item(folders, "Showprojectsfolder1", 183, [this] { showFolder(3); });
  file->addSeparator();
  item(file, "Exit1", txt::Exit, [this] {
    SaveRegistryData();
    close();
  }, QKeySequence::Quit);

  QMenu* projects = menu("Projects1", 134);
  QMenu* openProject = submenu(projects, "Openproject1", 131);
  projectItems_ = new NumberedMenu(openProject);
  connect(projectItems_, &NumberedMenu::chosen, this, &MainWindow::ReOpenProject);
  item(projects, "Saveproject1", 138, &MainWindow::SaveProjectFile);

  QMenu* reel = menu("Reelweaver1", 143);
  later(reel, "Opensourcemovie1", 132);
  later(reel, "LoadFXfile1", 127);
  later(reel, "Savereelwovenmovie1", 140);

  QMenu* tools = menu("Tools1", 142);
  languageMenu_ = submenu(tools, "Language1", 177);
  skinMenu_ = submenu(tools, "Skin1", 180);
  auto* skinGroup = new QActionGroup(this);
  const auto allSkins = skins();
  for (int i = 0; i < static_cast<int>(allSkins.size()); ++i) {
    QAction* a = skinMenu_->addAction(QString::fromUtf8(allSkins[i].name));
    a->setCheckable(true);
    a->setActionGroup(skinGroup);
    connect(a, &QAction::triggered, this, [this, i] { selectSkin(i); });  // SelectSkin
  }

  QMenu* help = menu("Help1", 126);
  item(help, "Aboutus1", 122, &MainWindow::ShowAboutUs, QKeySequence::HelpContents);
  later(help, "Contactus1", 123);
  later(help, "Webupdate1", 144);

  // F5 runs the open panel's engine wherever the focus is, also in a floating panel.
  startAction_ = new QAction(this);
  startAction_->setObjectName("StartAction");
  startAction_->setShortcut(Qt::Key_F5);
  startAction_->setShortcutContext(Qt::ApplicationShortcut);
  connect(startAction_, &QAction::triggered, this, &MainWindow::StartClicked);
  addAction(startAction_);
}

void MainWindow::buildPanelColumn() {
  panelBar_ = new QToolBar(this);
  panelBar_->setObjectName("PanelButtons");
  panelBar_->setMovable(false);
  panelBar_->setFloatable(false);
  panelBar_->setOrientation(Qt::Vertical);
  panelBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  panelBar_->setIconSize(QSize(32, 32));
  panelBar_->toggleViewAction()->setVisible(false);
  addToolBar(Qt::LeftToolBarArea, panelBar_);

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
  panelScroll_ = new QScrollArea(host);
  panelScroll_->setObjectName("PanelScroll");
  panelScroll_->setWidgetResizable(true);
  panelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  panelScroll_->setFrameShape(QFrame::NoFrame);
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
  connect(panelDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    // Closing the panel window (CloseEmptyForm) forgets that it is open.
    if (!visible && !panelDock_->isVisible()) PanelWindowOpen_ = false;
  });
}

void MainWindow::buildViewers() {
  tabs_ = new QTabWidget;
  tabs_->setObjectName("ViewerTabs");
  tabs_->setDocumentMode(true);
  for (int i = 0; i < kViewerPageCount; ++i) {
    auto* v = new RasterViewer;
    v->setObjectName(kViewerNames[i]);
    viewers_.push_back(v);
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
      maskPanel->setWidget(view_->page(PanelPage::DensityMask));
      maskPanel->setFixedWidth(230);
      l->addWidget(maskPanel);
      tabs_->addTab(page, QString());
    } else {
      tabs_->addTab(v, QString());
      tabs_->widget(i)->setObjectName(v->objectName());
    }
  }
  tabs_->setTabVisible(MaskTab, false);
  currentViewer_ = viewers_[MosViewerTab];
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
  zoomBar_->setValue(20);
  zoomBar_->setFixedWidth(150);
  z->addWidget(zoomBar_);
  zoomLbl_ = new QLabel(ZoomLabelText(20).c_str(), zoomPanel_);
  zoomLbl_->setObjectName("ZoomLbl");
  zoomLbl_->setFixedWidth(44);
  zoomLbl_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  z->addWidget(zoomLbl_);
  connect(zoomBar_, &QSlider::valueChanged, this, [this] { Viewer32Zoom(ZoomSource::Bar); });
  z->insertStretch(0, 1);
  centralLayout->addWidget(zoomPanel_);

  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { ChangeViewerTab(index); });
  setCentralWidget(central);
}

void MainWindow::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  const auto panel = [&](const char* name) {
    auto* l = new QLabel(bar);
    l->setObjectName(name);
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
  bar->addWidget(statusPanel_, 1);
  bar->addPermanentWidget(sizePanel_);
}

void MainWindow::buildPanelExtras() {
  const auto label = [&](const char* name, QWidget* parent = nullptr) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  const auto laterButton = [&](const char* name, int number) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setEnabled(false);
    extraCaptions_.emplace_back(b, number);
    laterWidgets_.push_back(b);
    return b;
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
      l->setStyleSheet(QString("background:%1; border-radius:6px; border:1px solid rgba(0,0,0,90);")
                           .arg(lamp.colour));
      l->setVisible(false);
      row->addWidget(l);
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

  // Crazy, draw, text and video: the buttons of engines still to come.
  view_->insertAfter("InvertBox", laterButton("ClearBtn", 6));
  view_->insertAfter("GridLayerBox", laterButton("ClearDrawBtn", 6));
  QLabel* artText = label("Label56");
  extraCaptions_.emplace_back(artText, 88);
  view_->insertBefore("ASCIIText", artText);
  view_->insertAfter("LastEdit", laterButton("Frame2SrcBtn", 8));

  // Tools: colour-correction reset, textures, the HTML colour sample.
  auto* reset = new QPushButton;
  reset->setObjectName("PreResetBtn");
  extraCaptions_.emplace_back(reset, 153);
  connect(reset, &QPushButton::clicked, this, [this] {
    for (const char* n : {"BrightnessBar", "ContrastBar", "SaturationBar"}) ws_.panel.setValue(n, 0);
  });
  view_->insertAfter("SaturationBar", reset);
  view_->insertAfter("TextureSizeBar", laterButton("TextureBtn", 154));
  QLabel* sample = label("BackPanel");
  sample->setAlignment(Qt::AlignCenter);
  sample->setMinimumHeight(30);
  sample->setAutoFillBackground(true);
  extraCaptions_.emplace_back(sample, 53);
  view_->insertAfter("ShadShape", sample);

  for (const char* shape : {"BackShape", "HTMLShape", "WorkShape", "ShadShape", "HSVBox"}) {
    if (auto* s = qobject_cast<ColorShape*>(view_->widget(shape))) {
      connect(s, &ColorShape::clicked, this, [this, shape] { ColorMouseDown(shape); });
    }
  }

  // The panel window is as wide as its widest page.
  int width = 0;
  for (int i = 0; i < kPanelCount; ++i) width = std::max(width, view_->page(PanelPage(i))->sizeHint().width());
  panelScroll_->setMinimumWidth(width + panelScroll_->verticalScrollBar()->sizeHint().width() + 4);
}

void MainWindow::buildLanguageMenu() {
  languageMenu_->clear();
  delete languageGroup_;
  languageGroup_ = new QActionGroup(this);
  const LanguageMenu menu = rw::buildLanguageMenu(ws_.folders.LanguagesFolder, LanguageName_);
  languageNames_ = menu.names;
  for (int i = 0; i < static_cast<int>(menu.captions.size()); ++i) {
    QAction* a = languageMenu_->addAction(qs(menu.captions[i]));
    a->setCheckable(true);
    a->setActionGroup(languageGroup_);
    a->setChecked(i == menu.checked);
    connect(a, &QAction::triggered, this, [this, i] { ReloadLanguage(i); });
  }
}

void MainWindow::fillTextureAndFontData() {
  textArtFonts_ = FillTextArtFontLists(ws_.panel, ws_.random);
  QStringList families;
  for (const std::string& f : textArtFonts_) families << qs(f);
  view_->setListItems("MacroBox", families);
  view_->setListItems("MicroBox", families);
  FillTextureList(ws_);
  QStringList textures;
  for (const std::string& t : textureItems(ws_)) textures << qs(t);
  view_->setListItems("TextureBox", textures);
}

void MainWindow::openStartupSources() {
  std::error_code ec;
  if (std::filesystem::exists(ws_.PictureFile, ec)) {
    if (Status s = OpenPicture(ws_, ws_.PictureFile); !s) ws_.PictureFile.clear();
  }
  if (std::filesystem::exists(ws_.TextFile, ec)) {
    if (Status s = ReadText(ws_, ws_.TextFile); !s) ws_.TextFile.clear();
  }
  refreshSourceInfo();
  refreshTextCount();
  SizeBarUserChange();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!Activated_) FormActivate();
}

void MainWindow::FormActivate() {
  // The default project always records the codec in use; the roll-up states start from
  // what the window shows.
  (void)SelectCodec(ws_, std::max(0, ws_.panel.value("CodecBox")));
  WindowsChange();
  ws_.panel.setValue("MatchBox", 0);
  // The workspace takes the skin's button face.
  const Skin& skin = skins()[SkinNumber_];
  ws_.panel.setValue("WorkShape", static_cast<int>(toWinColor(QColor(skin.buttonFace))));
  SetWorkspaceColor();
  Activated_ = true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (runThread_ != nullptr) {
    if (runContext_ != nullptr) runContext_->cancel();
    runThread_->wait();
  }
  SaveRegistryData();
  if (editor_) {
    editor_->close();
    ws_.TextEditorOpen = false;
  }
  if (progress_) progress_->finish();
  if (about_) about_->close();
  (void)ws_.clearTempFolder();  // failures leave the folder as it is
  QMainWindow::closeEvent(event);
}

// --- Captions ----------------------------------------------------------------------------

void MainWindow::LoadLanguageFile() {
  const LoadedLanguage lang =
      rw::LoadLanguageFile(languageFilePath(ws_.folders.LanguagesFolder, LanguageName_));
  ws_.LanguageText = lang.texts;
  popup_ = lang.popup;
  applyCaptions();

  QStringList items;
  for (int n = txt::MatchItemsFirst; n < txt::MatchItemsFirst + 4; ++n) items << text(n);
  view_->setListItems("MatchBox", items);
  ws_.panel.setValue("MatchBox", 0);
  tabs_->setTabVisible(MaskTab, false);
  ws_.panel.setText("ASCIIText", ws_.LanguageText[178]);
  ws_.panel.setText("WordEdit", ws_.LanguageText[28]);

  SizeBarUserChange();
  refreshTextCount();
  WordArtTuning();
  statusPanel_->setText(text(txt::Ready));
}

void MainWindow::applyCaptions() {
  for (auto& [a, n] : captionedActions_) a->setText(trimmed(ws_.LanguageText[n]));
  for (auto& [m, n] : captionedMenus_) m->setTitle(trimmed(ws_.LanguageText[n]));
  for (QAction* a : laterActions_) {
    a->setToolTip(text(txt::ComingLater));
    a->setStatusTip(text(txt::ComingLater));
  }
  for (QWidget* w : laterWidgets_) w->setToolTip(text(txt::ComingLater));
  for (int i = 0; i < kPanelCount; ++i) {
    panelButtons_[i]->setText(trimmed(ws_.LanguageText[kPanelButtons[i].text]));
    panelButtons_[i]->setIcon(panelIcon(kPanelButtons[i].glyph, palette().color(QPalette::ButtonText)));
  }
  for (int i = 0; i < kViewerPageCount; ++i) {
    tabs_->setTabText(i, trimmed(ws_.LanguageText[kViewerPages[i].text]));
    viewers_[i]->setPlaceholderText(text(i < CrazyViewerTab ? txt::EmptyViewer : txt::ComingLater));
    if (i == MosViewerTab) viewers_[i]->setToolTip(text(txt::ViewerHint));
  }
  view_->applyTexts(ws_.LanguageText);
  for (auto& [object, n] : extraCaptions_) {
    if (auto* l = qobject_cast<QLabel*>(object)) l->setText(text(n));
    if (auto* b = qobject_cast<QAbstractButton*>(object)) b->setText(text(n).trimmed());
  }
  if (auto* l = findChild<QLabel*>("Label10")) l->setText(text(txt::Zoom));
  if (auto* b = findChild<QToolButton*>("ZoomBtn0")) {
    b->setText(text(155));
    b->setToolTip(text(txt::FitHint));
  }
  if (auto* b = findChild<QToolButton*>("ZoomBtn1")) b->setToolTip(text(txt::ActualSizeHint));
  if (auto* b = findChild<QToolButton*>("ZoomBtn2")) b->setToolTip(text(txt::DoubleSizeHint));
  for (QLabel* l : leds_) l->setToolTip(text(txt::LedHint));
  ramPanel_->setToolTip(text(txt::MemoryHint));
  sizePanel_->setToolTip(text(txt::SizeHint));
  if (auto* b = findChild<QPushButton*>("BitBtn3")) b->setToolTip(text(txt::FontHint));
  for (const char* shape : {"BackShape", "HTMLShape", "WorkShape", "ShadShape", "HSVBox"}) {
    if (QWidget* w = view_->widget(shape)) w->setToolTip(text(txt::ColourHint));
  }
  if (QAction* save = action("Save1")) save->setToolTip(text(txt::SavePictureHint));
  if (ws_.ActivePanel >= 0 && ws_.ActivePanel < kPanelCount) {
    panelDock_->setWindowTitle(panelButtons_[ws_.ActivePanel]->text());
  }
  SelectPage();
}

void MainWindow::ReloadLanguage(int index) {
  if (index < 0 || index >= static_cast<int>(languageNames_.size())) return;
  if (engineBusy()) return;
  const auto actions = languageMenu_->actions();
  if (index < actions.size()) actions[index]->setChecked(true);
  LanguageName_ = languageNames_[index];
  ws_.InterfaceReady = false;
  LoadLanguageFile();
  ws_.InterfaceReady = true;
}

void MainWindow::selectSkin(int index) {
  const auto all = skins();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  const Skin& skin = all[index];
  SkinNumber_ = index;
  settings_.settings().SkinNumber = index;
  qApp->setPalette(paletteFor(skin));
  setPalette(paletteFor(skin));
  const auto actions = skinMenu_->actions();
  if (index < actions.size()) actions[index]->setChecked(true);
  if (skin.glyphs != PlayerGlyphs::Unchanged) playerGlyphsWhite_ = skin.glyphs == PlayerGlyphs::White;
  const QColor ink = paletteFor(skin).color(QPalette::ButtonText);
  for (int i = 0; i < static_cast<int>(panelButtons_.size()); ++i) {
    panelButtons_[i]->setIcon(panelIcon(kPanelButtons[i].glyph, ink));
  }
  startBtn_->setIcon(playIcon(ink));
  if (Activated_) {
    ws_.panel.setValue("WorkShape", static_cast<int>(toWinColor(QColor(skin.buttonFace))));
  }
}

TextEditorWindow* MainWindow::textEditor() const { return editor_; }
AboutWindow* MainWindow::aboutWindow() const { return about_; }

QAction* MainWindow::action(const char* objectName) const {
  return findChild<QAction*>(objectName);
}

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
    normalTab_->removeWidget(next);
    panelScroll_->setWidget(next);
    next->show();
  }
  panelDock_->setWindowTitle(panelButtons_[panel]->text());
  if (!panelDock_->isVisible()) panelDock_->show();
  panelButtons_[panel]->setChecked(true);
  ws_.ActivePanel = panel;
  PanelWindowOpen_ = true;
  SelectPage();
}

void MainWindow::SelectPage() {
  SetWorkspaceColor();
  QAction* saveText = action("Savetext1");
  QAction* saveHtml = action("SaveHTML1");
  saveText->setVisible(false);
  saveHtml->setVisible(false);
  const int panel = ws_.ActivePanel;
  QWidget* trans = view_->widget("TransBar");
  QLabel* transLabel = view_->label("TransBar");
  if (panel != 7) {
    if (trans) trans->setVisible(false);
    if (transLabel) transLabel->setVisible(false);
    zoomPanel_->setVisible(true);
  }
  int startText = 0;
  switch (panel) {
    case 0: ws_.ActiveEngine = Engine::TextMosaic; startText = txt::StartMosaic; break;
    case 1:
      ws_.ActiveEngine = Engine::Ascii;
      startText = txt::StartAscii;
      saveText->setVisible(true);
      saveHtml->setVisible(true);
      break;
    case 2:
      ws_.ActiveEngine = Engine::Word;
      startText = txt::StartWord;
      WordArtTuning();
      break;
    case 3:
      ws_.ActiveEngine = Engine::Crazy;
      startText = txt::StartCrazy;
      if (trans) trans->setVisible(true);
      if (transLabel) transLabel->setVisible(true);
      break;
    case 4:
      ws_.ActiveEngine = Engine::Draw;
      startText = txt::StartDraw;
      saveText->setVisible(true);
      saveHtml->setVisible(true);
      break;
    case 5:
      ws_.ActiveEngine = Engine::DensityMask;
      WordArtTuning();
      saveText->setVisible(true);
      saveHtml->setVisible(true);
      break;
    case 6:
      ws_.ActiveEngine = Engine::Movie;
      startText = txt::StartVideo;
      zoomPanel_->setVisible(false);
      break;
    default: break;  // the tools keep the engine and the Start button as they are
  }
  if (panel != 7) {
    startPanel_ = panel;
    startBtn_->parentWidget()->setVisible(panel != 5);
    if (startText != 0) startBtn_->setText(text(startText));
  }
  const bool available = engineAvailable(startPanel_);
  startBtn_->setEnabled(available && !engineBusy());
  startBtn_->setToolTip(available ? text(txt::StartHint) + " (F5)" : text(txt::EngineComingLater));
  ShowSize();
}

int MainWindow::currentViewerPage() const { return tabs_->currentIndex(); }

void MainWindow::ChangeViewerTab(int page) {
  if (page < 0 || page >= kViewerPageCount) return;
  if (tabs_->currentIndex() != page) {
    tabs_->setTabVisible(page, true);
    tabs_->setCurrentIndex(page);  // comes back here through currentChanged
    return;
  }
  ws_.ActiveEngine = static_cast<Engine>(page + 1);
  if (page <= TextViewerTab) {
    currentViewer_ = viewers_[page];
    const int zoom = std::clamp(Round(currentViewer_->scale() * 100.0), 5, 200);
    zoomBar_->blockSignals(true);
    zoomBar_->setValue(zoom);
    zoomBar_->blockSignals(false);
    zoomLbl_->setText(qs(ZoomLabelText(zoomBar_->value())));
  }
  zoomPanel_->setVisible(page != MaskTab && page != VideoTab);
  ShowSize();
}

// --- Read-outs ---------------------------------------------------------------------------

void MainWindow::onPanelChanged(std::string_view name) {
  view_->sync(name);
  const ControlDef* def = findControl(name);
  if (def == nullptr) return;
  if (def->page == PanelPage::Text) onTextArtChanged(name);
  if (name == "CircBox" || name == "CircRadBar" || name == "CircKernBar" || name == "CircRotBox") {
    SetCircular(name);
  }
  if (name == "ContrastBar2" || name == "ThresholdBar" || name == "DensityBar" ||
      name == "LineDistBar2") {
    WordArtTuning();
  }
  if ((name == "TextureBox" || name == "BlackWhiteBox" || name == "TextureSizeBar") &&
      ws_.InterfaceReady) {
    if (Status s = TextureBoxChange(ws_); !s) showError(qs(s.message()));
  }
  if (name == "CodecBox" && ws_.InterfaceReady) {
    if (Status s = SelectCodec(ws_, std::max(0, ws_.panel.value("CodecBox"))); !s) {
      showError(qs(s.message()));
    }
  }
  if (name == "MatchBox") {
    if (ws_.InterfaceReady) {
      MatchBoxChange();
    } else if (ws_.panel.value("MatchBox") != 3) {
      tabs_->setTabVisible(MaskTab, false);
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
  inSizeBarChange_ = true;
  Panel& p = ws_.panel;
  if (sender == "FontSizeBar") {
    p.setValue("LineDistBar", coupledLineDistance(p.value("FontSizeBar"), p.value("MatchBox")));
  }
  p.setRange("LineDistBar", lineDistanceMinimum(p.value("FontSizeBar")),
             findControl("LineDistBar")->maximum);
  p.setRange("LineDistBar2", lineDistanceMinimum(p.value("FontSizeBar3")),
             findControl("LineDistBar2")->maximum);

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
    if (std::string_view(r.control) == "PenThickBar") {
      p.setRange("PenThickBar", p.value("FontSizeBar5") / 4, findControl("PenThickBar")->maximum);
    }
  }

  // Sliders whose label is a plain caption still show where they stand.
  for (const char* name : {"TransBar", "DrawTransBar", "SpinRate"}) {
    const ControlDef* def = findControl(name);
    QLabel* l = view_->label(name);
    if (def == nullptr || l == nullptr) continue;
    const int number = std::string_view(name) == "SpinRate" ? 72 : 66;
    l->setText(text(number).trimmed() + QString(": %1").arg(p.value(name)));
  }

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
  const char* slider = ws_.ActiveEngine == Engine::TextMosaic ? "SizeBar"
                       : ws_.ActiveEngine == Engine::Ascii    ? "SizeBar2"
                                                              : "SizeBar3";
  const float mb = EstimatedMB(ws_.SourceBitmap.width(), ws_.SourceBitmap.height(), p.value(slider));
  sizePanel_->setText(qs(sizePanelText(ws_.LanguageText[txt::SizePrefix], mb)));
}

void MainWindow::MatchBoxChange() {
  SizeBarUserChange("FontSizeBar");
  if (ws_.panel.value("MatchBox") == 3) {
    tabs_->setTabVisible(MaskTab, true);
    ChangeViewerTab(MaskTab);
  } else {
    tabs_->setTabVisible(MaskTab, false);
  }
}

void MainWindow::ShowDate() {
  const QDateTime now = QDateTime::currentDateTime();
  const std::string date = DatePanelText(now.date().day(), now.date().month(), now.date().year(),
                                         now.time().hour(), now.time().minute());
  const int width = DatePanelWidth(date);
  const QString shown = qs(date);
  datePanel_->setText(shown);
  datePanel_->setFixedWidth(width);
  // The panel is as wide as its rule says; the text shrinks if the font is wider.
  QFont f = statusBar()->font();
  while (QFontMetrics(f).horizontalAdvance(shown) > width - 2 && f.pointSizeF() > 6.0) {
    f.setPointSizeF(f.pointSizeF() - 0.5);
  }
  datePanel_->setFont(f);
  const MemoryStatus memory = ReadMemoryStatus();
  ramPanel_->setText(qs(RamPanelText(memory.UsedMB, memory.AvailableMB)));
}

QLabel* MainWindow::readoutLabel(const char* name) const { return findChild<QLabel*>(name); }
QLabel* MainWindow::statusBarPanel(const char* name) const { return findChild<QLabel*>(name); }

void MainWindow::SetZoom() {
  const int page = currentViewerPage();
  if (page > TextViewerTab || currentViewer_ == nullptr || !currentViewer_->hasImage()) return;
  const float scale = currentViewer_->fitScale();
  if (scale <= 0.0f) return;
  currentViewer_->setScale(scale);
  FitScale_ = scale;
  zoomBar_->blockSignals(true);
  zoomBar_->setValue(zoomBarPosition(scale));
  zoomBar_->blockSignals(false);
  Viewer32Zoom(ZoomSource::Bar);
}

void MainWindow::Viewer32Zoom(ZoomSource source) {
  const int page = currentViewerPage();
  if (page == VideoTab) return;
  const bool raster = page <= TextViewerTab;
  int position = zoomBar_->value();
  switch (source) {
    case ZoomSource::Fit:
      if (raster && currentViewer_ != nullptr && currentViewer_->hasImage()) {
        FitScale_ = currentViewer_->fitScale();  // the window may have changed size since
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
  position = zoomBar_->value();
  if (raster && currentViewer_ != nullptr) currentViewer_->setScale(position / 100.0f);
  zoomLbl_->setText(qs(ZoomLabelText(position)));
}

// --- Colours and fonts -------------------------------------------------------------------

void MainWindow::ColorMouseDown(const char* shape) {
  const ControlDef* def = findControl(shape);
  if (def == nullptr || def->kind != ControlKind::Colour) return;
  const QColor current = fromWinColor(static_cast<WinColor>(ws_.panel.value(shape)));
  if (std::optional<QColor> chosen = pickColour_(current)) {
    ws_.panel.setValue(shape, static_cast<int>(toWinColor(*chosen)));
  }
}

void MainWindow::SetWorkspaceColor() {
  const QColor workspace = fromWinColor(ws_.WorkspaceColor());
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
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, this, text(txt::ChooseArtFont));
  if (!ok) return;
  ws_.ArtFont.face = ss(chosen.family());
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
  SizeBarUserChange();
}

// --- Sources -----------------------------------------------------------------------------

void MainWindow::refreshTextCount() {
  if (auto* l = findChild<QLabel*>("NrCharLbl")) {
    l->setText(qs(nrCharReadout(ws_)));
  }
  if (textName_ != nullptr) {
    const QString name = QFileInfo(qs(ws_.TextFile)).fileName();
    textName_->setText(textName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 78));
    textName_->setToolTip(qs(ws_.TextFile));
  }
}

void MainWindow::refreshSourceInfo() {
  const QImage image = toQImage(ws_.SourceBitmap);
  if (image.isNull()) {
    sourceThumb_->clear();
  } else {
    sourceThumb_->setPixmap(QPixmap::fromImage(
        image.scaled(74, 74, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  const QString name = QFileInfo(qs(ws_.PictureFile)).fileName();
  sourceName_->setText(sourceName_->fontMetrics().elidedText(name, Qt::ElideMiddle, 78));
  sourceThumb_->setToolTip(QString("%1\n%2 x %3")
                               .arg(qs(ws_.PictureFile))
                               .arg(ws_.SourceBitmap.width())
                               .arg(ws_.SourceBitmap.height()));
  sourceName_->setToolTip(sourceThumb_->toolTip());
}

bool MainWindow::openPicture(const QString& path) {
  if (engineBusy()) return false;
  ws_.InterfaceReady = false;
  const Status s = OpenPicture(ws_, ss(path));
  ws_.InterfaceReady = true;
  if (!s) {
    showError(text(txt::PictureNotOpened) + "\n" + qs(s.message()));
    return false;
  }
  refreshSourceInfo();
  SizeBarUserChange();
  WordArtTuning();
  if (ws_.panel.checked("CircBox")) DrawCirclePreview();
  return true;
}

bool MainWindow::readText(const QString& path) {
  if (engineBusy()) return false;
  const Status s = OpenTextFile(ws_, ss(path));  // drops an edit not saved
  if (!s) {
    showError(text(txt::TextNotRead) + "\n" + qs(s.message()));
    return false;
  }
  refreshTextCount();
  return true;
}

void MainWindow::newPicture() {
  const QString filter = text(txt::PictureFilter) + ";;" + text(txt::AllFilesFilter);
  const QString path = QFileDialog::getOpenFileName(this, text(txt::ChoosePicture),
                                                    qs(ws_.folders.PicturesFolder), filter);
  if (!path.isEmpty()) AddRecentPicture(path);
}

void MainWindow::newText() {
  const QString filter = text(txt::TextFilter) + ";;" + text(txt::AllFilesFilter);
  const QString start = ws_.TextFile.empty() ? qs(ws_.folders.DocumentsFolder)
                                             : QFileInfo(qs(ws_.TextFile)).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, text(txt::ChooseText), start, filter);
  if (!path.isEmpty()) AddRecentText(path);
}

void MainWindow::ShowText() {
  if (engineBusy()) return;
  const TextEditorContent content = rw::ShowText(ws_);
  // The editor shows lines, not line ends: the last line's end would read as an empty line.
  QString body = qs(content.text);
  body.replace("\r\n", "\n");
  if (body.endsWith('\n')) body.chop(1);
  QString info = qs(content.info);
  info.replace("\r\n", "\n");
  if (editor_) editor_->deleteLater();
  editor_ = new TextEditorWindow(qs(content.caption), body, info, qs(popup_[txt::PopupSaveButton]),
                                 content.clientWidth, content.clientHeight, this);
  statusLabelSlot_ = editor_->statusLabel();
  connect(editor_, &TextEditorWindow::updateRequested, this, &MainWindow::UpdateEditedText);
  connect(editor_, &TextEditorWindow::saveRequested, this, &MainWindow::SaveEditedText);
  editor_->show();
}

void MainWindow::UpdateEditedText() {
  if (!editor_ || engineBusy()) return;
  rw::UpdateEditedText(ws_, ss(editor_->editor()->toPlainText()));
  refreshTextCount();
  editor_->close();
}

void MainWindow::SaveEditedText() {
  if (!editor_ || engineBusy()) return;
  const bool save = confirm_(qs(saveEditedTextQuestion(ws_)));
  const Status s = rw::SaveEditedText(ws_, ss(editor_->editor()->toPlainText()), save);
  refreshTextCount();
  editor_->close();
  if (!s) showError(qs(s.message()));
}

void MainWindow::SetProgressStatus(const QString& status) {
  if (statusLabelSlot_) statusLabelSlot_->setText(status);
}

// --- Saving ------------------------------------------------------------------------------

bool MainWindow::savePicture(const QString& path) {
  const int page = static_cast<int>(ws_.ActiveEngine) - 1;
  RasterViewer* v = page >= 0 && page <= TextViewerTab ? viewers_[page] : currentViewer_;
  if (v == nullptr || !v->hasImage()) {
    showError(text(txt::NoResult));
    return false;
  }
  std::string target = ss(path);
  std::optional<PictureFormat> format = formatFromExtension(target);
  if (!format) {
    format = PictureFormat::Png;
    target = pathWithFormatExtension(target, *format);
  }
  Result<std::string> resolved = ResolveSaveFolder(target, ws_.LanguageText);
  if (!resolved) {
    showError(qs(resolved.message()));
    return false;
  }
  const Status s = SavePicture(toBitmap(v->image()), *resolved, *format);
  if (!s) {
    showError(qs(s.message()));
    return false;
  }
  statusPanel_->setText(text(txt::Saved) + ": " + qs(*resolved));
  return true;
}

void MainWindow::saveResult() {
  if (engineBusy()) return;
  const QString filter = text(txt::PngFilter) + ";;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;TIFF (*.tif *.tiff)";
  const QString suggested = qs(ws_.folders.PicturesFolder) + "/Runewoven.png";
  const QString path = QFileDialog::getSaveFileName(this, text(txt::SavePictureAs), suggested, filter);
  if (!path.isEmpty()) savePicture(path);
}

void MainWindow::saveTextResult(bool html) {
  if (engineBusy()) return;
  const QString filter = text(txt::TextFilter) + ";;HTML (*.html *.htm);;" + text(txt::AllFilesFilter);
  const QString suggested =
      qs(ws_.folders.PicturesFolder) + (html ? "/HTMLResult.htm" : "/TextResult.txt");
  QString path = QFileDialog::getSaveFileName(this, text(html ? 137 : 139), suggested, filter);
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += html ? ".htm" : ".txt";
  Result<std::string> resolved = ResolveSaveFolder(ss(path), ws_.LanguageText);
  if (!resolved) return showError(qs(resolved.message()));
  const Status s = html ? SaveHTML(ws_, *resolved) : SaveText(ws_, *resolved);
  if (!s) return showError(qs(s.message()));
  statusPanel_->setText(text(txt::Saved) + ": " + qs(*resolved));
}

void MainWindow::showFolder(int kind) {
  const Status s = OpenWinFolders(ws_, static_cast<FolderKind>(kind));
  if (!s) showError(text(txt::FolderNotOpened) + "\n" + qs(s.message()));
}

void MainWindow::showError(const QString& message) { showError_(message); }

// --- Runs --------------------------------------------------------------------------------

bool MainWindow::engineBusy() const { return runThread_ != nullptr || ws_.EngineBusy.load(); }

void MainWindow::StartClicked() {
  switch (startPanel_) {
    case 0: StartTextMosaic(); break;
    case 1: StartASCIIArt(); break;
    case 2: StartWordArt(); break;
    case 5: StartWordText("StartBtn"); break;  // F5; the page has no Start button
    default: break;  // engines still to come
  }
}

void MainWindow::ShowProgressWindow(const QString& title, int maximum) {
  if (progress_) progress_->deleteLater();
  progress_ = new ProgressWindow(qs(popup_[txt::PopupProgressCaption]), title,
                                 qs(popup_[txt::PopupCancelEntry]), maximum, this);
  statusLabelSlot_ = progress_->statusLabel();
  // At the centre of the main window's screen.
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
  if (screen.isValid()) progress_->move(screen.center() - QPoint(225, 55));
  progress_->show();
}

GuiRunContext* MainWindow::beginRun(const QString& title) {
  ShowProgressWindow(title, 0);
  auto* ctx = new GuiRunContext(this);
  ctx->resetContinue();  // opening the progress window sets ContinueFlag
  ctx->setHook(runHook_);
  QPointer<ProgressWindow> window = progress_;
  connect(ctx, &GuiRunContext::maximumChanged, this, [window](int maximum) {
    if (window) window->gauge()->setRange(0, std::max(0, maximum));
  });
  connect(ctx, &GuiRunContext::positionChanged, this, [window](int position) {
    if (window) window->gauge()->setValue(std::clamp(position, 0, window->gauge()->maximum()));
  });
  connect(ctx, &GuiRunContext::statusChanged, this, &MainWindow::SetProgressStatus);
  connect(progress_, &ProgressWindow::cancelRequested, ctx, [ctx] { ctx->cancel(); });
  runContext_ = ctx;
  applyBusyState(true);
  return ctx;
}

void MainWindow::finishRun() {
  runThread_->wait();
  runThread_->deleteLater();
  runThread_ = nullptr;
  if (progress_) progress_->finish();
  if (runContext_ != nullptr) runContext_->deleteLater();
  runContext_ = nullptr;
  applyBusyState(false);
}

void MainWindow::applyBusyState(bool busy) {
  // The engine reads the workspace while it runs: nothing that changes it may act then.
  panelScroll_->setEnabled(!busy);
  panelBar_->setEnabled(!busy);
  menuBar()->setEnabled(!busy);
  tabs_->tabBar()->setEnabled(!busy);
  if (QWidget* mask = findChild<QWidget*>("MaskPanel")) mask->setEnabled(!busy);
  if (editor_) editor_->setEnabled(!busy);
  startBtn_->setEnabled(!busy && engineAvailable(startPanel_));
  startAction_->setEnabled(!busy);
}

void MainWindow::cancelRun() {
  if (runContext_ != nullptr) runContext_->cancel();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancelRun();  // the window stays; the engine's end closes it
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool MainWindow::StartTextMosaic() {
  if (engineBusy()) return false;
  ChangeViewerTab(MosViewerTab);
  // The row text goes to the pictures folder; a fresh home may not have one yet.
  (void)createFolderWithParents(ws_.folders.PicturesFolder);
  (void)createFolderWithParents(ws_.folders.TempFolder);
  GuiRunContext* ctx = beginRun(text(txt::MosaicProgressTitle));
  SetProgressStatus(text(256) + "...");

  MosaicOutputs outputs;
  outputs.rowTextFile = ws_.folders.PicturesFolder + "/Runewoven_text.txt";
  outputs.tempResultFile = ws_.folders.TempFolder + "/mosa32~.bmp";
  mosaicRun_ = std::make_unique<MosaicRun>();
  MosaicRun* run = mosaicRun_.get();
  runThread_ = QThread::create([this, ctx, run, outputs] {
    run->result.emplace(rw::StartTextMosaic(ws_, *ctx, *engineText_, outputs));
  });
  runThread_->setObjectName("EngineThread");
  connect(runThread_, &QThread::finished, this, &MainWindow::onMosaicFinished);
  runThread_->start();
  return true;
}

void MainWindow::onMosaicFinished() {
  finishRun();
  Result<TextMosaicResult> result = std::move(*mosaicRun_->result);
  mosaicRun_.reset();
  if (!result) {
    statusPanel_->setText(text(txt::Ready));
    showError(qs(result.message()));
    emit runFinished(false);
    return;
  }
  const bool completed = result->outcome.completed;
  viewers_[MosViewerTab]->setImage(toQImage(result->mosaic));
  result->mosaic.release();
  if (!result->sizeReadout.empty()) {
    if (auto* l = findChild<QLabel*>("Label2")) l->setText(qs(result->sizeReadout));
  }
  SetZoom();
  statusPanel_->setText(completed ? text(txt::Ready) : text(txt::RunCancelled));
  if (!result->warning.empty()) warn_(qs(result->warning));
  emit runFinished(completed);
}

bool MainWindow::StartASCIIArt() {
  if (engineBusy()) return false;
  ChangeViewerTab(ASCIIViewerTab);
  (void)createFolderWithParents(ws_.folders.PicturesFolder);
  (void)createFolderWithParents(ws_.folders.TempFolder);
  GuiRunContext* ctx = beginRun(text(199));

  AsciiOutputs outputs;
  outputs.tempResultFile = ws_.folders.TempFolder + "/asci32~.bmp";
  asciiRun_ = std::make_unique<AsciiRun>();
  asciiRun_->openText = ws_.panel.checked("NoteBox");
  asciiRun_->openHtml = ws_.panel.checked("HTMLBox");
  if (asciiRun_->openText) outputs.textResultFile = textResultPath(ws_);
  if (asciiRun_->openHtml) outputs.htmlResultFile = htmlResultPath(ws_);
  AsciiRun* run = asciiRun_.get();
  runThread_ = QThread::create([this, ctx, run, outputs] {
    run->result.emplace(rw::StartASCIIArt(ws_, *ctx, *engineText_, outputs));
  });
  runThread_->setObjectName("EngineThread");
  connect(runThread_, &QThread::finished, this, &MainWindow::onAsciiFinished);
  runThread_->start();
  return true;
}

void MainWindow::onAsciiFinished() {
  finishRun();
  Result<AsciiArtResult> result = std::move(*asciiRun_->result);
  const bool openText = asciiRun_->openText;
  const bool openHtml = asciiRun_->openHtml;
  asciiRun_.reset();
  if (!result) {
    statusPanel_->setText(text(txt::Ready));
    showError(qs(result.message()));
    emit runFinished(false);
    return;
  }
  viewers_[ASCIIViewerTab]->setImage(toQImage(result->picture));
  result->picture.release();
  if (auto* l = findChild<QLabel*>("Label2")) l->setText(qs(result->sizeReadout));
  SetZoom();
  // The result files open in the desktop's programs, text first.
  std::error_code ec;
  if (openText && std::filesystem::exists(textResultPath(ws_), ec)) openResultFile(textResultPath(ws_));
  if (openHtml && std::filesystem::exists(htmlResultPath(ws_), ec)) openResultFile(htmlResultPath(ws_));
  statusPanel_->setText(result->completed ? text(txt::Ready) : text(txt::RunCancelled));
  if (!result->warning.empty()) warn_(qs(result->warning));
  emit runFinished(result->completed);
}

void MainWindow::ShowAboutUs() {
  const std::string version = FormatVersionText(kProgramVersion);
  if (about_) about_->deleteLater();
  about_ = new AboutWindow(text(txt::AboutTitle), "Runeweave Pro " + qs(version),
                           text(txt::Attribution), this);
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
  if (screen.isValid()) about_->move(screen.center() - QPoint(kAboutWidth / 2, kAboutHeight / 2));
  about_->show();
}

}  // namespace rw
