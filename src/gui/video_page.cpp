/*
 * Puts an input and an output player on the Video tab, adds the movie controls to the panel and
 * keeps both in step with the movie state in the workspace. A source opens in the workspace first
 * and then in the input player. A finished movie run with a rendered file, and every save that
 * gets started, end in openRenderedMovie, which loads RenderedFile into the output player. The
 * players must be built first, since the other methods use them without a null check.
 */
#include "gui/video_page.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "gui/gui_texts.h"
#include "gui/main_window.h"
#include "gui/movie_player.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "movie/codec_list.h"
#include "movie/fx_file.h"
#include "movie/movie_source.h"
#include "movie/reelweaver.h"
#include "movie/save_movie.h"

namespace rw {

namespace {

// Language texts of the page.
constexpr int kMovieNotOpened = 268, kRenderedNotOpened = 267, kFrameAsSource = 8;
// Same order as the texts in showMediaReadouts, which pairs them by index.
constexpr const char* kReadoutNames[4] = {"FrameRateLbl", "MovieLengthLbl", "FrameCountLbl",
                                          "FrameSizeLbl"};

}  // namespace

VideoPage::VideoPage(MainWindow& window) : QObject(&window), window_(window) {
  buildPlayers();
  buildPanelExtras();
  // The signal's argument is ignored: whether RenderedFile is empty decides if the output player
  // opens.
  connect(&window_, &MainWindow::runFinished, this, [this](bool) {
    const Workspace& ws = window_.workspace();
    if (ws.ActiveEngine != Engine::Movie) return;
    showMediaReadouts();
    if (!ws.movie.RenderedFile.empty()) openRenderedMovie();
  });
  // Last, because it writes to the button, the read-outs and both players made above.
  refreshTexts();
}

void VideoPage::buildPlayers() {
  QTabWidget* tabs = window_.viewerTabs();
  // Read before removeTab, because the caption goes with the tab.
  const QString caption = tabs->tabText(VideoTab);
  RasterViewer* outputView = window_.viewer(VideoTab);
  auto* inputView = new RasterViewer;
  inputView->setObjectName("ImgEnVideoInput");
  // removeTab does not delete the page, so outputView lives on and can move into the output
  // player.
  tabs->removeTab(VideoTab);
  // Side by side: the source and its mosaic compare best at the same height.
  auto* page = new QSplitter(Qt::Horizontal);
  page->setObjectName("VideoView");
  input_ = new MoviePlayer("", "ToolBar2", inputView, window_.workspace().LanguageText, page);
  output_ = new MoviePlayer("2", "ToolBar3", outputView, window_.workspace().LanguageText, page);
  // Each player refers to the other, so the link waits until both exist.
  input_->setPartner(output_);
  output_->setPartner(input_);
  outputView->setObjectName("ImgEnVideoOutput");
  page->addWidget(input_);
  page->addWidget(output_);
  page->setStretchFactor(0, 1);
  page->setStretchFactor(1, 1);
  page->setChildrenCollapsible(false);
  // Back at its old index, so VideoTab and the tabs after it keep their meaning.
  tabs->insertTab(VideoTab, page, caption);
}

void VideoPage::buildPanelExtras() {
  PanelView& view = window_.panelView();
  Workspace& ws = window_.workspace();
  for (int i = 0; i < 4; ++i) {
    readouts_[i] = new QLabel;
    readouts_[i]->setObjectName(kReadoutNames[i]);
    view.insertBefore("SpinRate", readouts_[i]);
  }
  frame2Src_ = new QPushButton;
  frame2Src_->setObjectName("Frame2SrcBtn");
  // Off until openSourceMovie succeeds; there is no frame to take before that.
  frame2Src_->setEnabled(false);
  connect(frame2Src_, &QPushButton::clicked, this, &VideoPage::frameAsSource);
  view.insertAfter("LastEdit", frame2Src_);

  fxList_ = new QTreeWidget;
  fxList_->setObjectName("FXList");
  fxList_->setRootIsDecorated(false);
  fxList_->setHeaderLabels({"#", "Frame", "Size", "Angle", "Rand"});
  fxList_->setMinimumHeight(120);
  reload_ = new QPushButton(window_.text(txt::Reload));
  reload_->setObjectName("ReloadBtn");
  reload_->setEnabled(false);
  connect(reload_, &QPushButton::clicked, this, &VideoPage::reloadFxFile);
  view.insertAfter("ApplyFXBox", reload_);
  // Inserted second after the same anchor, so the list ends up above the Reload button.
  view.insertAfter("ApplyFXBox", fxList_);

  // Comes first, because the loop below reads CodecNames from the workspace.
  BuildCodecList(ws);
  QStringList codecs;
  for (const std::string& name : ws.movie.CodecNames) codecs << qs(name);
  view.setListItems("CodecBox", codecs);
  view.sync("CodecBox");

  // Off until openRenderedMovie has run once.
  if (QAction* save = window_.action("Savereelwovenmovie1")) save->setEnabled(false);
}

QString VideoPage::askFile(FileQuestion question) {
  // An installed asker replaces all three dialogs.
  if (ask_) return ask_(question);
  const QString documents = qs(window_.workspace().folders.DocumentsFolder);
  switch (question) {
    case FileQuestion::OpenMovie:
      return QFileDialog::getOpenFileName(
          &window_, window_.text(txt::OpenFileTitle), documents,
          "All (*.avi *.wmv *.mov *.mp4 *.mkv *.webm);;Windows movie (*.avi);;"
          "Windows Media Video (*.wmv);;Quicktime movies (*.mov);;MPEG-4 (*.mp4);;"
          "Matroska (*.mkv);;WebM (*.webm);;All files (*)");
    case FileQuestion::OpenFx:
      return QFileDialog::getOpenFileName(
          &window_, window_.text(txt::OpenFileTitle), documents,
          window_.text(txt::TextFilter) + ";;" + window_.text(txt::AllFilesFilter));
    case FileQuestion::SaveMovie:
      return QFileDialog::getSaveFileName(
          &window_, window_.text(txt::SaveFileTitle), documents,
          window_.text(txt::MovieFilter) + ";;" + window_.text(txt::AllFilesFilter));
  }
  // Reached only by a value outside the enum; the empty path counts as Cancel.
  return {};
}

// An empty path or a busy engine leaves the current movie alone. Past that check the old movie is
// closed first, so a failed open does not bring it back.
bool VideoPage::openSourceMovie(const QString& path) {
  if (path.isEmpty() || window_.engineBusy()) return false;
  Workspace& ws = window_.workspace();
  input_->close();
  frame2Src_->setEnabled(false);
  Status s = OpenMovieSource(ws, ss(path));
  // The player is tried only once the workspace has accepted the file. A failure of either ends in
  // the same clean-up, so the two never disagree about the source.
  if (s) s = input_->open(ss(path));
  if (!s) {
    closeMovieSource(ws);
    input_->close();
    showMediaReadouts();
    window_.showError(window_.text(kMovieNotOpened) + "\n" + qs(s.message()));
    return false;
  }
  frame2Src_->setEnabled(true);
  // The movie's information is what the user looks for next.
  if (RollUpGroup* info = window_.panelView().group("GroupBox9")) info->setRolledUp(false);
  window_.panelView().sync("SpinRate");
  window_.panelView().sync("LastEdit");
  showMediaReadouts();
  return true;
}

// With no source file, a MovieWidth above 0 marks a rendered still picture; in every other case
// sourceReadouts supplies the texts, also when nothing is open.
void VideoPage::showMediaReadouts() {
  const Workspace& ws = window_.workspace();
  const MovieState& m = ws.movie;
  // After a rendering of the still picture the read-outs describe that movie.
  const MediaReadouts r =
      m.SourceFile.empty() && m.MovieWidth > 0
          ? stillReadouts(ws.LanguageText, ws.panel.value("SpinRate"), m.MovieFrameCount,
                          m.MovieWidth, m.MovieHeight)
          : sourceReadouts(ws);
  const std::string* texts[4] = {&r.frameRate, &r.length, &r.frameCount, &r.frameSize};
  for (int i = 0; i < 4; ++i) readouts_[i]->setText(qs(*texts[i]));
}

bool VideoPage::loadFxFile(const QString& path) {
  if (path.isEmpty()) return false;
  // Stored before the file is read, so the path stays the one to reload even if this load fails.
  window_.workspace().movie.FXFile = ss(path);
  return reloadFxFile();
}

// The table and the list are replaced even when an error is reported, so the list matches the
// stored table. Only a load without error enables Reload, and nothing here disables it again.
bool VideoPage::reloadFxFile() {
  MovieState& m = window_.workspace().movie;
  if (m.FXFile.empty()) return false;
  FxLoad load = LoadFXfile(m.FXFile);
  m.FX = std::move(load.table);
  fillFxList();
  if (load.error) {
    window_.showError(qs(*load.error));
    return false;
  }
  reload_->setEnabled(true);
  return true;
}

void VideoPage::fillFxList() {
  fxList_->clear();
  const FxTable& fx = window_.workspace().movie.FX;
  // Rows and columns count from 1: with an FXCount of 3, rows 1 to 3 are listed, each with its
  // fields 1 to 5.
  for (int n = 1; n <= fx.FXCount; ++n) {
    const FxRow& row = fx.rows[n];
    fxList_->addTopLevelItem(new QTreeWidgetItem(
        {QString::number(row[1]), QString::number(row[2]), QString::number(row[3]),
         QString::number(row[4]), QString::number(row[5])}));
  }
}

// The output player is closed before saving and opened again afterwards, also after a failed save.
// The result tells of the save alone, not of whether the player could show the movie.
bool VideoPage::saveMovie(const QString& path) {
  if (path.isEmpty() || window_.engineBusy()) return false;
  Workspace& ws = window_.workspace();
  output_->close();
  Result<std::string> saved = SaveReelwovenMovie(ws, ss(path));
  if (!saved) window_.showError(qs(saved.message()));
  openRenderedMovie();
  return saved.isOk();
}

// Works through a file: the input player's current frame is saved, and its path is then opened
// like any other picture.
void VideoPage::frameAsSource() {
  Result<std::string> path = saveFrameForSource(window_.workspace(), input_->currentFrame());
  if (!path) {
    window_.showError(qs(path.message()));
    return;
  }
  window_.openPicture(qs(*path));
}

bool VideoPage::openRenderedMovie() {
  Workspace& ws = window_.workspace();
  const Status s = output_->open(ws.movie.RenderedFile);
  if (s) {
    // Taken from the opened movie; after a failed open both keep their former values.
    ws.movie.OutputFrameCount = output_->frameCount();
    ws.movie.OutputFrameDuration = output_->frameDuration();
  } else {
    input_->stop();
    window_.showError(window_.text(kRenderedNotOpened) + "\n" + qs(s.message()));
  }
  // Both stay reachable even when the movie cannot be shown: the file is still there.
  output_->toolBar()->setEnabled(true);
  if (QAction* save = window_.action("Savereelwovenmovie1")) save->setEnabled(true);
  return s.isOk();
}

void VideoPage::refreshTexts() {
  frame2Src_->setText(window_.text(kFrameAsSource).trimmed());
  // The read-outs are built with LanguageText, so they are made anew along with the captions.
  showMediaReadouts();
  input_->refreshTexts();
  output_->refreshTexts();
}

}  // namespace rw
