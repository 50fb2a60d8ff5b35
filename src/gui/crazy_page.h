// The crazy characters' page of the main window: the canvas view's painting, the keys that
// choose its tool, the transparency slider under the viewers, the limits' read-outs and
// square, and "Clear".
#pragma once

#include <QObject>

#include <string_view>

#include "engines/crazy_painting.h"

class QKeyEvent;

namespace rw {

class CrazyCanvasView;
class CrazyLimitSquare;
class MainWindow;
class TextRenderer;

class CrazyPage : public QObject {
  Q_OBJECT
 public:
  // Builds the page's own widgets into the window's panel and viewer area.
  CrazyPage(MainWindow& window, CrazyCanvasView& view);

  // UpdateCrazyImgEn: a fresh drawing over the new picture, fitted to the view.
  void pictureOpened();
  // A Panel control changed.
  void panelChanged(std::string_view name);
  // ClearCrazyText.
  void clear();
  CrazyLimitSquare* limitSquare() const { return square_; }

 protected:
  // The window sees every key first, wherever the focus is.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool active() const;
  bool isOwnKey(const QKeyEvent& key) const;
  void showLimits();

  MainWindow& window_;
  CrazyCanvasView& view_;
  CrazyLimitSquare* square_ = nullptr;
};

}  // namespace rw
