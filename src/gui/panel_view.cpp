/*
 * Builds the panel pages from the control table and keeps the widgets and the Panel in agreement.
 * build() makes the pages, the roll-up groups and one widget per table entry, and records each in
 * bound_, through which the later lookups go. User input flows from the widgets into panel_ by the
 * handlers of connectControl(); sync() carries values the other way. The shared flag syncing_
 * keeps such an update from being written back. applyTexts() replaces the table's captions with
 * those of the current language.
 */
#include "gui/panel_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "app/readouts.h"
#include "gui/qt_util.h"

namespace rw {
namespace {

// Ties a group's caption in the control table to the object name of its frame and the number of
// its title text.
struct GroupInfo {
  const char* caption;  // as the panel table spells it
  const char* objectName;
  int titleText;
};

// The captions are keys and are compared exactly, so the leading blanks in some of them must stay
// as in the control table.
constexpr GroupInfo kGroups[] = {
    {" Text Mosaic settings", "GroupBox2", 77}, {"Text Mosaic options", "GroupBox3", 81},
    {"Circle settings", "GroupBox21", 97},      {"ASCII Art settings", "GroupBox4", 76},
    {"Text options", "GroupBox16", 93},         {"Word art", "GroupBox6", 98},
    {"Font dynamics", "GroupBox8", 85},         {"Color source", "GroupBox7", 62},
    {"Automation settings", "GroupBox0", 84},   {"Size settings", "GroupBox12", 70},
    {"Layer & quality settings", "GroupBox10", 69}, {" Text Art settings", "GroupBox11", 86},
    {"Type of movie art", "GroupBox22", 68},    {"Media info & settings", "GroupBox9", 99},
    {"FX data points", "GroupBox15", 78},       {"Font settings", "GroupBox1", 79},
    {"  Color correction", "GroupBox17", 94},   {"Textures", "GroupBox20", 95},
    {"Color settings", "GroupBox5", 82},        {"Shade settings", "GroupBox24", 48},
    {"Advanced settings", "GroupBox25", 50},    {"Available codecs", "GroupBox19", 67},
    {"URL settings", "URLGroup", 103},
};

// Null means that the caption names no roll-up group; build() then puts the control into the
// page's loose block.
const GroupInfo* groupInfo(const char* caption) {
  for (const GroupInfo& g : kGroups) {
    if (std::strcmp(g.caption, caption) == 0) return &g;
  }
  return nullptr;
}

// Caption labels of lists, swatches, edits and the sliders without a read-out.
struct CaptionLabel {
  const char* control;
  const char* label;
  int text;
};
constexpr CaptionLabel kCaptionLabels[] = {
    {"MatchBox", "Label6", 90},      {"BackShape", "Label5", 87},   {"HTMLShape", "Label64", 92},
    {"WorkShape", "Label21", 75},    {"ShadShape", "Label65", 42},  {"MacroBox", "Label57", 89},
    {"MicroBox", "Label60", 91},     {"TextureBox", "Label74", 96}, {"SpinRate", "Label20", 72},
    {"FirstEdit", "Label28", 73},    {"LastEdit", "Label29", 74},   {"TransBar", "TransLbl", 66},
    {"DrawTransBar", "Label15", 66},
};

// Null means that the control gets no caption label from this table. A slider may still get one
// for its read-out.
const CaptionLabel* captionLabel(std::string_view control) {
  for (const CaptionLabel& c : kCaptionLabels) {
    if (control == c.control) return &c;
  }
  return nullptr;
}

// Edits whose language text is their content, not a caption.
bool textIsContent(std::string_view control) {
  return control == "ASCIIText" || control == "WordEdit";
}

// Glyph-only speed buttons: a drawn icon and the language text of their hint.
struct SpeedGlyph {
  const char* control;
  int hint;
  // Selects the drawing in speedIcon().
  char symbol;
};
constexpr SpeedGlyph kSpeedGlyphs[] = {
    {"NormalBtn", 316, 'N'},  {"EmbossBtn", 317, 'E'},  {"BlendBtn", 318, 'B'},
    {"MaskPenBtn", 308, 'P'}, {"MaskEraseBtn", 309, 'R'}, {"MaskFillBtn", 310, 'F'},
};

const SpeedGlyph* speedGlyph(std::string_view control) {
  for (const SpeedGlyph& g : kSpeedGlyphs) {
    if (control == g.control) return &g;
  }
  return nullptr;
}

// Draws the face of a speed button at 40 x 24, the icon size that buildControl() sets, so it needs
// no scaling there.
QIcon speedIcon(char symbol) {
  QPixmap pm(40, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f("DejaVu Serif");
  f.setPixelSize(19);
  f.setBold(true);
  p.setFont(f);
  const QRect r(0, 0, 40, 24);
  // Characters on paper: the chip stays light under dark skins too.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFA, 0xF8, 0xF2));
  p.drawRoundedRect(QRectF(1, 1, 38, 22), 4, 4);
  switch (symbol) {
    case 'N': {  // characters in the picture's colours
      p.setPen(QColor(0xc8, 0x3c, 0x2c));
      p.drawText(QRect(4, 0, 16, 24), Qt::AlignCenter, "A");
      p.setPen(QColor(0x2c, 0x6c, 0xc8));
      p.drawText(QRect(19, 0, 16, 24), Qt::AlignCenter, "a");
      break;
    }
    case 'E': {  // black characters sized by the picture
      p.setPen(QColor(0x20, 0x20, 0x20));
      p.drawText(QRect(4, 0, 16, 24), Qt::AlignCenter, "A");
      QFont s = f;
      // The second letter is smaller, 12 pixels against 19, to show that size carries the picture
      // here.
      s.setPixelSize(12);
      p.setFont(s);
      p.drawText(QRect(20, 4, 14, 20), Qt::AlignCenter, "a");
      break;
    }
    case 'B': {  // the picture inside the glyphs
      QLinearGradient g(0, 0, 40, 24);
      g.setColorAt(0, QColor(0xe0, 0x90, 0x20));
      g.setColorAt(0.5, QColor(0xc0, 0x30, 0x60));
      g.setColorAt(1, QColor(0x30, 0x70, 0xd0));
      // The letters become one path, so a single gradient runs across both instead of starting
      // again at each letter.
      QPainterPath path;
      path.addText(QPointF(7, 19), f, "Aa");
      p.fillPath(path, g);
      break;
    }
    default: {
      p.setPen(QColor(0x30, 0x30, 0x30));
      // 'P' and 'R' have signs of their own; whatever else arrives here, 'F' in the present table,
      // gets the last one.
      const char* text = symbol == 'P' ? "\u270E" : symbol == 'R' ? "\u232B" : "\u25A7";
      QFont s("DejaVu Sans");
      s.setPixelSize(16);
      p.setFont(s);
      p.drawText(r, Qt::AlignCenter, QString::fromUtf8(text));
      break;
    }
  }
  p.end();
  return QIcon(pm);
}

// Items are separated by line breaks: "a\nb" gives two entries. Null and empty text are handled
// first because splitting an empty string would give one blank entry.
QStringList splitItems(const char* joined) {
  if (joined == nullptr || *joined == '\0') return {};
  return QString::fromUtf8(joined).split('\n');
}

}  // namespace

// --- RollUpGroup -------------------------------------------------------------------------

RollUpGroup::RollUpGroup(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Plain);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);

