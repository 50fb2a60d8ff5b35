// The density mask's page of the main window: the tool buttons of the mask panel, "Clear"
// and "Undo" (and Ctrl+Z), the view kept on the picture, and File > "Open mask" and
// "Save mask".
#pragma once

#include <QObject>
#include <QString>

#include <string_view>

namespace rw {

class MainWindow;
class MaskCanvasView;

class MaskPage : public QObject {
  Q_OBJECT
 public:
  MaskPage(MainWindow& window, MaskCanvasView& view);

  // InitiateSmartMask has run: the view shows the picture under a white mask.
  void pictureOpened();
  // A Panel control changed.
  void panelChanged(std::string_view name);
  void restart();
  void undo();

  // "Open mask": the file dialog starts at MaskFile.
  void chooseMask();
  bool openMask(const QString& path);
  // "Save mask": asks the name, then saves it in the masks folder.
  void askAndSaveMask();
  bool saveMask(const QString& name);

 protected:
  // The window sees every key first, wherever the focus is.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool mayChange() const;

  MainWindow& window_;
  MaskCanvasView& view_;
};

}  // namespace rw
