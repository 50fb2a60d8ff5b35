// One of the Video page's two players: a view of the current frame, the seven transport
// buttons, the position bar and the position and frame read-outs. Frames come from our own
// movie reader; a timer paces playback at the movie's frame rate.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "app/language_texts.h"
#include "platform/bitmap32.h"
#include "platform/result.h"

class QLabel;
class QSlider;
class QTimer;
class QToolBar;

namespace rw {

class RasterViewer;
class VideoReader;

class MoviePlayer : public QWidget {
  Q_OBJECT
 public:
  enum class State { Stopped, Paused, Running };

  // `suffix` ends the names of the buttons and read-outs: "" for the input player, "2" for
  // the output player. `view` becomes the player's picture.
  MoviePlayer(const char* suffix, const char* toolBar, RasterViewer* view,
              const LanguageTexts& texts, QWidget* parent = nullptr);
  ~MoviePlayer() override;

  // Opens a movie and shows its first frame, paused.
  Status open(const std::string& path);
  void close();
  bool connected() const { return reader_ != nullptr; }
  State state() const { return state_; }
  // The page's other player: while either of them runs, neither bar moves its player.
  void setPartner(const MoviePlayer* other) { partner_ = other; }

  void play();
  void pause();
  void stop();  // back to the start, paused
  // Moves by whole frames (negative: back), stopping playback; positions past the end are
  // asked for all the same, and the read-outs show where the player ends up.
  void step(int frames);
  void showFrame(int frame);  // VideoBar's change

  int frameCount() const;
  double frameDuration() const;
  std::int64_t position() const { return position_; }
  int frameNumber() const;
  const Bitmap32& currentFrame() const { return frame_; }
  QSlider* bar() const { return bar_; }
  QToolBar* toolBar() const { return toolBar_; }
  void refreshTexts();

 signals:
  void frameShown(int frame);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The whole frame in view, never enlarged: the player has no zoom of its own.
  void fitPicture();
  void seek(std::int64_t position);
  bool readNext();
  void showCurrent();
  void tick();

  const LanguageTexts& texts_;
  RasterViewer* view_;
  QToolBar* toolBar_;
  QSlider* bar_;
  QLabel* posLbl_;
  QLabel* frameNrLbl_;
  QTimer* timer_;
  std::unique_ptr<VideoReader> reader_;
  Bitmap32 frame_;
  std::int64_t position_ = 0;
  State state_ = State::Stopped;
  const MoviePlayer* partner_ = nullptr;
  bool settingBar_ = false;
};

}  // namespace rw