  header_ = new QToolButton(this);
  header_->setObjectName("RollUpHeader");
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setArrowType(Qt::DownArrow);
  header_->setAutoRaise(true);
  header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QFont bold = header_->font();
  bold.setBold(true);
  header_->setFont(bold);
  header_->setCheckable(false);
  outer->addWidget(header_);

  // The content sits in a widget of its own, so rolling up hides one widget and leaves the header
  // in place.
  bodyWidget_ = new QWidget(this);
  bodyLayout_ = new QVBoxLayout(bodyWidget_);
  bodyLayout_->setContentsMargins(8, 2, 8, 8);
  bodyLayout_->setSpacing(4);
  outer->addWidget(bodyWidget_);

  connect(header_, &QToolButton::clicked, this, [this] { setRolledUp(!rolledUp_); });
}

void RollUpGroup::setTitle(const QString& title) {
  // The plain title is kept apart from the header's text, so title() returns it without the
  // doubled ampersands.
  title_ = title;
  QString shown = title;
  header_->setText(shown.replace('&', "&&"));  // "Layer & quality": no mnemonic
}
QString RollUpGroup::title() const { return title_; }

void RollUpGroup::setRolledUp(bool rolledUp) {
  // Returning early on an unchanged state means rolledUpChanged is sent for real changes alone.
  if (rolledUp == rolledUp_) return;
  rolledUp_ = rolledUp;
  bodyWidget_->setVisible(!rolledUp);
  header_->setArrowType(rolledUp ? Qt::RightArrow : Qt::DownArrow);
  emit rolledUpChanged(rolledUp);
}

