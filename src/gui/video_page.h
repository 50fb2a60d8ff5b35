// The Video page: the input and output players on the Video viewer tab, the media read-outs,
// "Frame as source", the codec list, the effects list with Reload, and the Reelweaver menu
// (open a source movie, load an effects file, save the rendered movie).
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace rw {

class MainWindow;
class MoviePlayer;

class VideoPage : public QObject {
  Q_OBJECT
 public:
  explicit VideoPage(MainWindow& window);

  // OpenMovieSource with a chosen file; false when it could not be opened.
  bool openSourceMovie(const QString& path);
  bool loadFxFile(const QString& path);  // LoadFXfile
  bool reloadFxFile();                   // the Reload button
  bool saveMovie(const QString& path);   // SaveReelwovenMovie
  void frameAsSource();                  // CopyFrameToSource
  // OpenMovieReelwoven: the rendered movie in the output player.
  bool openRenderedMovie();

  MoviePlayer* inputPlayer() const { return input_; }
  MoviePlayer* outputPlayer() const { return output_; }
  QTreeWidget* fxList() const { return fxList_; }
  void refreshTexts();

  enum class FileQuestion { OpenMovie, OpenFx, SaveMovie };
  // Answers the file dialogs; an empty answer is Cancel. Tests answer without a person.
  void setFileAsker(std::function<QString(FileQuestion)> asker) { ask_ = std::move(asker); }
  QString askFile(FileQuestion question);

 private:
  void buildPlayers();
  void buildPanelExtras();
  void showMediaReadouts();
  void fillFxList();

  MainWindow& window_;
  MoviePlayer* input_ = nullptr;
  MoviePlayer* output_ = nullptr;
  QLabel* readouts_[4] = {};
  QPushButton* frame2Src_ = nullptr;
  QPushButton* reload_ = nullptr;
  QTreeWidget* fxList_ = nullptr;
  std::function<QString(FileQuestion)> ask_;
};

}  // namespace rw
