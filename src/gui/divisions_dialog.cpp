/*
 * Lets the user set a number with a slider and close with OK or Cancel, without blocking the owner
 * window. The number lives in the Panel: a slider move writes it there at once, and refresh()
 * reads it back into the slider and the label. The buttons, Escape and the window's close box lead
 * to finish(), which hides the window before it emits chosen.
 */
#include "gui/divisions_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/language_texts.h"
#include "app/panel.h"
#include "app/readouts.h"
#include "gui/qt_util.h"

namespace rw {

DivisionsDialog::DivisionsDialog(Panel& panel, const LanguageTexts& texts, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      panel_(panel),
      texts_(texts) {
  setObjectName("DivPanel");
  setWindowTitle(qs(texts_[109]).trimmed());
  setModal(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  layout->setSpacing(8);

  readout_ = new QLabel(this);
  readout_->setObjectName("DivLbl");
  readout_->setTextFormat(Qt::PlainText);
  layout->addWidget(readout_);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("DivBar");
  slider_->setRange(panel_.minimum("DivBar"), panel_.maximum("DivBar"));
  slider_->setPageStep(1);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setTickInterval(1);
  slider_->setMinimumWidth(240);
  layout->addWidget(slider_);
  layout->addSpacing(4);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(qs(texts_[271]).trimmed(), this);
  ok_->setObjectName("PDFOKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton(qs(texts_[270]).trimmed(), this);
  cancel_->setObjectName("PDFCancelBtn");
  for (QPushButton* b : {ok_, cancel_}) {
    b->setMinimumWidth(80);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    panel_.setValue("DivBar", value);
    refresh();
  });
  connect(ok_, &QPushButton::clicked, this, [this] { finish(true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { finish(false); });

  refresh();
  // This follows refresh() because the read-out's text counts in the size hint.
  setFixedSize(sizeHint());
}

void DivisionsDialog::refresh() {
  const int n = panel_.value("DivBar");
  if (slider_->value() != n) {
    // With signals blocked, placing the slider does not write to the Panel and call refresh()
    // again.
    slider_->blockSignals(true);
    slider_->setValue(n);
    slider_->blockSignals(false);
  }
  if (const ReadoutDef* def = findReadout("DivBar"))
    readout_->setText(qs(readoutText(*def, n, texts_)));
}

void DivisionsDialog::finish(bool ok) {
  // The flag turns away a nested call during hide(). It is cleared before the signal, so a slot
  // may show the window again.
  if (finishing_) return;
  finishing_ = true;
  hide();
  finishing_ = false;
  emit chosen(ok);
}

// Escape in a QDialog ends here, and so counts as Cancel.
void DivisionsDialog::reject() { finish(false); }

void DivisionsDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  // A window that is already hidden has given its answer, so it must not report Cancel as well.
  if (isVisible()) finish(false);
}

}  // namespace rw