// --- ColorShape --------------------------------------------------------------------------

ColorShape::ColorShape(QWidget* parent) : QFrame(parent) {
  setCursor(Qt::PointingHandCursor);
  setFixedSize(44, 22);
  // Taking the keyboard focus also changes the look: paintEvent() then draws the border in the
  // highlight colour.
  setFocusPolicy(Qt::StrongFocus);
}

void ColorShape::setColor(const QColor& colour) {
  colour_ = colour;
  update();
}

void ColorShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset turns 44 x 22 into 41 x 19, which keeps the 1.2 wide border inside the widget
  // instead of cut off at its edge.
  const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  p.setPen(QPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Dark), 1.2));
  p.setBrush(colour_);
  p.drawRoundedRect(r, 4, 4);
}

// The signal comes on the press, not on the release. The swatch does not change its own colour;
// that comes back through setColor().
void ColorShape::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
}

// --- PanelView ---------------------------------------------------------------------------

PanelView::PanelView(Panel& panel, QObject* parent) : QObject(parent), panel_(panel) {
  // Title numbers are entered for the whole table, including groups that no control asks for;
  // applyTexts() looks them up by object name.
  for (const GroupInfo& g : kGroups) groupTitles_[g.objectName] = g.titleText;
  // The widgets must exist before syncAll(), which walks bound_ and is what gives them the Panel's
  // values.
  build();
  syncAll();
}

// Null for a page that has no controls in the table, and for the PDF page, which build() skips.
QWidget* PanelView::page(PanelPage p) const {
  auto it = pages_.find(p);
  return it == pages_.end() ? nullptr : it->second;
}

// Null for an unknown name. The lookups below pass that null on, so their callers have to test for
// it. The pointer leads into bound_ itself, not to a copy.
const PanelView::Bound* PanelView::find(std::string_view control) const {
  auto it = bound_.find(control);
  return it == bound_.end() ? nullptr : &it->second;
}

QWidget* PanelView::widget(std::string_view control) const {
  const Bound* b = find(control);
  return b ? b->widget : nullptr;
}

QLabel* PanelView::label(std::string_view control) const {
  const Bound* b = find(control);
  return b ? b->label : nullptr;
}

// Null for a control without a caption label, and for speed buttons, which share a row and have no
// caption line.
QHBoxLayout* PanelView::captionRow(std::string_view control) const {
  const Bound* b = find(control);
  return b ? b->captionRow : nullptr;
}

RollUpGroup* PanelView::group(std::string_view objectName) const {
  auto it = groups_.find(objectName);
  return it == groups_.end() ? nullptr : it->second;
}

std::vector<RollUpGroup*> PanelView::groups() const {
  std::vector<RollUpGroup*> out;
  for (const auto& [name, g] : groups_) out.push_back(g);
  return out;
}

// Places a widget beside the row that holds the control: offset 0 puts it before, 1 after. With
// the row at index 3, offset 1 inserts at 4. For a speed button the row is the shared one, so the
// widget lands beside the whole set. If the control is unknown nothing happens, and the widget
// stays with the caller.
void PanelView::insertNear(std::string_view control, QWidget* w, int offset) {
  const Bound* b = find(control);
  if (b == nullptr || b->row == nullptr) return;
  auto* layout = qobject_cast<QBoxLayout*>(b->row->parentWidget()->layout());
  if (layout == nullptr) return;
  layout->insertWidget(layout->indexOf(b->row) + offset, w);
}

void PanelView::insertAfter(std::string_view control, QWidget* w) { insertNear(control, w, 1); }

