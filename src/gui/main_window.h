// The main window: menus, the column of panel buttons, the floating parameter panel, the
// viewer pages, the status bar, and the Start commands that run an engine on a worker
// thread behind the progress window.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_file.h"
#include "app/readouts.h"
#include "app/settings_file.h"
#include "app/workspace.h"
#include "engines/engine.h"
#include "gui/progress_window.h"
#include "gui/skins.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QTranslator;
class QStackedWidget;
class QTabWidget;
class QThread;
class QTimer;
class QToolBar;
class QToolButton;

namespace rw {

class AboutWindow;
class CrazyCanvasView;
class CrazyPage;
class DrawCanvasView;
class DrawPage;
class MaskCanvasView;
class MaskPage;
class ExportCommands;
class NumberedMenu;
class PanelView;
class RasterViewer;
class TextEditorWindow;
class TextRenderer;
class TexturePreview;
class VideoPage;

// Viewer pages in their order on the tab bar.
enum ViewerPage { MosViewerTab, ASCIIViewerTab, WordViewerTab, TextViewerTab, CrazyViewerTab,
                  DrawViewerTab, VideoTab, MaskTab, kViewerPageCount };
// The pages whose viewer the zoom panel acts on.
inline bool zoomsViewer(int page) {
  return page <= TextViewerTab || page == CrazyViewerTab || page == DrawViewerTab;
}

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  Workspace& workspace() { return ws_; }
  PanelView& panelView() { return *view_; }

  // --- Panels and viewers -------------------------------------------------------------
  void ChangeTab(int panel);  // 0 mosaic .. 7 tools
  void ChangeViewerTab(int page);
  int currentViewerPage() const;
  QDockWidget* panelWindow() const { return panelDock_; }
  bool panelWindowOpen() const { return PanelWindowOpen_; }
  QWidget* panelHolder() const;  // where the panels not shown wait
  QWidget* panelPage(int panel) const;
  QToolButton* panelButton(int panel) const;
  QPushButton* startButton() const { return startBtn_; }
  RasterViewer* viewer(int page) const;
  RasterViewer* currentViewer() const { return currentViewer_; }
  QTabWidget* viewerTabs() const { return tabs_; }
  QWidget* zoomPanel() const { return zoomPanel_; }
  CrazyPage* crazyPage() const { return crazy_; }
  VideoPage* videoPage() const { return video_; }
  CrazyCanvasView* crazyView() const { return crazyView_; }
  DrawPage* drawPage() const { return draw_; }
  DrawCanvasView* drawView() const { return drawView_; }
  MaskPage* maskPage() const { return mask_; }
  MaskCanvasView* maskView() const { return maskView_; }
  TexturePreview* texturePreview() const { return texturePreview_; }

  // --- Runs ---------------------------------------------------------------------------
  void StartClicked();  // the engine of the page the Start button belongs to
  // The soak test of the active engine (the hidden "Self test" button).
  bool StartTester();
  QPushButton* testButton() const { return testBtn_; }
  const std::vector<std::string>& selfTestLog() const { return selfTestDump_; }
  // Starts an engine of the engine table: on the engine thread behind the progress window,
  // or on this thread for an engine made again at every change (text art). The result shows
  // in its viewer; files named in `outputs` that exist afterwards open in the desktop's
  // programs. False when it cannot start now.
  bool startEngine(Engine id, EngineOutputs outputs = {});
  // Text art after a change; `sender` "NotePadBtn" or "BrowserBtn" also writes that result
  // file and opens it.
  bool StartWordText(std::string_view sender = {});
  // Runs `work` on the engine thread behind a progress window titled `title`; `done` follows
  // on this thread. The one run lifecycle of the engines and the exports.
  bool runInBackground(const QString& title, std::function<void(GuiRunContext&)> work,
                       std::function<void()> done);
  bool engineBusy() const;
  void cancelRun();  // Cancel in the progress window, Escape in the main window
  ProgressWindow* progressWindow() const { return progress_; }
  // Runs on the engine's thread after every row; tests hold a run with it.
  void setRunHook(GuiRunContext::Hook hook) { runHook_ = std::move(hook); }

  // --- Read-outs ----------------------------------------------------------------------
  void SizeBarUserChange(std::string_view sender = {});
  void ShowSize();
  Led led() const { return led_; }
  void ShowDate();
  void SetZoom();
  enum class ZoomSource { Fit, Actual, Double, Bar };
  void Viewer32Zoom(ZoomSource source);
  QLabel* readoutLabel(const char* name) const;
  QLabel* statusBarPanel(const char* name) const;
  // The word art read-outs and the tone-map preview (WordArtVw).
  void WordArtTuning();
  QLabel* wordArtView() const { return wordArtVw_; }
  // The circle read-outs; switching CircBox on centres the spiral and shows its preview.
  void SetCircular(std::string_view sender);
  void DrawCirclePreview();
  const std::vector<std::string>& textArtFonts() const { return ws_.TextArtFonts; }

