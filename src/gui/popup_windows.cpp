/*
 * Builds two small tool windows and paints the pictures they and the program show. The text editor
 * window lays out its widgets and passes button clicks on as signals; it neither saves nor parses
 * the text, so its user reads the edit box when a signal comes. The About window places its labels
 * by hand over a painted picture and closes on a mouse press. That picture contains the icon
 * painted at 64 pixels, and the same icon painter, called once per size, fills the window icon.
 * The painters use QPixmap and fonts, so a running GUI application is needed first.
 */
#include "gui/popup_windows.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "gui/caption_buttons.h"

namespace rw {

namespace {
// CustomizeWindowHint drops Qt's default title-bar hints, so just the ones named here are asked
// for.
constexpr Qt::WindowFlags kPopupFlags = Qt::Tool | Qt::CustomizeWindowHint |
                                        Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;
}

TextEditorWindow::TextEditorWindow(const QString& caption, const QString& text,
                                   const QString& status, const QString& saveCaption,
                                   int clientWidth, int clientHeight, QWidget* owner)
    : QDialog(owner, kPopupFlags) {
  setObjectName("TextEditorWindow");
  setWindowTitle(caption);
  setModal(false);
  resize(clientWidth, clientHeight);
  removeCaptionButtons(*this, true);

  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName("TextEditorEdit");
  edit_->setPlainText(text);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

  status_ = new QLabel(status, this);
  status_->setObjectName("TextEditorStatus");
  update_ = new QPushButton("Update", this);  // fixed caption, not translated
  update_->setObjectName("TextEditorUpdate");
  save_ = new QPushButton(saveCaption, this);
  save_->setObjectName("TextEditorSave");
  save_->setDefault(false);
  update_->setMinimumWidth(63);
  save_->setMinimumWidth(63);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(update_);
  buttons->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 12, 10, 10);
  layout->addWidget(edit_, 1);
  layout->addLayout(buttons);

  // The chain reaches save before update, the reverse of their places from left to right.
  setTabOrder(edit_, save_);
  setTabOrder(save_, update_);
  connect(update_, &QPushButton::clicked, this, &TextEditorWindow::updateRequested);
  connect(save_, &QPushButton::clicked, this, &TextEditorWindow::saveRequested);
}

AboutWindow::AboutWindow(const QString& caption, const QString& firstLine,
                         const QString& secondLine, QWidget* owner)
    : QDialog(owner, kPopupFlags) {
  setObjectName("AboutWindow");
  setWindowTitle(caption);
  setModal(false);
  setFixedSize(kAboutWidth, kAboutHeight);
  removeCaptionButtons(*this, false);
  setCursor(Qt::PointingHandCursor);

  // Created before the text labels, because later siblings are stacked on top; made after them,
  // the picture would cover both lines.
  auto* picture = new QLabel(this);
  picture->setObjectName("AboutImg");
  picture->setPixmap(makeAboutPicture());
  picture->setGeometry(0, 0, kAboutWidth, kAboutHeight);

  QFont font("Verdana");
  font.setPointSize(10);
  const auto makeLabel = [&](const QString& text, const char* name, int x, int y, bool bold) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    QFont f = font;
    f.setBold(bold);
    label->setFont(f);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet("color: #f4efe2; background: transparent;");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->adjustSize();
    // Right-aligned from its place; a text wider than the room left grows to the left.
    const int width = std::max(label->sizeHint().width(), kAboutWidth - 10 - x);
    // Example with x = 206: the room is 400 - 10 - 206 = 184. A 100-pixel text gets width 184 at
    // 206, a 250-pixel text gets width 250 at 140; both end at 390.
    label->setGeometry(std::min(x, kAboutWidth - 10 - width), y, width, label->sizeHint().height());
    return label;
  };
  first_ = makeLabel(firstLine, "AboutVersion", 206, 30, true);
  second_ = makeLabel(secondLine, "AboutAttribution", 204, 50, false);
}

void AboutWindow::mousePressEvent(QMouseEvent* event) {
  // Labels holding a picture or plain text ignore presses, so clicks on them also arrive here.
  QDialog::mousePressEvent(event);
  close();
}

