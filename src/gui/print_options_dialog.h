// The print-options window: a preview of the picture on a page outline, the orientation,
// centring, page fill, the picture's size on the page and the number of sheets per side for
// posters. Its OK asks for a printer and prints the picture as sheets, column by column.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSpinBox>

#include <functional>

#include "output/print_layout.h"
#include "platform/bitmap32.h"
#include "platform/result.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSlider;

namespace rw {

class LanguageTexts;

// What the window lets the user choose.
struct PrintChoice {
  bool landscape = true;
  bool centre = false;
  double zoom = 1;  // the printed size relative to the full page size, 0 < zoom <= 1
  int pagesPerSide = 1;
};

// Prints `picture` on a printer that is ready to print (orientation, output, job title set):
// the page image laid out for the printer's printable area, cut into pagesPerSide squared
// sheets, one printed page each.
Status printPicture(QPrinter& printer, const Bitmap32& picture, const PrintChoice& choice);

// The page outline with the preview on it.
class PageOutlineView : public QWidget {
  Q_OBJECT
 public:
  explicit PageOutlineView(QWidget* parent = nullptr);
  void setPicture(const QImage& picture);
  void setChoice(const PrintChoice& choice);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage thumbnail_;  // the picture reduced once, so a repaint never scales a large result
  QSize pictureSize_;
  PrintChoice choice_;
};

// The sheet counter: steps through the pages per side and shows how many sheets that makes.
class SheetSpinBox : public QSpinBox {
  Q_OBJECT
 public:
  explicit SheetSpinBox(QWidget* parent = nullptr);

 protected:
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& input, int& pos) const override;
};

class PrintOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  PrintOptionsDialog(const LanguageTexts& texts, QWidget* owner);

  // Loads the picture and starts again from one page per side at full size.
  void initiate(const QImage& picture);
  // Captions after a change of language.
  void applyTexts(const LanguageTexts& texts);

  PrintChoice choice() const;
  const QImage& picture() const { return picture_; }

  // Sets the printer up for the job (the platform's print dialog); false means cancelled.
  using PrinterSetup = std::function<bool(QPrinter& printer, QWidget* owner)>;
  void setPrinterSetup(PrinterSetup setup) { setupPrinter_ = std::move(setup); }

  // OK: asks for a printer, prints and closes; a cancelled print dialog leaves the window
  // open. Cancel closes.
  void MakeChoice(bool ok);

  QRadioButton* landscapeButton() const { return landscape_; }
  QRadioButton* portraitButton() const { return portrait_; }
  QCheckBox* centreBox() const { return centre_; }
  QCheckBox* fillBox() const { return fill_; }
  QSlider* scaleBar() const { return scale_; }
  QLabel* scaleCaption() const { return scaleCaption_; }
  QLabel* scaleReadoutLabel() const { return scaleReadout_; }
  QSpinBox* pagesBox() const { return pages_; }
  PageOutlineView* outline() const { return outline_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 signals:
  void printFailed(const QString& message);
  void printed(int sheets);

 private:
  void ChangeOrientation();
  void CenterImage();
  void SetPageFill();
  void ScaleChange();
  void SetNrOfPages();
  void refreshPreview();

  QImage picture_;
  PreviewScale preview_;
  PrinterSetup setupPrinter_;

  PageOutlineView* outline_;
  QGroupBox* orientationGroup_;
  QGroupBox* sizeGroup_;
  QRadioButton* landscape_;
  QRadioButton* portrait_;
  QCheckBox* centre_;
  QCheckBox* fill_;
  QLabel* scaleCaption_;
  QSlider* scale_;
  QLabel* scaleReadout_;
  QLabel* pagesCaption_;
  SheetSpinBox* pages_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace rw
