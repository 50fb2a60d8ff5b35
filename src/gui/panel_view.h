// The parameter pages, built from the Panel table: every control of every page, grouped in
// roll-up boxes, bound both ways to the Panel model. The window adds the few widgets that
// carry no value (buttons, lamps, labels) at the places it chooses.
#pragma once

#include <QFrame>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_texts.h"
#include "app/panel.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace rw {

// A group box whose content rolls up under its title bar.
class RollUpGroup : public QFrame {
  Q_OBJECT
 public:
  explicit RollUpGroup(QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const;
  QVBoxLayout* body() const { return bodyLayout_; }
  void setRolledUp(bool rolledUp);
  bool rolledUp() const { return rolledUp_; }

 signals:
  void rolledUpChanged(bool rolledUp);

 private:
  QToolButton* header_;
  QString title_;
  QWidget* bodyWidget_;
  QVBoxLayout* bodyLayout_;
  bool rolledUp_ = false;
};

// A small colour swatch that asks for a colour when clicked.
class ColorShape : public QFrame {
  Q_OBJECT
 public:
  explicit ColorShape(QWidget* parent = nullptr);
  void setColor(const QColor& colour);
  QColor color() const { return colour_; }
  QSize sizeHint() const override { return {44, 22}; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QColor colour_;
};

class PanelView : public QObject {
  Q_OBJECT
 public:
  explicit PanelView(Panel& panel, QObject* parent = nullptr);

  // The page of a parameter panel (Mosaic .. Tools, and the density-mask tools).
  QWidget* page(PanelPage page) const;

  QWidget* widget(std::string_view control) const;
  // The caption or read-out label of a control (nullptr for boxes that carry their caption).
  QLabel* label(std::string_view control) const;
  // The row holding a control's caption, for lamps or buttons beside it.
  QHBoxLayout* captionRow(std::string_view control) const;
  RollUpGroup* group(std::string_view objectName) const;
  std::vector<RollUpGroup*> groups() const;

  // Puts `w` right below (or above) a control's row.
  void insertAfter(std::string_view control, QWidget* w);
  void insertBefore(std::string_view control, QWidget* w);
  // Moves a control's row right below another control's row of the same group.
  void moveAfter(std::string_view control, std::string_view anchor);
  // A further group box on a page, placed before the group `beforeObjectName` (or at the end).
  RollUpGroup* addGroup(PanelPage page, const char* objectName, int titleText,
                        std::string_view beforeObjectName = {});

  // Widget <- Panel, without signalling back.
  void sync(std::string_view control);
  void syncAll();

  // Group titles, control captions, hints, fixed list items.
  void applyTexts(const LanguageTexts& texts);
  void setListItems(std::string_view control, const QStringList& items);

 private:
  struct Bound {
    const ControlDef* def = nullptr;
    QWidget* widget = nullptr;
    QLabel* label = nullptr;
    QWidget* row = nullptr;
    QHBoxLayout* captionRow = nullptr;
  };
  void build();
  QWidget* buildControl(const ControlDef& def, Bound& bound);
  void connectControl(const ControlDef& def, QWidget* widget);
  const Bound* find(std::string_view control) const;
  void insertNear(std::string_view control, QWidget* w, int offset);

  Panel& panel_;
  std::map<PanelPage, QWidget*> pages_;
  std::map<PanelPage, QVBoxLayout*> pageLayouts_;
  std::map<std::string, Bound, std::less<>> bound_;
  std::map<std::string, RollUpGroup*, std::less<>> groups_;
  std::map<std::string, int, std::less<>> groupTitles_;  // object name -> language text
  bool syncing_ = false;
};

}  // namespace rw