// Moves a control's whole row, label included, to just behind the anchor's row. Both rows must lie
// in the same layout, otherwise nothing moves.
void PanelView::moveAfter(std::string_view control, std::string_view anchor) {
  const Bound* b = find(control);
  const Bound* a = find(anchor);
  if (b == nullptr || a == nullptr || b->row == nullptr || a->row == nullptr) return;
  auto* layout = qobject_cast<QBoxLayout*>(b->row->parentWidget()->layout());
  if (layout == nullptr || layout->indexOf(a->row) < 0) return;
  layout->removeWidget(b->row);
  // The anchor's index is read after the removal because that shifts the rows. In A B C D, moving
  // A behind C finds C at 1 and inserts at 2, giving B C A D; the index from before would give B C
  // D A.
  layout->insertWidget(layout->indexOf(a->row) + 1, b->row);
}
void PanelView::insertBefore(std::string_view control, QWidget* w) { insertNear(control, w, 0); }

// Adds an empty group to a page that build() has already made; at() throws for any other page. The
// header has no text until the next applyTexts(), since only the title's number is stored here.
RollUpGroup* PanelView::addGroup(PanelPage p, const char* objectName, int titleText,
                                 std::string_view beforeObjectName) {
  QVBoxLayout* layout = pageLayouts_.at(p);
  auto* g = new RollUpGroup(page(p));
  g->setObjectName(objectName);
  groups_[objectName] = g;
  groupTitles_[objectName] = titleText;
  // With four widgets and the stretch the count is 5, so the group goes to index 4. A known group
  // named by beforeObjectName replaces that index.
  int index = layout->count() - 1;  // before the closing stretch
  if (RollUpGroup* before = group(beforeObjectName)) index = layout->indexOf(before);
  layout->insertWidget(index, g);
  return g;
}