QPixmap makeAboutPicture() {
  QPixmap pixmap(kAboutWidth, kAboutHeight);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient sky(0, 0, kAboutWidth, kAboutHeight);
  sky.setColorAt(0.0, QColor(0x1d, 0x2b, 0x3f));
  sky.setColorAt(1.0, QColor(0x3a, 0x24, 0x3b));
  // Must cover the whole pixmap, since a new QPixmap starts with undefined content.
  p.fillRect(pixmap.rect(), sky);

  // A woven field of letters that fades towards the text side.
  QFont small("DejaVu Sans Mono");
  small.setPixelSize(9);
  p.setFont(small);
  const QString runes = "RUNEWEAVEPROTEXTMOSAICASCIIWORDART";
  // Runs on across rows: with 25 letters to a row and 34 in the string, the second row starts at
  // index 25, so the columns do not repeat.
  int k = 0;
  for (int y = 8; y < kAboutHeight; y += 10) {
    for (int x = 4; x < 176; x += 7) {
      const double fade = 1.0 - x / 176.0;
      const double wave = 0.5 + 0.5 * std::sin(x * 0.05 + y * 0.11);
      QColor c = QColor::fromHsvF(std::fmod(0.08 + 0.5 * wave, 1.0), 0.55, 0.95);
      // The fade falls from about 0.98 at x = 4 to 0.02 at x = 172, and the 0.15 floor keeps the
      // last columns faintly visible.
      c.setAlphaF(0.15 + 0.6 * fade * wave);
      p.setPen(c);
      p.drawText(x, y, QString(runes[k++ % runes.size()]));
    }
  }

  // The mark: an R drawn in letters-as-threads style.
  QPixmap icon = makeIconPixmap(64);
  p.drawPixmap(92, 16, icon);

  QFont title("DejaVu Serif");
  title.setPixelSize(22);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0xf4, 0xef, 0xe2));
  p.drawText(QRect(206, 2, kAboutWidth - 216, 28), Qt::AlignRight | Qt::AlignVCenter,
             "Runeweave");

  p.setPen(QPen(QColor(0xe0, 0xa0, 0x30), 2));
  p.drawLine(206, 74, kAboutWidth - 10, 74);
  // Local objects are destroyed only after the return value is formed, so painting is ended
  // explicitly first.
  p.end();
  return pixmap;
}

// All measures are given for a 64-pixel tile and multiplied by s. At size 16, s is 0.25, so the
// tile is inset by 0.5, 15 wide, with corners of 3.
QPixmap makeIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 64.0;
  QPainterPath tile;
  tile.addRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 12 * s, 12 * s);
  QLinearGradient g(0, 0, size, size);
  g.setColorAt(0.0, QColor(0xe0, 0xa0, 0x30));
  g.setColorAt(1.0, QColor(0xb0, 0x3a, 0x2e));
  p.fillPath(tile, g);

  // Horizontal threads of small letters behind a large R.
  QFont tiny("DejaVu Sans Mono");
  // At size 16 the scaled height would be 1; the floor of 4 keeps the font size valid.
  tiny.setPixelSize(std::max(4, static_cast<int>(7 * s)));
  p.setFont(tiny);
  p.setPen(QColor(255, 255, 255, 90));
  // Keeps the letter rows, which may run past the right edge, inside the rounded tile.
  p.setClipPath(tile);
  for (int row = 0; row < 8; ++row) {
    p.drawText(QPointF(3 * s, (9 + row * 7.5) * s), "aAbBcCdDeEfF");
  }
  p.setClipping(false);
  QFont big("DejaVu Serif");
  big.setPixelSize(static_cast<int>(46 * s));
  big.setBold(true);
  p.setFont(big);
  p.setPen(QColor(0x1d, 0x2b, 0x3f));
  p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, "R");
  p.end();
  return pixmap;
}

QIcon makeAppIcon() {
  QIcon icon;
  // Each size is painted afresh, so its line and letter sizes follow the rules above instead of
  // being shrunk from one big picture.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(makeIconPixmap(size));
  return icon;
}

}  // namespace rw
