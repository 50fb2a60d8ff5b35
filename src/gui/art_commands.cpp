// The word art, text art and circular text commands of the main window: their extra widgets,
// their runs and their previews. The core does the work; this file shows it.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QTimer>

#include "engines/circular_mosaic.h"
#include "engines/text_art.h"
#include "engines/word_art.h"
#include "gui/gui_texts.h"
#include "gui/main_window.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "gui/run_results.h"
#include "output/text_results.h"

namespace rw {

namespace {

constexpr QSize kWordArtPreviewSize(184, 219);

bool isCircleSlider(std::string_view name) { return name == "CircRadBar" || name == "CircKernBar"; }

}  // namespace

void MainWindow::buildArtExtras() {
  // Word art: the tone-map preview closes its group.
  wordArtVw_ = new QLabel;
  wordArtVw_->setObjectName("WordArtVw");
  wordArtVw_->setFixedSize(kWordArtPreviewSize);
  wordArtVw_->setAlignment(Qt::AlignCenter);
  wordArtVw_->setFrameShape(QFrame::StyledPanel);
  if (RollUpGroup* group = view_->group("GroupBox6")) {
    group->body()->addWidget(wordArtVw_, 0, Qt::AlignHCenter);
  }

  // Text art: run and open the plain text or the HTML page.
  auto* textButtons = new QWidget;
  auto* row = new QHBoxLayout(textButtons);
  row->setContentsMargins(0, 4, 0, 0);
  const struct {
    const char* name;
    int text;
  } buttons[] = {{"NotePadBtn", txt::NotePadButton}, {"BrowserBtn", txt::BrowserButton}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton;
    button->setObjectName(b.name);
    extraCaptions_.emplace_back(button, b.text);
    const std::string sender = b.name;
    connect(button, &QPushButton::clicked, this, [this, sender] { StartWordText(sender); });
    row->addWidget(button);
  }
  view_->insertAfter("ASCIIVwBox", textButtons);

  // Circular text: the preview follows a circle slider when the mouse lets go of it.
  for (const char* name : {"CircRadBar", "CircKernBar"}) {
    if (auto* slider = qobject_cast<QSlider*>(view_->widget(name))) {
      connect(slider, &QSlider::sliderReleased, this, &MainWindow::CircularBarMouseUp);
    }
  }
}

// --- Word art ----------------------------------------------------------------------------

void MainWindow::WordArtTuning() {
  if (wordArtVw_ == nullptr || engineBusy()) return;
  const WordArtTuningView tuning = rw::WordArtTuning(ws_);
  const std::pair<const char*, const std::string*> readouts[] = {
      {"LineDistBar2", &tuning.LineDistLbl2},
      {"ContrastBar2", &tuning.ContrastLbl2},
      {"ThresholdBar", &tuning.ThresholdLbl},
      {"DensityBar", &tuning.DensityLbl},
  };
  for (const auto& [control, readout] : readouts) {
    if (QLabel* l = view_->label(control)) l->setText(qs(*readout));
  }
  const QImage preview = toQImage(tuning.preview);
  if (preview.isNull()) {
    wordArtVw_->clear();
    return;
  }
  const QSize room = wordArtVw_->contentsRect().size();
  wordArtVw_->setPixmap(
      QPixmap::fromImage(preview.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool MainWindow::StartWordArt() {
  if (engineBusy()) return false;
  if (ws_.TextLastIndex() < kWordArtMinimumLines - 1) {
    // The core words the refusal and returns before doing any work.
    RunContext silent;
    const Result<WordArtResult> refused = rw::StartWordArt(ws_, silent, *guiText_, {});
    if (!refused) notice_(qs(refused.message()));
    return false;
  }
  ChangeViewerTab(WordViewerTab);
  (void)createFolderWithParents(ws_.folders.TempFolder);
  GuiRunContext* ctx = beginRun(text(txt::WordArtTitle));

  WordArtOutputs outputs;
  outputs.tempResultFile = ws_.folders.TempFolder + "/word32~.bmp";
  wordRun_ = std::make_unique<WordRun>();
  WordRun* run = wordRun_.get();
  runThread_ = QThread::create([this, ctx, run, outputs] {
    run->result.emplace(rw::StartWordArt(ws_, *ctx, *engineText_, outputs));
  });
  runThread_->setObjectName("EngineThread");
  connect(runThread_, &QThread::finished, this, &MainWindow::onWordFinished);
  runThread_->start();
  return true;
}

void MainWindow::onWordFinished() {
  finishRun();
  Result<WordArtResult> result = std::move(*wordRun_->result);
  wordRun_.reset();
  if (!result) {
    statusPanel_->setText(text(txt::Ready));
    showError(qs(result.message()));
    emit runFinished(false);
    return;
  }
  viewers_[WordViewerTab]->setImage(toQImage(result->picture));
  result->picture.release();
  if (auto* l = findChild<QLabel*>("Label2")) l->setText(qs(result->sizeReadout));
  SetZoom();
  statusPanel_->setText(result->completed ? text(txt::Ready) : text(txt::RunCancelled));
  if (!result->warning.empty()) warn_(qs(result->warning));
  emit runFinished(result->completed);
}

// --- Text art ----------------------------------------------------------------------------

void MainWindow::onTextArtChanged(std::string_view) {
  // Every change of the text or a setting makes the art again, once the events of the
  // change (a radio group releases its other member, typing repeats) have settled.
  if (!ws_.InterfaceReady || textArtRunning_ || textArtQueued_) return;
  textArtQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    textArtQueued_ = false;
    StartWordText();
  });
}

bool MainWindow::StartWordText(std::string_view sender) {
  if (engineBusy() || textArtRunning_) return false;
  ChangeViewerTab(TextViewerTab);
  const bool notePad = sender == "NotePadBtn";
  const bool browser = sender == "BrowserBtn";
  (void)createFolderWithParents(ws_.folders.TempFolder);
  if (notePad || browser) (void)createFolderWithParents(ws_.folders.PicturesFolder);
  TextArtOutputs outputs;
  outputs.tempResultFile = ws_.folders.TempFolder + "/text32~.bmp";
  if (notePad) outputs.textResultFile = textResultPath(ws_);
  if (browser) outputs.htmlResultFile = htmlResultPath(ws_);

  // The run trims CharEdit to its first character; that change must not start another.
  textArtRunning_ = true;
  Result<TextArtResult> result = rw::StartWordText(ws_, *guiText_, textArtFonts_, outputs);
  textArtRunning_ = false;
  if (!result) {
    QString message = qs(result.message());
    if (message == QLatin1String(kTextArtTooLarge)) {
      notice_(message.replace('\r', '\n'));
    } else {
      showError(message);
    }
    return false;
  }
  if (!result->ran) return false;  // an empty CharEdit or a text too long: nothing changes
  viewers_[TextViewerTab]->setImage(toQImage(result->picture));
  result->picture.release();
  SetZoom();
  ShowSize();
  if (!result->warning.empty()) warn_(qs(result->warning));
  if (notePad) openResultFile(textResultPath(ws_));
  if (browser) openResultFile(htmlResultPath(ws_));
  emit runFinished(true);
  return true;
}

void MainWindow::openResultFile(const std::string& path) { openFile_(path); }

// --- Circular text -----------------------------------------------------------------------

void MainWindow::SetCircular(std::string_view sender) {
  // The read-outs follow the sliders with the others (SizeBarUserChange).
  if (!ws_.panel.checked("CircBox")) return;
  if (sender == "CircBox") {
    ws_.CircleCenterX = 0.5;
    ws_.CircleCenterY = 0.5;
    if (ws_.InterfaceReady) ChangeViewerTab(MosViewerTab);
    DrawCirclePreview();
    SetZoom();
    return;
  }
  // While a slider is dragged only its read-out moves; the preview follows on release.
  if (isCircleSlider(sender)) {
    auto* slider = qobject_cast<QSlider*>(view_->widget(sender));
    if (slider != nullptr && slider->isSliderDown()) return;
  }
  DrawCirclePreview();
}

void MainWindow::CircularBarMouseUp() {
  if (!ws_.panel.checked("CircBox")) return;
  DrawCirclePreview();
  SetZoom();
}

void MainWindow::DrawCirclePreview() {
  if (engineBusy()) return;  // the engine's thread owns the workspace's random numbers
  const Bitmap32 preview = rw::DrawCirclePreview(ws_, *guiText_);
  if (preview.empty()) return;
  viewers_[MosViewerTab]->setImage(toQImage(preview));
}

}  // namespace rw