// Walks the control table once and creates pages, groups and rows when the first control that
// needs them turns up. The order of the table is therefore the order on screen.
void PanelView::build() {
  // The key holds the page as well as the caption, so the same caption on two pages gives two
  // groups.
  std::map<std::pair<PanelPage, std::string>, QVBoxLayout*> groupBodies;
  std::map<PanelPage, QVBoxLayout*> looseBodies;
  QHBoxLayout* speedRow = nullptr;
  const char* speedGroup = "";

  for (const ControlDef& def : panelControls()) {
    if (def.page == PanelPage::Pdf) continue;  // lives in the PDF export's own window
    if (!pages_.count(def.page)) {
      // Created without a parent: the page belongs to no other widget until someone places it in
      // one.
      auto* pageWidget = new QWidget;
      pageWidget->setObjectName(QString("Page%1").arg(static_cast<int>(def.page)));
      auto* layout = new QVBoxLayout(pageWidget);
      layout->setContentsMargins(6, 6, 6, 6);
      layout->setSpacing(6);
      // The stretch stays the last item. Groups and loose blocks are inserted before it, which
      // keeps them together at the top of the page.
      layout->addStretch(1);
      pages_[def.page] = pageWidget;
      pageLayouts_[def.page] = layout;
    }
    QVBoxLayout* pageLayout = pageLayouts_[def.page];

    QVBoxLayout* body = nullptr;
    if (const GroupInfo* info = groupInfo(def.group)) {
      auto key = std::make_pair(def.page, std::string(def.group));
      if (!groupBodies.count(key)) {
        auto* g = new RollUpGroup(pages_[def.page]);
        g->setObjectName(info->objectName);
        // The table's caption serves as the title until applyTexts() puts in the language's own.
        g->setTitle(QString::fromUtf8(def.group));
        groups_[info->objectName] = g;
        pageLayout->insertWidget(pageLayout->count() - 1, g);
        groupBodies[key] = g->body();
      }
      body = groupBodies[key];
    } else {
      // A page has one loose block, placed where its first ungrouped control appears; later
      // ungrouped controls join it there, even if groups come between them in the table.
      if (!looseBodies.count(def.page)) {
        auto* loose = new QWidget(pages_[def.page]);
        auto* l = new QVBoxLayout(loose);
        l->setContentsMargins(8, 0, 8, 0);
        l->setSpacing(4);
        pageLayout->insertWidget(pageLayout->count() - 1, loose);
        looseBodies[def.page] = l;
      }
      body = looseBodies[def.page];
    }

    Bound bound;
    // The address of the table entry is kept and used by sync() and applyTexts(), so the table has
    // to outlive this view.
    bound.def = &def;
    // Also fills bound.label when the control has a caption label, which decides the row's layout
    // below.
    QWidget* w = buildControl(def, bound);
    w->setObjectName(def.name);
    bound.widget = w;

    if (def.kind == ControlKind::SpeedButton) {
      // The members of one button group share a row.
      if (speedRow == nullptr || std::strcmp(speedGroup, def.radioGroup) != 0 ||
          speedRow->parentWidget() == nullptr ||
          speedRow->parentWidget()->parentWidget() != body->parentWidget()) {
        // A new row starts when there is none, when the button group's name changes, or when the
        // button belongs in another body.
        auto* row = new QWidget(body->parentWidget());
        speedRow = new QHBoxLayout(row);
        speedRow->setContentsMargins(0, 0, 0, 0);
        speedRow->setSpacing(4);
        speedRow->addStretch(1);
        body->addWidget(row);
        speedGroup = def.radioGroup;
      }
      // Inserting before the stretch keeps the buttons at the left in table order.
      speedRow->insertWidget(speedRow->count() - 1, w);
      bound.row = speedRow->parentWidget();
    } else {
      // Any other kind of control ends the shared row, so a speed button after it starts a new
      // one, even with the same button group.
      speedRow = nullptr;
      auto* row = new QWidget(body->parentWidget());
      auto* rowLayout = new QVBoxLayout(row);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      rowLayout->setSpacing(1);
      if (bound.label != nullptr) {
        auto* caption = new QHBoxLayout;
        caption->setContentsMargins(0, 0, 0, 0);
        caption->setSpacing(6);
        // A swatch stands to the left of its caption on one line; the other labelled controls go
        // below theirs.
        if (def.kind == ControlKind::Colour) {
          caption->addWidget(w);
          caption->addWidget(bound.label, 1);
        } else {
          caption->addWidget(bound.label, 1);
        }
        bound.captionRow = caption;
        rowLayout->addLayout(caption);
      }
      // A swatch with a label is already in the caption line and must not be added a second time.
      if (def.kind != ControlKind::Colour || bound.label == nullptr) rowLayout->addWidget(w);
      body->addWidget(row);
      bound.row = row;
    }
    // Stored before the signals are connected, because the button handlers look the control up
    // again by name through sync().
    bound_[def.name] = bound;
    connectControl(def, w);
  }
}

