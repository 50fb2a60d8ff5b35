/*
 * Builds the main window's menus and gives the window its texts and colours. buildMenus creates
 * entries without captions and notes each with its number in LanguageText; LoadLanguageFile later
 * fills that table and applyCaptions writes the texts out, so a change of language needs no new
 * menus. buildMenus must therefore run before the first LoadLanguageFile, and also before
 * buildLanguageMenu and selectSkin, which use the submenus it creates. Language and skin entries
 * carry an index into the lists they were built from, and ReloadLanguage and selectSkin check it
 * before use.
 */
#include "gui/main_window.h"
#include "gui/draw_page.h"
#include "gui/mask_page.h"
#include "gui/video_page.h"
#include "gui/window_parts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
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
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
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
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/presets.h"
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

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  // The four helpers below differ in what they register: menu and submenu add to captionedMenus_,
  // item and later to captionedActions_. The object name set here is what action() and findChild
  // look for afterwards.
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
  // An entry that is visible but disabled and has no slot; laterActions_ lets applyCaptions give
  // it the "coming later" hint.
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
  // The lambda captures this and reads exports_ when the entry is chosen, so the pointer isn't
  // needed while the menus are being built. The mask_ and video_ entries work the same way.
  item(file, "Saveasmetafile1", 52, [this] { exports_->SaveAsMetaFile(); });
  item(file, "SaveasPDF1", 101, [this] { exports_->SaveAsPDFFile(); });
  // Made by hand because its text comes from text(txt::SaveAsSvg) and not through
  // captionedActions_; LoadLanguageFile finds it by this object name and sets the text.
  QAction* svg = file->addAction(QString());
  svg->setObjectName("SaveasSVG1");
  connect(svg, &QAction::triggered, this, [this] { exports_->SaveAsSvg(); });
  item(file, "Savetext1", 139, [this] { saveTextResult(false); });
  item(file, "SaveHTML1", 137, [this] { saveTextResult(true); });
  item(file, "Print1", 133, [this] { exports_->PrintBitmap(); }, QKeySequence::Print);
  file->addSeparator();
  item(file, "Openmask1", 188, [this] { mask_->chooseMask(); });
  item(file, "Savemask1", 189, [this] { mask_->askAndSaveMask(); });
  file->addSeparator();
  QMenu* folders = submenu(file, "Folders1", txt::Folders);
  item(folders, "Showresultsfolder1", 172, [this] { showFolder(0); });
  item(folders, "Showpicturefolder1", 173, [this] { showFolder(1); });
  item(folders, "Showtextfolder1", 182, [this] { showFolder(2); });
  item(folders, "Showprojectsfolder1", 183, [this] { showFolder(3); });
  file->addSeparator();
  // The settings are saved before close() is called, while the window is still whole.
  item(file, "Exit1", txt::Exit, [this] {
    SaveRegistryData();
    close();
  }, QKeySequence::Quit);

  QMenu* projects = menu("Projects1", 134);
  QMenu* openProject = submenu(projects, "Openproject1", 131);
  projectItems_ = new NumberedMenu(openProject);
  connect(projectItems_, &NumberedMenu::chosen, this, &MainWindow::ReOpenProject);
  QMenu* presets = submenu(projects, "Presets1", txt::Presets);
  // Presets are listed under their own names, so they are not registered for captions and stay the
  // same in every language. The name is captured by value because the loop's reference is gone
  // when the entry is chosen.
  for (const std::string& name : presetNames(ws_.folders.ShippedDataFolder)) {
    QAction* a = presets->addAction(qs(name));
    a->setObjectName(qs("Preset_" + name));
    connect(a, &QAction::triggered, this, [this, name] { applyPreset(name); });
  }
  item(projects, "Saveproject1", 138, &MainWindow::SaveProjectFile);

  QMenu* reel = menu("Reelweaver1", 143);
  using Ask = VideoPage::FileQuestion;
  item(reel, "Opensourcemovie1", 132, [this] { video_->openSourceMovie(video_->askFile(Ask::OpenMovie)); });
  item(reel, "LoadFXfile1", 127, [this] { video_->loadFxFile(video_->askFile(Ask::OpenFx)); });
  item(reel, "Savereelwovenmovie1", 140, [this] { video_->saveMovie(video_->askFile(Ask::SaveMovie)); });

  QMenu* tools = menu("Tools1", 142);
  languageMenu_ = submenu(tools, "Language1", 177);
  skinMenu_ = submenu(tools, "Skin1", 180);
  // An action group is exclusive by default, so checking one skin unchecks the one before.
  auto* skinGroup = new QActionGroup(this);
  const auto allSkins = skins();
  for (int i = 0; i < static_cast<int>(allSkins.size()); ++i) {
    QAction* a = skinMenu_->addAction(QString::fromUtf8(allSkins[i].name));
    a->setCheckable(true);
    a->setActionGroup(skinGroup);
    // i is the position in skins(), which selectSkin looks up again; both rely on that list
    // keeping its order.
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
  // The action is in no menu, and a shortcut works only for an action that belongs to a widget, so
  // the window itself takes it.
  addAction(startAction_);
}

