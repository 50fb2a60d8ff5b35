// A submenu of numbered radio items ("1.  name"), one of them checked, that scrolls when it
// is longer than the screen: the project list and the two recent-file lists.
#pragma once

#include <QObject>

#include <string>
#include <vector>

class QActionGroup;
class QMenu;

namespace rw {

class NumberedMenu : public QObject {
  Q_OBJECT
 public:
  explicit NumberedMenu(QMenu* menu);

  // Replaces every item; `checked` < 0 checks none.
  void setItems(const std::vector<std::string>& captions, int checked);
  void check(int index);
  int checked() const;
  int count() const;
  QMenu* menu() const { return menu_; }

 signals:
  void chosen(int index);

 private:
  QMenu* menu_;
  QActionGroup* group_ = nullptr;
};

}  // namespace rw
