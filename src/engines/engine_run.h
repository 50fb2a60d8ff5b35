// What every Start command shares: one run at a time, running out of memory reported as a
// message, and the files a finished run leaves behind.
#pragma once

#include <atomic>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// Clears EngineBusy however the run ends.
class BusyGuard {
 public:
  explicit BusyGuard(std::atomic<bool>& flag) : flag_(flag) {}
  ~BusyGuard() { flag_.store(false); }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  std::atomic<bool>& flag_;
};

// Runs `body` unless another run is busy (then `whenBusy` is the answer), with EngineBusy set
// for its duration; running out of memory gives the work rasters back and `outOfMemory`.
template <typename Body, typename R = decltype(std::declval<Body>()())>
R runExclusively(Workspace& ws, R whenBusy, const char* outOfMemory, Body&& body) {
  if (ws.EngineBusy.exchange(true)) return whenBusy;
  BusyGuard busy(ws.EngineBusy);
  try {
    return body();
  } catch (const std::bad_alloc&) {
    ws.ReleaseMemory();
    return Status::error(outOfMemory);
  }
}

inline Status busyRefusal() { return Status::error("Another run is still busy."); }

// Writes the files a run was asked for. A file that cannot be written never costs the
// finished result: the first failure is kept as a warning for the window to show.
class RunFiles {
 public:
  void picture(const Bitmap32& raster, const std::optional<std::string>& path);
  void lines(const std::vector<std::string>& lines, const std::optional<std::string>& path);
  void bytes(const std::string& content, const std::optional<std::string>& path);
  const std::string& warning() const { return warning_; }

 private:
  void note(const Status& s);
  std::string warning_;
};

}  // namespace rw