  // --- Sources ------------------------------------------------------------------------
  bool openPicture(const QString& path);
  // The open-picture dialog's filters: all readable formats, each of them, all files.
  QStringList pictureFilters() const;
  bool readText(const QString& path);
  void ShowText();
  void UpdateEditedText();
  void SaveEditedText();
  TextEditorWindow* textEditor() const;
  void SetProgressStatus(const QString& text);
  bool savePicture(const QString& path);  // the result the visible viewer shows
  const Bitmap32& visibleResult() const;
  void showError(const QString& message);
  void setStatusText(const QString& text);
  QString text(int number) const;
  void openResultFile(const std::string& path);
  // The recent-file submenus: opening an entry promotes it (once the window has been
  // shown); adding a path puts it in front and opens it.
  bool ReOpenPicture(int index);
  bool ReOpenTextFile(int index);
  bool AddRecentPicture(const QString& path);
  bool AddRecentText(const QString& path);
  const RecentList& recentPictures() const { return recentPictures_; }
  const RecentList& recentTexts() const { return recentTexts_; }
  QMenu* recentPictureMenu() const { return recentPictureMenu_; }
  QMenu* recentTextMenu() const { return recentTextMenu_; }

  // --- Projects -----------------------------------------------------------------------
  QMenu* projectMenu() const;
  const std::vector<std::string>& projectList() const { return projects_; }
  int currentProject() const;
  bool ReOpenProject(int index);
  bool SaveProjectFile();
  // Applies a shipped preset as a project; the checked project stays as it was.
  bool applyPreset(const std::string& name);

  // --- Settings -----------------------------------------------------------------------
  SettingsStore& settingsStore() { return settings_; }
  // RollUpStates from the group boxes (only while the interface is ready).
  void WindowsChange();
  // The closing write of the settings file ("Exit" and closing the window).
  void SaveRegistryData();

  // --- Language, skin, about ----------------------------------------------------------
  void LoadLanguageFile();
  // Qt's own texts (file dialogs, standard buttons) in the language of `locale` ("de"),
  // from Qt's translations where the system has them; English otherwise.
  void useQtTranslations(const QString& locale);
  void ReloadLanguage(int index);
  QMenu* languageMenu() const { return languageMenu_; }
  const std::string& languageName() const { return LanguageName_; }
  const PopupTexts& popupTexts() const { return popup_; }
  void selectSkin(int index);
  int skinNumber() const { return SkinNumber_; }
  bool playerGlyphsWhite() const { return playerGlyphsWhite_; }
  void ShowAboutUs();
  AboutWindow* aboutWindow() const;
  QAction* action(const char* objectName) const;

  // Dialog seams, so tests answer questions without a person.
  void setConfirmHandler(std::function<bool(const QString&)> h) { confirm_ = std::move(h); }
  void setErrorHandler(std::function<void(const QString&)> h) { showError_ = std::move(h); }
  void setColourPicker(std::function<std::optional<QColor>(const QColor&)> p) {
    pickColour_ = std::move(p);
  }
  // Information boxes (word art's refusal, text art's size guard).
  void setNoticeHandler(std::function<void(const QString&)> h) { notice_ = std::move(h); }
  // The project name asked by "Save project"; nothing means cancelled.
  void setProjectNameAsker(std::function<std::optional<QString>()> a) { askProjectName_ = std::move(a); }
  // Opening a result file with the desktop's program.
  void setDesktopOpener(std::function<void(const std::string&)> o) { openFile_ = std::move(o); }
  // Warning boxes (a side file of a finished run that could not be written).
  void setWarningHandler(std::function<void(const QString&)> h) { warn_ = std::move(h); }
  // The vector exports and printing (export_commands.cpp).
  ExportCommands* exports() const { return exports_; }
  bool confirm(const QString& question) { return confirm_(question); }
  void notice(const QString& message) { notice_(message); }
  void ColorMouseDown(const char* shape);

 signals:
  void runFinished(bool completed);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Start-up pieces.
  void buildMenus();
  void buildPanelColumn();
  void buildPanelWindow();
  void buildViewers();
  void buildStatusBar();
  void buildPanelExtras();
  void buildLanguageMenu();
  void applyCaptions();
  void openStartupSources();
  void FormActivate();
  void buildArtExtras();
  void fillTextureAndFontData();
  void BuildProjectMenu();
  void AddProjectToMenu(const std::string& file);
  Status loadProject(const std::string& file);
  void showAppliedProject();
  void BuildRecentMenus();
  void PromoteRecentPicture(int index);
  void PromoteRecentText(int index);
  bool openTextAsCurrent(const QString& path);
  void ApplyRollUpStates();
  void onTextArtChanged(std::string_view name);
  void CircularBarMouseUp();

  void onPanelChanged(std::string_view name);
  void SelectPage();
  void MatchBoxChange();
  void hideMaskTab();
  void SetWorkspaceColor();
  void SetFont();
  void updateFontLabel(int labelPoints);
  void refreshTextCount();
  void refreshSourceInfo();
  void showThumbnail();  // the source picture with the colour correction of the sliders
  void showTexturePreview();
  void applyTexture();  // "Apply" of the texture group
  void applyBusyState(bool busy);
  bool startAvailable() const;
  bool showEngineRun(const EngineDef& def, Result<EngineRun> run, const EngineOutputs& outputs);
  void ShowProgressWindow(const QString& title, int maximum);
  void newPicture();
  void newText();
  void saveResult();
  void saveTextResult(bool html);
  void showFolder(int kind);

