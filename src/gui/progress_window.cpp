#include "gui/progress_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace rw {

ProgressWindow::ProgressWindow(const QString& caption, const QString& title,
                               const QString& cancelText, int maximum, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
  setObjectName("ProgressWindow");
  setWindowTitle(caption);
  setModal(false);
  setFixedSize(450, 110);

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

}  // namespace rw
