// The text editor and About windows, and the program's own pictures (About picture,
// window icon).
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace rw {

// The source-text editor: an edit box, a status line, "Update" and a save button.
class TextEditorWindow : public QDialog {
  Q_OBJECT
 public:
  TextEditorWindow(const QString& caption, const QString& text, const QString& status,
                   const QString& saveCaption, int clientWidth, int clientHeight,
                   QWidget* owner);

  QPlainTextEdit* editor() const { return edit_; }
  QLabel* statusLabel() const { return status_; }
  QPushButton* updateButton() const { return update_; }
  QPushButton* saveButton() const { return save_; }

 signals:
  void updateRequested();
  void saveRequested();

 private:
  QPlainTextEdit* edit_;
  QLabel* status_;
  QPushButton* update_;
  QPushButton* save_;
};

// The About window: the picture with the version and attribution lines; a click closes it.
class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  AboutWindow(const QString& caption, const QString& firstLine, const QString& secondLine,
              QWidget* owner);
  QLabel* firstLabel() const { return first_; }
  QLabel* secondLabel() const { return second_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* first_;
  QLabel* second_;
};

inline constexpr int kAboutWidth = 400;
inline constexpr int kAboutHeight = 96;
QPixmap makeAboutPicture();
QPixmap makeIconPixmap(int size);
QIcon makeAppIcon();

}  // namespace rw