  Workspace ws_;
  std::unique_ptr<TextRenderer> guiText_;     // measurements on this thread
  std::unique_ptr<TextRenderer> engineText_;  // used only by the engine's thread
  PanelView* view_ = nullptr;
  PopupTexts popup_;

  // Run state of the window.
  bool PanelWindowOpen_ = false;
  bool Activated_ = false;
  std::string LanguageName_ = "English";
  QTranslator* qtTranslator_ = nullptr;
  std::vector<std::string> languageNames_;
  int SkinNumber_ = kDefaultSkin;
  float FitScale_ = 0.0f;
  Led led_ = Led::None;
  bool inSizeBarChange_ = false;
  int startPanel_ = 0;  // the panel whose engine the Start button runs

  // Widgets.
  QToolBar* panelBar_ = nullptr;
  std::vector<QToolButton*> panelButtons_;
  QDockWidget* panelDock_ = nullptr;
  QScrollArea* panelScroll_ = nullptr;
  QStackedWidget* normalTab_ = nullptr;
  QPushButton* startBtn_ = nullptr;
  QPushButton* testBtn_ = nullptr;  // TestBtn: shown only for RUNEWEAVE_SELFTEST=1
  std::vector<std::string> selfTestDump_;  // Dump: the self-test's log, never emptied
  QTabWidget* tabs_ = nullptr;
  std::vector<RasterViewer*> viewers_;
  CrazyCanvasView* crazyView_ = nullptr;
  CrazyPage* crazy_ = nullptr;
  DrawCanvasView* drawView_ = nullptr;
  DrawPage* draw_ = nullptr;
  MaskCanvasView* maskView_ = nullptr;
  MaskPage* mask_ = nullptr;
  VideoPage* video_ = nullptr;
  RasterViewer* currentViewer_ = nullptr;
  QWidget* zoomPanel_ = nullptr;
  QSlider* zoomBar_ = nullptr;
  QLabel* zoomLbl_ = nullptr;
  QLabel* datePanel_ = nullptr;
  QLabel* ramPanel_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  QLabel* sizePanel_ = nullptr;
  QLabel* sourceThumb_ = nullptr;
  QLabel* sourceName_ = nullptr;
  QLabel* textName_ = nullptr;
  QTimer* dateTimer_ = nullptr;
  QMenu* languageMenu_ = nullptr;
  QMenu* skinMenu_ = nullptr;
  QMenu* recentPictureMenu_ = nullptr;
  QMenu* recentTextMenu_ = nullptr;
  NumberedMenu* pictureItems_ = nullptr;
  NumberedMenu* textItems_ = nullptr;
  NumberedMenu* projectItems_ = nullptr;
  QLabel* wordArtVw_ = nullptr;
  TexturePreview* texturePreview_ = nullptr;
  QActionGroup* languageGroup_ = nullptr;
  QAction* startAction_ = nullptr;
  std::vector<std::pair<QAction*, int>> captionedActions_;
  std::vector<std::pair<QMenu*, int>> captionedMenus_;
  std::vector<QAction*> laterActions_;
  std::vector<std::pair<QObject*, int>> extraCaptions_;  // widgets beside the Panel's own
  std::vector<QLabel*> leds_;                            // red, yellow, green
  bool playerGlyphsWhite_ = false;

  // Settings, recent files, projects and the text art's font families.
  SettingsStore settings_;
  RecentList recentPictures_{"SourceFile"};
  RecentList recentTexts_{"TextFile"};
  std::vector<std::string> projects_;
  bool textArtQueued_ = false;
  qsizetype saveFilterIndex_ = 0;  // of "Save picture"
  bool liveRunning_ = false;  // an engine that runs on this thread is running

  // Pop-ups; each slot remembers the last window of its kind.
  QPointer<ProgressWindow> progress_;
  QPointer<TextEditorWindow> editor_;
  QPointer<AboutWindow> about_;
  QPointer<QLabel> statusLabelSlot_;

  // The running engine.
  QThread* runThread_ = nullptr;
  GuiRunContext* runContext_ = nullptr;
  // The user cancelled the run before it reported its first row.
  bool cancelledBeforeFirstRow_ = false;
  GuiRunContext::Hook runHook_;
  std::function<void(const QImage&)> previewSink_;  // where the running engine's picture shows
  bool previewShown_ = false;

  std::function<bool(const QString&)> confirm_;
  std::function<void(const QString&)> showError_;
  std::function<std::optional<QColor>(const QColor&)> pickColour_;
  std::function<void(const QString&)> notice_;
  std::function<std::optional<QString>()> askProjectName_;
  std::function<void(const std::string&)> openFile_;
  std::function<void(const QString&)> warn_;

  ExportCommands* exports_ = nullptr;
};

}  // namespace rw
