/*
 * Lets the user choose how a picture goes on paper, previews the choice and prints it. The dialog
 * must be given a picture through initiate before OK can print; after that each widget change runs
 * a handler that ends in refreshPreview, which reads a fresh PrintChoice from the widgets and
 * hands it to the outline view. The preview and the real print both go through layoutPrint, so
 * they follow the same placement rules. OK takes one last choice, has the printer set up and calls
 * printPicture, then reports by signal.
 */
#include "gui/print_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/language_texts.h"
#include "gui/qt_util.h"

namespace rw {
namespace {

// The preview never needs more than twice its own size, also on a dense screen.
constexpr int kThumbnailSide = 2 * kPreviewSide;
// The outline image sits this far into the left panel; the preview's place is given in the
// panel's coordinates, inside the outline's frame.
constexpr int kOutlineInset = 5;
// The inset is counted on both sides, so the outline has an equal margin all round.
constexpr int kLeftPanelSide = kPageOutlineSide + 2 * kOutlineInset;

// Trimmed so that blanks around a text do not widen buttons or titles.
QString caption(const LanguageTexts& texts, int number) { return qs(texts[number]).trimmed(); }

}  // namespace

// Lays the picture out for the printer's current page, renders the whole page image once and cuts
// each sheet from it. Any step that fails ends the call with its own status, so sheets already
// sent may precede an error.
Status printPicture(QPrinter& printer, const Bitmap32& picture, const PrintChoice& choice) {
  // Measured in device pixels at the printer's own resolution, the unit the painter draws in. It
  // has to be read after the printer is set up, since paper, margins and orientation change it.
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  PrintRequest request;
  request.pictureWidth = picture.width();
  request.pictureHeight = picture.height();
  request.printableWidth = area.width();
  request.printableHeight = area.height();
  request.zoom = choice.zoom;
  request.centre = choice.centre;
  request.pagesPerSide = choice.pagesPerSide;
  const Result<PrintLayout> layout = layoutPrint(request);
  if (!layout) return layout.status();
  const Result<Bitmap32> page = printPageImage(picture, *layout);
  if (!page) return page.status();

  QPainter painter;
  // Begun only after layout and rendering have succeeded, so a failure there starts no print job.
  if (!painter.begin(&printer)) return Status::error("The printer could not be started.");
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  bool first = true;
  for (const PrintSheet& sheet : layout->sheets) {
    // begin() has already opened the first page; asking for a new one before the first sheet would
    // put out a blank page.
    if (!first && !printer.newPage()) {
      painter.end();
      return Status::error("The printer did not take another page.");
    }
    first = false;
    // The painter's origin is the top-left corner of the printable area.
    const QImage tile = toQImage(printSheetImage(*page, *layout, sheet));
    // The target rectangle decides the printed size, whatever the tile's own pixel count; the
    // smooth transform set above applies when the two differ.
    painter.drawImage(QRect(0, 0, sheet.printedWidth, sheet.printedHeight), tile);
  }
  // Closing the job can fail too, so success is reported only after this check.
  if (!painter.end()) return Status::error("The print job could not be finished.");
  return Status::ok();
}

// --- The page outline ------------------------------------------------------------------------

PageOutlineView::PageOutlineView(QWidget* parent) : QWidget(parent) {
  setObjectName("PageOutline");
  // Fixed, because the painting below uses coordinates measured from the panel's corner and does
  // not adapt to another size.
  setFixedSize(kLeftPanelSide, kLeftPanelSide);
}

// Shrinks a large picture once here rather than at every repaint, keeping its proportions. A
// picture that fits on both sides is kept as it is, never enlarged.
void PageOutlineView::setPicture(const QImage& picture) {
  pictureSize_ = picture.size();
  thumbnail_ = picture.width() > kThumbnailSide || picture.height() > kThumbnailSide
                   ? picture.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation)
                   : picture;
  update();
}

void PageOutlineView::setChoice(const PrintChoice& choice) {
  choice_ = choice;
  // Only schedules a repaint, so several choices set in a row from one handler end in a single
  // paint.
  update();
}

void PageOutlineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Window));

  const PageOutline outline =
      pageOutline(choice_.landscape, kPageOutlineSide, kPageOutlineSide, choice_.pagesPerSide);
  p.save();
  p.translate(kOutlineInset, kOutlineInset);
  p.setPen(QPen(pal.color(QPalette::WindowText), 1));
  p.setBrush(Qt::NoBrush);
  const OutlineLine& f = outline.frame;
  // A QRect built from two points includes both, and a 1-pixel outline is drawn one further right
  // and down. For x1 = 0 and x2 = 100 the width is 100 and the right line falls on x = 100, hence
  // the - 1.
  p.drawRect(QRect(QPoint(f.x1, f.y1), QPoint(f.x2 - 1, f.y2 - 1)));
  p.setPen(QPen(pal.color(QPalette::Highlight), 1));
  for (const OutlineLine& t : outline.ticks) p.drawLine(t.x1, t.y1, t.x2, t.y2);
  p.restore();

  const IntRect place = previewPlacement(choice_.landscape);
  const QRect sheet(place.left, place.top, place.width, place.height);
  // Painted even without a picture, so the page shows blank until setPicture has been called.
  p.fillRect(sheet, Qt::white);
  if (!thumbnail_.isNull()) {
    // The picture sits on the preview as it will on the printed page.
    PrintRequest request;
    // The thumbnail's size stands in for the picture's and the preview sheet for the printable
    // area. pagesPerSide is not passed on: a poster is shown whole, and its seams are drawn over
    // it further down.
    request.pictureWidth = thumbnail_.width();
    request.pictureHeight = thumbnail_.height();
    request.printableWidth = place.width;
    request.printableHeight = place.height;
    request.zoom = choice_.zoom;
    request.centre = choice_.centre;
    // If no layout can be made, the sheet simply stays white.
    if (const Result<PrintLayout> layout = layoutPrint(request)) {
      const double s = layout->fitScale;
      // fitScale turns layout units into preview pixels: an offset of 10 at a scale of 0.5 lands 5
      // pixels inside the sheet's edge.
      const QRectF target(sheet.left() + layout->offsetX * s, sheet.top() + layout->offsetY * s,
                          layout->pictureWidth * s, layout->pictureHeight * s);
      p.save();
      // A picture reaching past the page is cut at the sheet's edge instead of spilling over the
      // panel.
      p.setClipRect(sheet);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(target, thumbnail_);
      p.restore();
    }
  }
  // Where the sheets of a poster meet.
  const int n = std::clamp(choice_.pagesPerSide, 1, kMaxPagesPerSide);
  if (n > 1) {
    QPen cut(QColor(0, 0, 0, 110), 1, Qt::DashLine);
    p.setPen(cut);
    // Each seam is rounded from the full width, so errors do not add up: a width of 100 with n = 3
    // gives 33 and 67.
    for (int a = 1; a < n; ++a) {
      const int x =
          sheet.left() + static_cast<int>(std::lround(static_cast<double>(a) * sheet.width() / n));
      const int y =
          sheet.top() + static_cast<int>(std::lround(static_cast<double>(a) * sheet.height() / n));
      p.drawLine(x, sheet.top(), x, sheet.bottom());
      p.drawLine(sheet.left(), y, sheet.right(), y);
    }
  }
}

// --- The sheet counter -------------------------------------------------------------------

SheetSpinBox::SheetSpinBox(QWidget* parent) : QSpinBox(parent) {
  // The stored value is the number of pages along one side; only the text shows the total of
  // sheets.
  setRange(1, kMaxPagesPerSide);
  setAlignment(Qt::AlignRight);
  // Typing a count that is no square would have no meaning; the arrows step through them.
  lineEdit()->setReadOnly(true);
}

// A value of 3 is shown as "9".
QString SheetSpinBox::textFromValue(int value) const { return QString::number(value * value); }

// The inverse of textFromValue: "9" gives 3. Text that is no number counts as 0 and is raised to
// 1; a total that is no square goes to the nearest root, so "8" gives 3.
int SheetSpinBox::valueFromText(const QString& text) const {
  const int sheets = text.toInt();
  return std::clamp(static_cast<int>(std::lround(std::sqrt(std::max(1, sheets)))), 1,
                    kMaxPagesPerSide);
}

// Replaces the stock check, which would compare the shown total with the range of the side count.
// "4" has the exact root 2 and is acceptable if 2 is in range, "5" is intermediate, and letters
// are invalid.
QValidator::State SheetSpinBox::validate(QString& input, int&) const {
  bool ok = false;
  const int sheets = input.toInt(&ok);
  if (!ok) return input.isEmpty() ? QValidator::Intermediate : QValidator::Invalid;
  const int root = static_cast<int>(std::lround(std::sqrt(std::max(0, sheets))));
  return root >= 1 && root <= kMaxPagesPerSide && root * root == sheets ? QValidator::Acceptable
                                                                        : QValidator::Intermediate;
}

// --- The window --------------------------------------------------------------------------

