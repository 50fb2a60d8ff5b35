#include "gui/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "gui/caption_buttons.h"

namespace rw {

ProgressWindow::ProgressWindow(const QString& caption, const QString& title,
                               const QString& cancelText, int maximum, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
  setObjectName("ProgressWindow");
  setWindowTitle(caption);
  setModal(false);
  setFixedSize(450, 110);
  removeCaptionButtons(*this, false);

  title_ = new QLabel(title, this);
  title_->setObjectName("ProgressTitle");
  title_->setGeometry(14, 16, 340, 20);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);

  gauge_ = new QProgressBar(this);
  gauge_->setObjectName("ProgressGauge");
  gauge_->setGeometry(10, 48, 430, 16);
  gauge_->setRange(0, maximum);
  gauge_->setValue(0);
  gauge_->setTextVisible(false);

  status_ = new QLabel(this);
  status_->setObjectName("ProgressStatus");
  status_->setGeometry(14, 76, 300, 20);

  // Right-aligned at x 430: holds the remaining time of long jobs.
  right_ = new QLabel(this);
  right_->setObjectName("ProgressRight");
  right_->setGeometry(320, 76, 110, 20);
  right_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  cancel_ = new QPushButton(cancelText, this);
  cancel_->setObjectName("ProgressCancel");
  cancel_->setGeometry(360, 12, 75, 25);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    emit cancelRequested();
    closingByProgram_ = true;
    hide();
  });
}

void ProgressWindow::finish() {
  closingByProgram_ = true;
  hide();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    emit cancelRequested();  // stop the job; the job's own end closes the window
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // The window has no close box; a close from the window manager counts as Cancel.
  if (!closingByProgram_) emit cancelRequested();
  QDialog::closeEvent(event);
}

namespace {

// Four pictures a second keep the view alive at no measurable cost to the run.
constexpr auto kPreviewInterval = std::chrono::milliseconds(250);
constexpr int kPreviewLongSide = 1280;

// Every n-th pixel of every n-th row: a cheap reduced copy for the view while the run goes on.
QImage reducedCopy(const Bitmap32& raster) {
  const int step = std::max(1, (std::max(raster.width(), raster.height()) + kPreviewLongSide - 1) /
                                   kPreviewLongSide);
  QImage out((raster.width() + step - 1) / step, (raster.height() + step - 1) / step,
             QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    const Color32* in = raster.row(y * step);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) line[x] = in[x * step] | 0xFF000000u;
  }
  return out;
}

}  // namespace

bool GuiRunContext::previewDue() const {
  return raster_ != nullptr && !raster_->empty() &&
         std::chrono::steady_clock::now() - lastPreview_ >= kPreviewInterval;
}

bool GuiRunContext::wantsRasterNow() const {
  // The answer holds for the next processEvents(), however much later it comes.
  promisedPreview_ = previewDue();
  return *promisedPreview_ || hook_;  // a test's hook may look at anything
}

void GuiRunContext::processEvents() {
  // With a hook the raster was promised up to date (see wantsRasterNow), however long the
  // hook takes.
  if (hook_) hook_(*this);
  const bool due = hook_ ? previewDue() : promisedPreview_.value_or(previewDue());
  promisedPreview_.reset();
  if (!due) return;
  lastPreview_ = std::chrono::steady_clock::now();
  emit previewReady(reducedCopy(*raster_));
}

}  // namespace rw
