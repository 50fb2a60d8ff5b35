// The draw art's page of the main window: the canvas view's pen and its keys (Shift erases,
// Ctrl+Z undoes the last stroke), the layer boxes, the picture's transparency, the grid size
// and its read-out, "Clear", "Trace outlines" and the candidate characters' rules.
#pragma once

#include <QObject>

#include <string_view>

class QKeyEvent;
class QLabel;

namespace rw {

class DrawCanvasView;
class MainWindow;
class TextRenderer;

class DrawPage : public QObject {
  Q_OBJECT
 public:
  // Wires the page's buttons and the grid read-out that the window built into its panel.
  DrawPage(MainWindow& window, DrawCanvasView& view, TextRenderer& text);

  // UpdateDrawLayers for the new picture, fitted to the view.
  void pictureOpened();
  // A Panel control changed.
  void panelChanged(std::string_view name);
  // The language loader sets the pen from the grid size, as a change of the size does.
  void languageLoaded();
  // ClearDrawnLines.
  void clear();
  // The picture's outlines into the drawn lines.
  void traceOutlines();

 protected:
  // The window sees every key first, wherever the focus is.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool active() const;
  bool mayChange() const;
  void showGridSize();
  bool signEditKey(QObject* watched, QEvent* event);

  MainWindow& window_;
  DrawCanvasView& view_;
  TextRenderer& text_;
  QLabel* gridSize_ = nullptr;
};

}  // namespace rw
