/*
 * Fills a menu with checkable entries and reports the user's pick by its zero-based place. No
 * index is stored: the menu's own action list is read back for the checked entry and the count.
 */
#include "gui/numbered_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "gui/qt_util.h"

namespace rw {

NumberedMenu::NumberedMenu(QMenu* menu) : QObject(menu), menu_(menu) {
  // However many entries there are, every one stays reachable.
  menu_->setStyleSheet("QMenu { menu-scrollable: 1; }");
}

void NumberedMenu::setItems(const std::vector<std::string>& captions, int checked) {
  menu_->clear();
  delete group_;
  // The old group is replaced along with the old actions, so the new entries exclude only one
  // another.
  group_ = new QActionGroup(this);
  group_->setExclusive(true);
  for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
    QAction* a = menu_->addAction(qs(captions[static_cast<std::size_t>(i)]));
    a->setCheckable(true);
    a->setActionGroup(group_);
    // The caption is the file's own name: "&" in it is a character, not a mnemonic.
    a->setText(a->text().replace('&', "&&"));
    connect(a, &QAction::triggered, this, [this, i] { emit chosen(i); });
  }
  check(checked);
  menu_->setEnabled(!captions.empty());
}

// An index outside the list clears the mark. setChecked() does not emit triggered, so a check made
// here sends no chosen().
void NumberedMenu::check(int index) {
  const QList<QAction*> items = menu_->actions();
  if (index >= 0 && index < items.size()) {
    items[index]->setChecked(true);
  } else if (QAction* current = group_ ? group_->checkedAction() : nullptr) {
    current->setChecked(false);
  }
}

int NumberedMenu::checked() const {
  const QList<QAction*> items = menu_->actions();
  for (int i = 0; i < items.size(); ++i) {
    if (items[i]->isChecked()) return i;
  }
  return -1;
}

int NumberedMenu::count() const { return static_cast<int>(menu_->actions().size()); }

}  // namespace rw