// Creates the bare widget for a table entry. Current values do not come from here but from sync(),
// apart from the entries a list starts with.
QWidget* PanelView::buildControl(const ControlDef& def, Bound& bound) {
  const auto makeLabel = [&](const char* objectName, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    // Plain text keeps Qt from reading a caption that contains markup signs as rich text.
    l->setTextFormat(Qt::PlainText);
    bound.label = l;
  };
  switch (def.kind) {
    case ControlKind::Slider: {
      auto* s = new QSlider(Qt::Horizontal);
      s->setRange(def.minimum, def.maximum);
      // A page step is a tenth of the range: 0 to 255 gives 25. A range of 0 to 5 would give 0, so
      // the step is at least 1.
      s->setPageStep(std::max(1, (def.maximum - def.minimum) / 10));
      s->setMinimumWidth(150);
      // A read-out takes precedence over a plain caption label. Its text will hold the value too,
      // and applyTexts() leaves it alone for that reason.
      if (const ReadoutDef* r = findReadout(def.name)) {
        makeLabel(r->label, QString::fromUtf8(def.caption));
      } else if (const CaptionLabel* c = captionLabel(def.name)) {
        makeLabel(c->label, QString::fromUtf8(def.caption));
      }
      return s;
    }
    case ControlKind::CheckBox:
      return new QCheckBox(QString::fromUtf8(def.caption));
    case ControlKind::RadioButton: {
      auto* r = new QRadioButton(QString::fromUtf8(def.caption));
      r->setAutoExclusive(false);  // the Panel keeps one member checked
      return r;
    }
    case ControlKind::SpeedButton: {
      auto* b = new QToolButton;
      b->setCheckable(true);
      b->setAutoRaise(false);
      // The style darkens a pressed button only a shade, which a dark skin's buttons do not
      // show: the pressed one of a group takes the skin's highlight.
      b->setStyleSheet(
          "QToolButton { background: palette(button); border: 1px solid palette(mid);"
          " border-radius: 3px; padding: 2px; }"
          "QToolButton:checked { background: palette(highlight); border-color: palette(dark); }");
      b->setIconSize(QSize(40, 24));
      if (const SpeedGlyph* g = speedGlyph(def.name)) b->setIcon(speedIcon(g->symbol));
      return b;
    }
    case ControlKind::List: {
      auto* c = new QComboBox;
      c->addItems(splitItems(def.initialText));
      c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      c->setMinimumContentsLength(12);
      if (const CaptionLabel* cl = captionLabel(def.name)) {
        makeLabel(cl->label, QString::fromUtf8(def.caption));
      }
      return c;
    }
    case ControlKind::Colour: {
      auto* shape = new ColorShape;
      if (const CaptionLabel* cl = captionLabel(def.name)) {
        makeLabel(cl->label, QString::fromUtf8(def.caption));
      }
      return shape;
    }
    case ControlKind::Edit: {
      if (const CaptionLabel* cl = captionLabel(def.name)) {
        makeLabel(cl->label, QString::fromUtf8(def.caption));
      }
      // This one edit has several lines. Tab moves the focus on instead of entering a tab
      // character, so the keyboard can leave the field.
      if (std::strcmp(def.name, "QuickEdit") == 0) {
        auto* e = new QPlainTextEdit;
        e->setFixedHeight(64);
        e->setTabChangesFocus(true);
        return e;
      }
      return new QLineEdit;
    }
  }
  // Reached for a kind without a case above; build() uses the result without a test, so it must
  // not be null.
  return new QWidget;
}

// Sends the user's changes to the Panel under the control's name. The handlers test syncing_
// because several of these signals are also emitted when sync() sets a widget, and the Panel would
// then receive its own value back.
void PanelView::connectControl(const ControlDef& def, QWidget* w) {
  // Each handler captures its own copy of this string, since it runs long after this call has
  // returned.
  const std::string name = def.name;
  switch (def.kind) {
    case ControlKind::Slider:
      connect(static_cast<QSlider*>(w), &QSlider::valueChanged, this, [this, name](int v) {
        if (!syncing_) panel_.setValue(name, v);
      });
      break;
    case ControlKind::CheckBox:
      connect(static_cast<QCheckBox*>(w), &QCheckBox::toggled, this, [this, name](bool on) {
        if (!syncing_) panel_.setValue(name, on ? 1 : 0);
      });
      break;
    case ControlKind::RadioButton:
    case ControlKind::SpeedButton:
      // clicked comes from the user and not from setChecked(), so the release of another member
      // does not arrive here as a choice.
      connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this,
              [this, name] {
                if (syncing_) return;
                panel_.setValue(name, 1);
                sync(name);  // a click on the member that is down must not release it
              });
      break;
    case ControlKind::List:
      connect(static_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, this,
              [this, name](int index) {
                if (!syncing_) panel_.setValue(name, index);
              });
      break;
    case ControlKind::Colour:
      break;  // the window asks for a colour and sets the Panel
    case ControlKind::Edit:
      // The two edits differ: textChanged also fires when sync() replaces the text, so syncing_ is
      // needed there, while textEdited reports typing only.
      if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        connect(e, &QPlainTextEdit::textChanged, this, [this, name, e] {
          if (!syncing_) panel_.setText(name, ss(e->toPlainText()));
        });
      } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        connect(l, &QLineEdit::textEdited, this, [this, name](const QString& t) {
          if (!syncing_) panel_.setText(name, ss(t));
        });
      }
      break;
  }
}

