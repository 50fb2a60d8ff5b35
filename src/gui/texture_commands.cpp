// The texture group of the Tools panel: the preview of the selected texture and "Apply".
#include <QPushButton>

#include "engines/engine.h"
#include "engines/texture_pass.h"
#include "gui/layered_canvas_view.h"
#include "gui/main_window.h"
#include "gui/qt_util.h"
#include "gui/raster_viewer.h"
#include "gui/texture_preview.h"

namespace rw {

void MainWindow::showTexturePreview() {
  if (texturePreview_ == nullptr) return;
  texturePreview_->setTexture(toQImage(ws_.TextureImage), ws_.TextureZoom);
}

void MainWindow::applyTexture() {
  if (engineBusy()) return;
  Result<bool> textured = ApplyTexture(ws_);
  if (!textured) return showError(qs(textured.message()));
  if (!*textured) return;
  RasterViewer* viewer = viewers_[findEngine(ws_.ActiveEngine)->viewerTab];
  // A canvas shows its layers, the textured one among them; the other viewers the result.
  if (auto* canvas = qobject_cast<LayeredCanvasView*>(viewer)) {
    canvas->showCanvas();
  } else {
    viewer->setImage(toQImage(ws_.activeResult().picture));
  }
}

}  // namespace rw
