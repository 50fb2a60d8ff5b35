/*
 * Plays a movie in a widget: a reader supplies frames, and the timer, the transport buttons or the
 * position bar ask for them. Steps, stops and bar moves go through seek(), while playback reads
 * one frame after another in tick(); both ways update position_ and end in showCurrent(), which
 * refreshes the picture, bar and read-outs. The transport methods return at once while reader_ is
 * null, so open() has to succeed first. settingBar_ marks bar changes made by the code, so they
 * are not taken for the user's.
 */
#include "gui/movie_player.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "movie/movie_readouts.h"
#include "platform/video_reader.h"

namespace rw {

MoviePlayer::MoviePlayer(const char* suffix, const char* toolBar, RasterViewer* view,
                         const LanguageTexts& texts, QWidget* parent)
    : QWidget(parent), texts_(texts), view_(view) {
  const QString end = QString::fromLatin1(suffix);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(toolBar);
  const struct {
    const char* name;
    const char* glyph;
    std::function<void()> act;
  } buttons[] = {
      {"PlayBtn", "\u25B6", [this] { play(); }},
      {"PauseBtn", "\u275A\u275A", [this] { pause(); }},
      {"StopBtn", "\u25A0", [this] { stop(); }},
      {"FrameLeftBtn", "\u25C0|", [this] { step(-1); }},
      {"FrameRightBtn", "|\u25B6", [this] { step(1); }},
      {"RewindBtn", "\u25C0\u25C0", [this] { step(-10); }},
      {"FastFwdBtn", "\u25B6\u25B6", [this] { step(10); }},
  };
  for (const auto& b : buttons) {
    QAction* a = toolBar_->addAction(QString::fromUtf8(b.glyph));
    a->setObjectName(QString::fromLatin1(b.name) + end);
    connect(a, &QAction::triggered, this, b.act);
  }
  bar_ = new QSlider(Qt::Horizontal, this);
  bar_->setObjectName("VideoBar" + end);
  // An empty range holds the bar at 0 until open() sets the range of a movie.
  bar_->setRange(0, 0);
  posLbl_ = new QLabel(this);
  posLbl_->setObjectName("PosLbl" + end);
  frameNrLbl_ = new QLabel(this);
  frameNrLbl_->setObjectName("FrameNrLbl" + end);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, &MoviePlayer::tick);
  // VideoBarControl: ignored while either player plays, where the bars follow the movies.
  connect(bar_, &QSlider::valueChanged, this, [this](int value) {
    const bool playing =
        state_ == State::Running || (partner_ != nullptr && partner_->state() == State::Running);
    // Without the settingBar_ test, showCurrent() moving the bar would come back as showFrame(),
    // which seeks again and leaves the player paused.
    if (!settingBar_ && !playing) showFrame(value);
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_, 1);
  view_->show();  // a view taken from a tab page comes hidden
  auto* controls = new QHBoxLayout;
  controls->addWidget(toolBar_);
  controls->addWidget(bar_, 1);
  layout->addLayout(controls);
  auto* readouts = new QHBoxLayout;
  readouts->addWidget(posLbl_);
  readouts->addStretch(1);
  readouts->addWidget(frameNrLbl_);
  layout->addLayout(readouts);
  toolBar_->setEnabled(false);
  refreshTexts();
}

MoviePlayer::~MoviePlayer() = default;

Status MoviePlayer::open(const std::string& path) {
  // Closing first means that a failed open leaves an empty, disabled player, not the previous
  // movie.
  close();
  Result<std::unique_ptr<VideoReader>> reader = VideoReader::open(path);
  if (!reader) return reader.status();
  reader_ = std::move(*reader);
  settingBar_ = true;
  bar_->setRange(0, frameCount());
  settingBar_ = false;
  toolBar_->setEnabled(true);
  // With the reader and range in place, stop() seeks to 0, which reads and shows the first
  // picture.
  stop();
  return Status::ok();
}

void MoviePlayer::close() {
  timer_->stop();
  reader_.reset();
  frame_ = Bitmap32();
  position_ = 0;
  state_ = State::Stopped;
  toolBar_->setEnabled(false);
  // Shrinking the range pulls a bar standing at 120 back to 0 and emits valueChanged, hence the
  // flag.
  settingBar_ = true;
  bar_->setRange(0, 0);
  settingBar_ = false;
  view_->setImage(QImage());
  refreshTexts();
}

int MoviePlayer::frameCount() const {
  return reader_ ? static_cast<int>(reader_->info().frameCount) : 0;
}

double MoviePlayer::frameDuration() const { return reader_ ? reader_->frameDuration() : 0.0; }

int MoviePlayer::frameNumber() const { return frameNumberAt(position_, frameDuration()); }

void MoviePlayer::play() {
  if (!reader_) return;
  state_ = State::Running;
  const double fps = reader_->info().frameRate;
  // The interval is in whole milliseconds: 25 fps gives 40, 29.97 fps gives 33. A movie that
  // reports no rate also gets 40.
  timer_->start(fps > 0 ? static_cast<int>(std::lround(1000.0 / fps)) : 40);
}

void MoviePlayer::pause() {
  if (!reader_) return;
  timer_->stop();
  state_ = State::Paused;
}

void MoviePlayer::stop() {
  if (!reader_) return;
  timer_->stop();
  seek(0);
  // Stopped is kept for a player without a movie. frameShown goes out inside seek(), so a directly
  // connected slot still sees the state from before this line.
  state_ = State::Paused;
}

void MoviePlayer::step(int frames) {
  if (!reader_) return;
  timer_->stop();
  // The whole move is rounded, not each frame: ten frames of 33.37 move by 334, where rounding
  // first would give 330.
  const std::int64_t move = static_cast<std::int64_t>(std::nearbyint(frames * frameDuration()));
  seek(position_ + move);
  state_ = State::Paused;
}

void MoviePlayer::showFrame(int frame) {
  if (!reader_) return;
  timer_->stop();
  seek(positionOfFrame(frame, frameDuration()));
  state_ = State::Paused;
}

// Callers have checked reader_. Negative targets, such as a step of -10 near the start, become 0.
void MoviePlayer::seek(std::int64_t position) {
  if (reader_->seek(std::max<std::int64_t>(position, 0)) && readNext()) {
    position_ = reader_->position();
  } else {
    // Past the end: the player stands on the position asked for, with the last picture.
    position_ = std::max<std::int64_t>(position, 0);
  }
  showCurrent();
}

// False means either the end of the stream or a read error; the callers treat both alike.
bool MoviePlayer::readNext() {
  Result<bool> got = reader_->readFrame(frame_);
  return got && *got;
}

void MoviePlayer::tick() {
  if (!reader_ || !readNext()) {
    stop();  // the end of the stream acts as the Stop button
    return;
  }
  position_ = reader_->position();
  showCurrent();
}

void MoviePlayer::showCurrent() {
  view_->setImage(toQImage(frame_));
  fitPicture();
  settingBar_ = true;
  bar_->setValue(frameNumber());
  settingBar_ = false;
  refreshTexts();
  emit frameShown(frameNumber());
}

void MoviePlayer::fitPicture() {
  // A fit scale of 0.4 is used as it is, while 2.5 is cut to 1.0.
  if (view_->hasImage()) view_->setScale(std::min(1.0f, view_->fitScale()));
}

// The delayed call has this player as its context, so Qt drops it if the player is destroyed
// first.
void MoviePlayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Once the layout has given the view its new size.
  QTimer::singleShot(0, this, &MoviePlayer::fitPicture);
}

void MoviePlayer::refreshTexts() {
  posLbl_->setText(qs(positionReadout(texts_, position_)));
  frameNrLbl_->setText(qs(frameReadout(texts_, reader_ ? frameNumber() : 0, frameCount())));
}

}  // namespace rw
