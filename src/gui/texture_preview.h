// TextureImg: the selected texture at its size slider's zoom, from the top-left corner, over
// white paper with the opacity the texture will have under a result (255 minus the
// transparency slider), so the slider's effect shows before "Apply".
#pragma once

#include <QImage>
#include <QWidget>

namespace rw {

class TexturePreview : public QWidget {
  Q_OBJECT
 public:
  explicit TexturePreview(QWidget* parent = nullptr);

  // A null picture shows the paper alone (no texture found).
  void setTexture(const QImage& texture, int zoomPercent);
  void setOpacity(int opacity);  // 0..255
  int opacity() const { return opacity_; }
  int zoomPercent() const { return zoom_; }
  const QImage& texture() const { return texture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage texture_;
  int zoom_ = 100;
  int opacity_ = 128;  // half at start, until the slider moves
};

}  // namespace rw
