// RunContext: what an engine sees of the window that started it — progress, status, the
// continue flag and event processing. The GUI feeds a progress window from it, the command
// line a terminal bar; the plain context is silent.
#pragma once

#include <atomic>
#include <string>

namespace rw {

class RunContext {
 public:
  virtual ~RunContext() = default;

  virtual void setMaximum(int /*maximum*/) {}
  virtual void setPosition(int /*position*/) {}
  virtual void setStatus(const std::string& /*status*/) {}
  // Lets the owner react between rows (a worker-thread GUI has nothing to do here).
  virtual void processEvents() {}
  // Whether the next processEvents() looks at the raster being drawn: an engine that draws
  // on another core as well brings the raster up to date first.
  virtual bool wantsRasterNow() const { return false; }

  // Cleared by Cancel or Esc; engines stop after the current row or step.
  bool continueFlag() const { return continue_.load(std::memory_order_relaxed); }
  void cancel() { continue_.store(false, std::memory_order_relaxed); }
  void resetContinue() { continue_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> continue_{true};
};

}  // namespace rw
