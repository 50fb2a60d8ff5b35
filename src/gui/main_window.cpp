/*
 * Builds the main window, completes it at its first showing and takes it down again without
 * leaving an engine running. The constructor reads the settings, sets up the dialog handlers,
 * creates widgets and pages, and only then listens to the panel and loads sources and project.
 * What depends on the window being shown waits for the first show event. Closing and destruction
 * both cancel the run and wait for its thread before they touch the state it works on.
 */
#include "gui/main_window.h"
#include "gui/crazy_page.h"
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
#include "movie/movie_soak.h"
#include "movie/reelweaver.h"
#include "selftest/self_test.h"


namespace rw {

// --- Start-up ----------------------------------------------------------------------------

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      guiText_(std::make_unique<TextRenderer>()),
      engineText_(std::make_unique<TextRenderer>()) {
  setObjectName("TForm1");
  ws_.random.seedFromClock();
  // Kept instead of shown, like the two statuses further down: the error handler is not set yet,
  // and the constructor reports all three at its end.
  const Status installed = ws_.CheckInstallation();
  // The textures, masks and default project the user's folders lack; a read-only home only
  // means they are missing from the lists.
  (void)InstallShippedData(ws_);
  (void)installDefaultProject(ws_);
  const Status settingsRead = settings_.ReadSettings(SettingsStore::pathFor(ws_));
  LanguageName_ = settings_.settings().LanguageName;

  // The dialogs go through replaceable functions, so tests can answer them. Each of these lambdas
  // looks up its texts when it is called, so it follows a later change of language.
  confirm_ = [this](const QString& question) {
    // With the text editor open the question belongs to it; owned by the main window, the box
    // could end up behind the editor.
    QWidget* owner = editor_ ? static_cast<QWidget*>(editor_.data()) : this;
    // Questions put their lines together with CR LF; a message box wants LF alone.
    QString shown = question;
    shown.replace("\r\n", "\n");
    // Only Yes confirms; dismissing the box counts as No.
    return QMessageBox::question(owner, text(txt::QuestionTitle), shown,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  showError_ = [this](const QString& message) {
    QMessageBox::critical(this, text(txt::ErrorTitle), message);
  };
  pickColour_ = [this](const QColor& current) -> std::optional<QColor> {
    const QColor c = QColorDialog::getColor(current, this, text(txt::ChooseColour));
    // The dialog returns an invalid colour when cancelled, which becomes "nothing" so that callers
    // can tell it from a choice.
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
    // The flag, not the text, marks a cancel: an empty name confirmed with OK is passed on as an
    // empty string.
    if (!ok) return std::nullopt;
    return name;
  };
  openFile_ = [this](const std::string& path) {
    if (Status s = openWithDesktop(path); !s) showError(qs(s.message()));
  };
  warn_ = [this](const QString& message) {
    QMessageBox::warning(this, text(290), message);
  };
  exports_ = new ExportCommands(*this);

  setWindowTitle(QString::fromUtf8(kProgramName.data(), kProgramName.size()) + " ");
  setWindowIcon(makeAppIcon());
  // Replaces Qt's default options instead of adding to them, so docks are animated but cannot be
  // tabbed together.
  setDockOptions(QMainWindow::AnimatedDocks);

  view_ = new PanelView(ws_.panel, this);
  buildMenus();
  buildPanelColumn();
  buildViewers();
  buildPanelWindow();
  buildStatusBar();
  buildPanelExtras();
  buildArtExtras();
  // The pages take their views by reference, so the build calls above must have created
  // crazyView_, drawView_ and maskView_ by now.
  crazy_ = new CrazyPage(*this, *crazyView_);
  draw_ = new DrawPage(*this, *drawView_, *guiText_);
  mask_ = new MaskPage(*this, *maskView_);
  bindMovieEngine();
  bindMovieTester(&randomizeMovie, &describeMovie, &checkMovie);
  video_ = new VideoPage(*this);
  buildLanguageMenu();
  selectSkin(settings_.settings().SkinNumber);
  BuildProjectMenu();

  // Changes of the Panel arrive here, from the widgets or from the core. The core may
  // change a control from the engine's thread (the quick text switching itself off).
  ws_.panel.setListener([this](std::string_view name) {
    if (QThread::currentThread() != thread()) {
      // Widgets may be touched only on their own thread, so the change is queued to it. The name
      // is copied into a string because the view may point to memory that is gone when the call is
      // delivered.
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
  // Having no project file is not an error; it counts as ok and nothing is reported.
  const Status projectRead = ws_.ProjectFile.empty() ? Status::ok() : loadProject(ws_.ProjectFile);
  // The codec list belongs to the movie pages; the settings keep its choice meanwhile.
  ws_.panel.setValue("CodecBox", settings_.settings().CodecNumber);
  statusPanel_->setText(text(txt::Ready));
  // Set only after the start-up values are in place, since WindowsChange takes over the roll-up
  // states only while the interface is ready.
  ws_.InterfaceReady = true;
  WordArtTuning();

  dateTimer_ = new QTimer(this);
  dateTimer_->setObjectName("DateTimer");
  dateTimer_->setInterval(1000);
  connect(dateTimer_, &QTimer::timeout, this, &MainWindow::ShowDate);
  dateTimer_->start();
  // The first tick comes after a second, so the date is shown once by hand.
  ShowDate();

  for (const Status& s : {installed, settingsRead, projectRead}) {
    if (s) continue;
    const QString message = qs(s.message());
    // Deferred to the event loop: a modal box here would hold up the constructor. The text is
    // captured by copy because the statuses are gone by then.
    QTimer::singleShot(0, this, [this, message] { showError(message); });
  }
}

MainWindow::~MainWindow() {
  // The window can be destroyed without a close event, as when main() returns early, so the run is
  // stopped here as well. The thread uses the workspace and engineText_, which must outlive it.
  if (runThread_ != nullptr) {
    if (runContext_ != nullptr) runContext_->cancel();
    runThread_->wait();
  }
  ws_.panel.setListener({});
  // The widgets outlive this body (QWidget deletes them later); none may call back into a
  // window whose members are gone.
  delete crazy_;  // stops it watching the application's keys
  crazy_ = nullptr;
  delete draw_;
  draw_ = nullptr;
  delete mask_;
  mask_ = nullptr;
  delete view_;
  view_ = nullptr;
  // Covers the children at every depth that are still alive, and cuts only their connections to
  // this window.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

QString MainWindow::text(int number) const { return qs(ws_.LanguageText[number]); }

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window can be shown again later, for instance after being minimised; the flag keeps
  // FormActivate to the first time.
  if (!Activated_) FormActivate();
}

// A negative CodecBox value is recorded as codec 0.
void MainWindow::FormActivate() {
  // The default project always records the codec in use; the roll-up states start from
  // what the window shows.
  (void)SelectCodec(ws_, std::max(0, ws_.panel.value("CodecBox")));
  WindowsChange();
  ws_.panel.setValue("MatchBox", 0);
  // The workspace takes the skin's button face.
  const Skin& skin = skins()[SkinNumber_];
  // The panel holds the colour as a Windows colour number in an int, and it has to be stored
  // before SetWorkspaceColor is called.
  ws_.panel.setValue("WorkShape", static_cast<int>(toWinColor(QColor(skin.buttonFace))));
  SetWorkspaceColor();
  Activated_ = true;
}

// The engine is stopped first, so that nothing still writes when the settings are saved and the
// temporary folder is emptied. Waiting blocks this thread until the engine notices the cancel.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (runThread_ != nullptr) {
    if (runContext_ != nullptr) runContext_->cancel();
    runThread_->wait();
  }
  SaveRegistryData();
  if (editor_) {
    editor_->close();
    // The workspace keeps its own flag beside the window pointer, so both have to be brought in
    // line.
    ws_.TextEditorOpen = false;
  }
  if (progress_) progress_->finish();
  if (about_) about_->close();
  (void)ws_.clearTempFolder();  // failures leave the folder as it is
  QMainWindow::closeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancelRun();  // the window stays; the engine's end closes it
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::ShowAboutUs() {
  const std::string version = FormatVersionText(kProgramVersion);
  // An earlier about window is replaced, not raised, so the new one is made with the texts of the
  // current language. deleteLater leaves the old one alive until the event loop gets to it.
  if (about_) about_->deleteLater();
  about_ = new AboutWindow(text(txt::AboutTitle), "Runeweave Pro " + qs(version),
                           text(txt::Attribution), this);
  const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
  // Half the fixed size turns the screen's centre into the window's top left corner; without a
  // known screen the position is left to the window system.
  if (screen.isValid()) about_->move(screen.center() - QPoint(kAboutWidth / 2, kAboutHeight / 2));
  about_->show();
}

}  // namespace rw
