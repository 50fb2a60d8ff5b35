// The divisions window of the PDF export: how many pieces per side a poster is cut into
// (the DivBar slider of the Panel) with its read-out, and OK or Cancel.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace rw {

class LanguageTexts;
class Panel;

class DivisionsDialog : public QDialog {
  Q_OBJECT
 public:
  DivisionsDialog(Panel& panel, const LanguageTexts& texts, QWidget* owner);

  QSlider* slider() const { return slider_; }
  QLabel* readout() const { return readout_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

  // Takes the slider's place and the read-out from the Panel again.
  void refresh();

 signals:
  // OK (true) or Cancel (false); the window has closed by then. Closing it from the window
  // manager counts as Cancel.
  void chosen(bool ok);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void finish(bool ok);

  Panel& panel_;
  const LanguageTexts& texts_;
  QSlider* slider_;
  QLabel* readout_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool finishing_ = false;
};

}  // namespace rw
