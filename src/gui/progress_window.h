// The progress window every engine run shows (title, gauge, status line, Cancel), and the
// run context that feeds it from the engine's worker thread.
#pragma once

#include <QDialog>
#include <QImage>
#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/run_context.h"
#include "platform/bitmap32.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace rw {

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  ProgressWindow(const QString& caption, const QString& title, const QString& cancelText,
                 int maximum, QWidget* owner);

  QProgressBar* gauge() const { return gauge_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* rightLabel() const { return right_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Closes the window at the end of its job (not a Cancel).
  void finish();

 signals:
  // Cancel clicked (the window closes) or Escape pressed in it (the window stays).
  void cancelRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* title_;
  QProgressBar* gauge_;
  QLabel* status_;
  QLabel* right_;
  QPushButton* cancel_;
  bool closingByProgram_ = false;
};

// The engine calls these from its worker thread; the signals reach the window on the GUI
// thread through queued connections.
class GuiRunContext : public QObject, public RunContext {
  Q_OBJECT
 public:
  using Hook = std::function<void(GuiRunContext&)>;
  explicit GuiRunContext(QObject* parent = nullptr) : QObject(parent) {}

  void setMaximum(int maximum) override { emit maximumChanged(maximum); }
  void setPosition(int position) override {
    position_.store(position, std::memory_order_relaxed);
    emit positionChanged(position);
  }
  void setStatus(const std::string& status) override {
    emit statusChanged(QString::fromStdString(status));
  }
  // A worker thread has no events to process: it hands the window a reduced copy of the
  // picture so far now and then; tests use the hook to hold a run mid-way.
  void processEvents() override;
  void setHook(Hook hook) { hook_ = std::move(hook); }
  // The raster the engine draws into; read only from the engine's thread, between rows.
  void watchRaster(const Bitmap32* raster) { raster_ = raster; }
  bool wantsRasterNow() const override;
  int position() const { return position_.load(std::memory_order_relaxed); }

 signals:
  void maximumChanged(int maximum);
  void positionChanged(int position);
  void statusChanged(const QString& status);
  void previewReady(const QImage& preview);

 private:
  bool previewDue() const;

  Hook hook_;
  const Bitmap32* raster_ = nullptr;
  std::chrono::steady_clock::time_point lastPreview_ = std::chrono::steady_clock::now();
  mutable std::optional<bool> promisedPreview_;  // what wantsRasterNow() last answered
  std::atomic<int> position_{0};
};

}  // namespace rw
