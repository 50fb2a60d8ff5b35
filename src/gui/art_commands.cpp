// The word art, text art and circular text commands of the main window: their extra widgets,
// their runs and their previews. The core does the work; this file shows it.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "engines/circular_mosaic.h"
#include "engines/text_art.h"
#include "engines/word_art.h"
#include "gui/gui_texts.h"
#include "gui/main_window.h"
#include "gui/panel_view.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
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

// --- Text art ----------------------------------------------------------------------------

void MainWindow::onTextArtChanged(std::string_view) {
  // Every change of the text or a setting makes the art again, once the events of the
  // change (a radio group releases its other member, typing repeats) have settled.
  if (!ws_.InterfaceReady || liveRunning_ || textArtQueued_) return;
  textArtQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    textArtQueued_ = false;
    StartWordText();
  });
}

bool MainWindow::StartWordText(std::string_view sender) {
  EngineOutputs outputs;
  if (sender == "NotePadBtn") outputs.textResultFile = textResultPath(ws_);
  if (sender == "BrowserBtn") outputs.htmlResultFile = htmlResultPath(ws_);
  return startEngine(Engine::TextArt, std::move(outputs));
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