PrintOptionsDialog::PrintOptionsDialog(const LanguageTexts& texts, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName("TForm3");
  setModal(false);
  // MakeChoice calls this with the prepared printer; false means the user backed out and nothing
  // is printed.
  setupPrinter_ = [](QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  };

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 12, 0);
  layout->setSpacing(12);
  outline_ = new PageOutlineView(this);
  layout->addWidget(outline_, 0, Qt::AlignTop);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 8, 0, 10);
  right->setSpacing(8);
  layout->addLayout(right, 1);

  orientationGroup_ = new QGroupBox(this);
  orientationGroup_->setObjectName("GroupBox1");
  auto* orientation = new QHBoxLayout(orientationGroup_);
  orientation->setContentsMargins(8, 4, 8, 6);
  landscape_ = new QRadioButton(orientationGroup_);
  landscape_->setObjectName("Orient1");
  portrait_ = new QRadioButton(orientationGroup_);
  portrait_->setObjectName("Orient2");
  // Set before the signals are connected below, so the starting state runs no handler; the same
  // goes for the fill box.
  landscape_->setChecked(true);
  orientation->addWidget(landscape_);
  orientation->addWidget(portrait_);
  orientation->addStretch(1);
  right->addWidget(orientationGroup_);

  sizeGroup_ = new QGroupBox(this);
  sizeGroup_->setObjectName("GroupBox2");
  auto* size = new QVBoxLayout(sizeGroup_);
  size->setContentsMargins(8, 4, 8, 6);
  size->setSpacing(4);
  centre_ = new QCheckBox(sizeGroup_);
  centre_->setObjectName("CenterBox");
  fill_ = new QCheckBox(sizeGroup_);
  fill_->setObjectName("FillBox");
  fill_->setChecked(true);
  size->addWidget(centre_);
  size->addWidget(fill_);
  auto* scaleRow = new QHBoxLayout;
  scaleCaption_ = new QLabel(sizeGroup_);
  scaleCaption_->setObjectName("Label2");
  scale_ = new QSlider(Qt::Horizontal, sizeGroup_);
  scale_->setObjectName("ScaleBar");
  scaleReadout_ = new QLabel(sizeGroup_);
  scaleReadout_->setObjectName("Label3");
  // Reserves room for "100%", so the slider does not change length as shorter read-outs come and
  // go.
  scaleReadout_->setMinimumWidth(scaleReadout_->fontMetrics().horizontalAdvance("100%") + 4);
  scaleReadout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  scaleRow->addWidget(scaleCaption_);
  scaleRow->addWidget(scale_, 1);
  scaleRow->addWidget(scaleReadout_);
  size->addLayout(scaleRow);
  right->addWidget(sizeGroup_);

  auto* pagesRow = new QHBoxLayout;
  pagesRow->setContentsMargins(2, 0, 0, 0);
  pagesCaption_ = new QLabel(this);
  pagesCaption_->setObjectName("Label4");
  pages_ = new SheetSpinBox(this);
  pages_->setObjectName("DivsUD");
  pages_->setMinimumWidth(64);
  pagesRow->addWidget(pagesCaption_);
  pagesRow->addStretch(1);
  pagesRow->addWidget(pages_);
  right->addLayout(pagesRow);
  right->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName("CancelBtn");
  for (QPushButton* b : {ok_, cancel_}) {
    b->setMinimumWidth(80);
    buttons->addWidget(b);
  }
  right->addLayout(buttons);

  // One connection is enough: the two radio buttons exclude each other, so choosing portrait also
  // toggles landscape.
  connect(landscape_, &QRadioButton::toggled, this, [this] { ChangeOrientation(); });
  connect(centre_, &QCheckBox::toggled, this, [this] { CenterImage(); });
  connect(fill_, &QCheckBox::toggled, this, [this] { SetPageFill(); });
  connect(scale_, &QSlider::valueChanged, this, [this] {
    // A picture smaller than the page is no longer a page fill.
    if (scale_->value() < scale_->maximum() && fill_->isChecked()) {
      // Blocked so that clearing the box does not run SetPageFill as well; ScaleChange below does
      // the refresh. Moving the slider back to its maximum does not tick the box again.
      fill_->blockSignals(true);
      fill_->setChecked(false);
      fill_->blockSignals(false);
    }
    ScaleChange();
  });
  connect(pages_, &QSpinBox::valueChanged, this, [this] { SetNrOfPages(); });
  connect(ok_, &QPushButton::clicked, this, [this] { MakeChoice(true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { MakeChoice(false); });

  // Has to come before the size is fixed, because sizeHint depends on the captions.
  applyTexts(texts);
  // The window is as high as its left panel is wide.
  setFixedSize(kLeftPanelSide + 12 + std::max(230, sizeHint().width() - kLeftPanelSide - 12),
               kLeftPanelSide);
}

// Sets texts only and leaves every choice alone, so it can be called again to change the language.
// The scale read-out is not set here; ScaleChange fills it.
void PrintOptionsDialog::applyTexts(const LanguageTexts& texts) {
  setWindowTitle(caption(texts, 163));
  landscape_->setText(caption(texts, 164));
  portrait_->setText(caption(texts, 165));
  centre_->setText(caption(texts, 166));
  fill_->setText(caption(texts, 167));
  cancel_->setText(caption(texts, 168));
  scaleCaption_->setText(caption(texts, 169));
  sizeGroup_->setTitle(caption(texts, 170));
  orientationGroup_->setTitle(caption(texts, 171));
  pagesCaption_->setText(caption(texts, 176));
  ok_->setText(caption(texts, 271));
}

// Starts a round with a new picture: one page and the slider at its maximum. Orientation, centring
// and the fill box keep what the user last chose.
void PrintOptionsDialog::initiate(const QImage& picture) {
  picture_ = picture;
  outline_->setPicture(picture);
  preview_ = previewScale(picture.width());
  pages_->blockSignals(true);
  pages_->setValue(1);
  pages_->blockSignals(false);
  // Without this, the first call could clear the fill box: the slider starts at 0, and a range
  // with a higher minimum moves it to a value below the maximum, which its handler takes for a
  // user's scaling.
  scale_->blockSignals(true);
  scale_->setRange(preview_.minimum, preview_.maximum);
  scale_->setValue(preview_.maximum);
  scale_->blockSignals(false);
  // Brings the enabled states, the read-out and the preview up to date in one go, since the
  // signals above were held back.
  ChangeOrientation();
}

PrintChoice PrintOptionsDialog::choice() const {
  PrintChoice c;
  c.landscape = landscape_->isChecked();
  c.centre = centre_->isChecked();
  // The slider counts in hundredths, so 75 is passed as 0.75, together with the base that
  // previewScale worked out for this picture.
  c.zoom = userZoom(scale_->value() / 100.0, preview_.base, fill_->isChecked());
  c.pagesPerSide = pages_->value();
  return c;
}

void PrintOptionsDialog::ChangeOrientation() {
  SetPageFill();
  CenterImage();
}

// Scaling can be changed only while the picture is centred. Unticking the box greys the slider out
// but keeps its value, which choice() goes on reading.
void PrintOptionsDialog::CenterImage() {
  const bool centred = centre_->isChecked();
  scale_->setEnabled(centred);
  scaleCaption_->setEnabled(centred);
  scaleReadout_->setEnabled(centred);
  refreshPreview();
}

// Ticking the box moves the slider to its maximum; unticking leaves it where it is.
void PrintOptionsDialog::SetPageFill() {
  CenterImage();
  if (fill_->isChecked()) {
    scale_->blockSignals(true);
    scale_->setValue(scale_->maximum());
    scale_->blockSignals(false);
  }
  // Needed because the slider's signal was blocked, so the read-out would otherwise still show the
  // old value.
  ScaleChange();
}

void PrintOptionsDialog::ScaleChange() {
  scaleReadout_->setText(qs(scaleReadout(scale_->value() / 100.0, preview_.base)));
  refreshPreview();
}

void PrintOptionsDialog::SetNrOfPages() { refreshPreview(); }

// The only way a choice reaches the outline; every handler ends here.
void PrintOptionsDialog::refreshPreview() { outline_->setChoice(choice()); }

// Cancel, or OK without a picture, just hides the window and emits nothing.
void PrintOptionsDialog::MakeChoice(bool ok) {
  if (!ok || picture_.isNull()) {
    hide();
    return;
  }
  const PrintChoice c = choice();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromUtf8(kPrintJobTitle));
  // Set before the setup dialog runs, so it opens with this orientation. A change made there still
  // counts, as printPicture reads the page layout from the printer afterwards.
  printer.setPageOrientation(c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!setupPrinter_(printer, this)) return;  // the window stays for another try

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Status s = printPicture(printer, toBitmap(picture_), c);
  // Restored before the result is looked at, so both the failed and the successful way out get the
  // normal cursor back.
  QApplication::restoreOverrideCursor();
  if (!s) {
    // On failure the window stays open with its settings, and the message goes out by signal.
    emit printFailed(qs(s.message()));
    return;
  }
  hide();
  // Reports sheets, not pages per side: 3 per side gives 9.
  emit printed(c.pagesPerSide * c.pagesPerSide);
}

}  // namespace rw