// Copies one control's state from the Panel to its widget; an unknown name is ignored.
void PanelView::sync(std::string_view control) {
  const Bound* b = find(control);
  if (b == nullptr) return;
  const ControlDef& def = *b->def;
  // The earlier value is restored at the end, not simply false, so that a call made during another
  // update does not lift the outer guard.
  const bool wasSyncing = syncing_;
  syncing_ = true;
  switch (def.kind) {
    case ControlKind::Slider: {
      auto* s = static_cast<QSlider*>(b->widget);
      // The range goes first because a slider cuts values to its current range. When 0 to 100
      // becomes 0 to 200 with value 150, the other order would leave the slider at 100.
      s->setRange(panel_.minimum(def.name), panel_.maximum(def.name));
      s->setValue(panel_.value(def.name));
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::SpeedButton:
      static_cast<QAbstractButton*>(b->widget)->setChecked(panel_.checked(def.name));
      break;
    case ControlKind::List: {
      auto* c = static_cast<QComboBox*>(b->widget);
      const int v = panel_.value(def.name);
      // A choice beyond the entries now in the list shows as no selection, while the Panel keeps
      // its number. Once setListItems() brings enough entries, the choice appears again.
      c->setCurrentIndex(v < c->count() ? v : -1);
      break;
    }
    case ControlKind::Colour:
      static_cast<ColorShape*>(b->widget)->setColor(
          fromWinColor(static_cast<WinColor>(panel_.value(def.name))));
      break;
    case ControlKind::Edit: {
      const QString text = qs(panel_.text(def.name));
      if (auto* e = qobject_cast<QPlainTextEdit*>(b->widget)) {
        // Setting the text again would move the cursor and clear the undo history, so equal text
        // is left untouched while the user types.
        if (e->toPlainText() != text) e->setPlainText(text);
      } else if (auto* l = qobject_cast<QLineEdit*>(b->widget)) {
        if (l->text() != text) l->setText(text);
      }
      break;
    }
  }
  syncing_ = wasSyncing;
}

void PanelView::syncAll() {
  for (const auto& [name, b] : bound_) sync(name);
}

// Replaces the entries of a list without losing the Panel's choice. A name that is unknown or not
// a list is ignored.
void PanelView::setListItems(std::string_view control, const QStringList& items) {
  const Bound* b = find(control);
  if (b == nullptr) return;
  auto* c = qobject_cast<QComboBox*>(b->widget);
  if (c == nullptr) return;
  const bool wasSyncing = syncing_;
  syncing_ = true;
  // With a choice of 3, clear() would report index -1 and addItems() then index 0. The guard keeps
  // both from the Panel, and the sync() at the end selects entry 3 again if it exists.
  c->clear();
  c->addItems(items);
  syncing_ = wasSyncing;
  sync(control);
}

// Puts the language's texts on group headers, captions and hints. Values are not touched, so it
// can run again after each change of language.
void PanelView::applyTexts(const LanguageTexts& texts) {
  for (const auto& [objectName, g] : groups_) {
    auto it = groupTitles_.find(objectName);
    if (it != groupTitles_.end()) g->setTitle(qs(texts[it->second]));
  }
  for (const auto& [name, b] : bound_) {
    const ControlDef& def = *b.def;
    // Speed buttons show a drawn icon, so their text goes into the tool tip and the caption steps
    // below are skipped.
    if (const SpeedGlyph* g = speedGlyph(def.name)) {
      b.widget->setToolTip(qs(texts[g->hint]));
      continue;
    }
    if (textIsContent(def.name)) continue;  // the window rewrites their content
    int number = def.captionText;
    // A number from the caption label table replaces the one in the control table. If the result
    // is 0 there is no text, and the control keeps what build() gave it.
    if (const CaptionLabel* c = captionLabel(def.name)) number = c->text;
    if (number == 0) continue;
    switch (def.kind) {
      case ControlKind::CheckBox:
      case ControlKind::RadioButton:
        static_cast<QAbstractButton*>(b.widget)->setText(qs(texts[number]));
        break;
      case ControlKind::Slider:
        // Read-outs are rebuilt with their values by the window; the others show the caption.
        if (b.label != nullptr && findReadout(def.name) == nullptr) {
          b.label->setText(qs(texts[number]));
        }
        break;
      // Lists, swatches and edits carry their text in the separate label, if they have one; their
      // own content stays.
      default:
        if (b.label != nullptr) b.label->setText(qs(texts[number]));
        break;
    }
  }
}

}  // namespace rw