// Can be called again: clear() removes the old entries and the old group is deleted before a new
// one takes its place. Entry i of the menu and languageNames_[i] must stay the same language,
// since ReloadLanguage(i) uses both.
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

// --- Captions ----------------------------------------------------------------------------

void MainWindow::useQtTranslations(const QString& locale) {
  // The previous translator goes first, so a language without a Qt translation doesn't keep
  // showing the last one's texts.
  if (qtTranslator_ != nullptr) {
    QCoreApplication::removeTranslator(qtTranslator_);
    delete qtTranslator_;
    qtTranslator_ = nullptr;
  }
  QLocale::setDefault(locale.isEmpty() ? QLocale::system() : QLocale(locale));
  // Qt's own texts are English already, so "en" sets the default locale but loads nothing. "de"
  // would go on to load qtbase_de, and an empty locale leaves the system's.
  if (locale.isEmpty() || locale == "en") return;
  auto* translator = new QTranslator(this);
  // Without a matching file qtTranslator_ stays null and Qt shows its built-in texts.
  if (!translator->load("qtbase_" + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  qtTranslator_ = translator;
}

void MainWindow::LoadLanguageFile() {
  const LoadedLanguage lang =
      rw::LoadLanguageFile(languageFilePath(ws_.folders.LanguagesFolder, LanguageName_));
  // Texts and popups have to be in place before applyCaptions and the text() calls below read
  // them.
  ws_.LanguageText = lang.texts;
  popup_ = lang.popup;
  applyCaptions();

  QStringList items;
  // Four consecutive numbers starting at MatchItemsFirst are the list's items in order; the filter
  // list below takes five in the same way.
  for (int n = txt::MatchItemsFirst; n < txt::MatchItemsFirst + 4; ++n) items << text(n);
  view_->setListItems("MatchBox", items);
  QStringList filters;
  for (int n = txt::FilterItemsFirst; n < txt::FilterItemsFirst + 5; ++n) filters << text(n);
  view_->setListItems("FilterBox", filters);  // keeps the chosen filter
  if (QAction* svg = action("SaveasSVG1")) svg->setText(text(txt::SaveAsSvg));
  if (auto* reload = findChild<QPushButton*>("ReloadBtn")) reload->setText(text(txt::Reload));
  useQtTranslations(text(txt::Locale));
  ws_.panel.setValue("MatchBox", 0);
  hideMaskTab();
  // These two fields get the new language's sample texts, replacing whatever they held.
  ws_.panel.setText("ASCIIText", ws_.LanguageText[178]);
  ws_.panel.setText("WordEdit", ws_.LanguageText[28]);

  SizeBarUserChange();
  refreshTextCount();
  WordArtTuning();
  // The draw page may not exist yet when a language is loaded, hence the test.
  if (draw_ != nullptr) draw_->languageLoaded();
  statusPanel_->setText(text(txt::Ready));
}

// Writes the current LanguageText to the window's widgets and can be repeated at will, as it sets
// texts, hints and icons without adding anything. Widgets found by name are tested for null, so
// one that is absent is skipped.
void MainWindow::applyCaptions() {
  for (auto& [a, n] : captionedActions_) a->setText(trimmed(ws_.LanguageText[n]));
  for (auto& [m, n] : captionedMenus_) m->setTitle(trimmed(ws_.LanguageText[n]));
  for (QAction* a : laterActions_) {
    a->setToolTip(text(txt::ComingLater));
    a->setStatusTip(text(txt::ComingLater));
  }
  for (int i = 0; i < kPanelCount; ++i) {
    panelButtons_[i]->setText(trimmed(ws_.LanguageText[kPanelButtons[i].text]));
    // The glyph is painted in the palette's present text colour; selectSkin paints it again when
    // the colour changes.
    panelButtons_[i]->setIcon(panelIcon(kPanelButtons[i].glyph, palette().color(QPalette::ButtonText)));
  }
  for (int i = 0; i < kViewerPageCount; ++i) {
    tabs_->setTabText(i, trimmed(ws_.LanguageText[kViewerPages[i].text]));
    viewers_[i]->setPlaceholderText(
        text(txt::EmptyViewer));
    if (i == MosViewerTab) viewers_[i]->setToolTip(text(txt::ViewerHint));
  }
  view_->applyTexts(ws_.LanguageText);
  if (video_ != nullptr) video_->refreshTexts();
  // The list mixes kinds of widget: the cast that fits sets the text and the other yields null.
  // Labels keep the spaces around their text, buttons lose them.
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
  if (auto* b = findChild<QPushButton*>("TraceBtn")) b->setToolTip(text(txt::TraceOutlinesHint));
  for (QLabel* l : leds_) l->setToolTip(text(txt::LedHint));
  ramPanel_->setToolTip(text(txt::MemoryHint));
  sizePanel_->setToolTip(text(txt::SizeHint));
  if (auto* b = findChild<QPushButton*>("BitBtn3")) b->setToolTip(text(txt::FontHint));
  for (const char* shape : {"BackShape", "HTMLShape", "WorkShape", "ShadShape", "HSVBox"}) {
    if (QWidget* w = view_->widget(shape)) w->setToolTip(text(txt::ColourHint));
  }
  if (QAction* save = action("Save1")) save->setToolTip(text(txt::SavePictureHint));
  // The title is copied from the panel's button, so this has to follow the loop that captions the
  // buttons. An ActivePanel outside the range leaves the title alone.
  if (ws_.ActivePanel >= 0 && ws_.ActivePanel < kPanelCount) {
    panelDock_->setWindowTitle(panelButtons_[ws_.ActivePanel]->text());
  }
  SelectPage();
}

void MainWindow::ReloadLanguage(int index) {
  if (index < 0 || index >= static_cast<int>(languageNames_.size())) return;
  // Loading a language resets panel fields, so it is refused while the engine runs.
  if (engineBusy()) return;
  const auto actions = languageMenu_->actions();
  // Sets the check mark for calls that don't come from a click on the entry.
  if (index < actions.size()) actions[index]->setChecked(true);
  LanguageName_ = languageNames_[index];
  // InterfaceReady stays false while LoadLanguageFile sets panel values and texts, and is true
  // again only once all of them are in place.
  ws_.InterfaceReady = false;
  LoadLanguageFile();
  ws_.InterfaceReady = true;
}

// Applies a skin from skins() by position; an index outside the list changes nothing. The number
// is kept in both SkinNumber_ and the settings.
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
  // A skin marked Unchanged keeps the player glyphs of the one before: after a White skin they
  // stay white.
  if (skin.glyphs != PlayerGlyphs::Unchanged) playerGlyphsWhite_ = skin.glyphs == PlayerGlyphs::White;
  // Icons are pictures drawn in one colour, so a new palette alone would leave them in the old
  // ink; panel buttons and the start button are drawn anew.
  const QColor ink = paletteFor(skin).color(QPalette::ButtonText);
  for (int i = 0; i < static_cast<int>(panelButtons_.size()); ++i) {
    panelButtons_[i]->setIcon(panelIcon(kPanelButtons[i].glyph, ink));
  }
  startBtn_->setIcon(playIcon(ink));
  // Before Activated_ is set, the WorkShape colour in the panel is left untouched.
  if (Activated_) {
    ws_.panel.setValue("WorkShape", static_cast<int>(toWinColor(QColor(skin.buttonFace))));
  }
}

TextEditorWindow* MainWindow::textEditor() const { return editor_; }
AboutWindow* MainWindow::aboutWindow() const { return about_; }

// Finds an action by the object name given in buildMenus; the result is null for an unknown name,
// so callers test it.
QAction* MainWindow::action(const char* objectName) const {
  return findChild<QAction*>(objectName);
}

}  // namespace rw
