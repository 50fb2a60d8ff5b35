// What every Start command shares: one run at a time, running out of memory reported as a
// message, and the files a finished run leaves behind.
#pragma once

#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/workspace.h"
#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// The files a run writes beside its result, and how much of the result is wanted.
struct EngineOutputs {
  std::optional<std::string> tempResultFile;  // untextured copy for the texture pass
  std::optional<std::string> rowTextFile;     // the characters of every row (text mosaic)
  std::optional<std::string> textResultFile;  // ResultTextLines, for engines with text results
  std::optional<std::string> htmlResultFile;  // ResultHtmlLines
  bool drawPicture = true;  // false: only the text results are wanted
  // Takes the HTML rows, page frame included, as they are made; the result then keeps none.
  std::function<void(std::string_view)> htmlRows;
  // ASCII art: a cell's random draws depend on the seed and the cell alone, so that frames
  // of a movie keep the letters of the cells that do not change.
  bool drawsPerCell = false;
};

// What every start hands back; the result itself is in the workspace (Workspace::result).
struct EngineRun {
  bool completed = false;   // false after a cancel: the partial result is kept
  std::string sizeReadout;  // "Mosaic size: C x R" where the engine has one
  std::string warning;      // a side file that could not be written
  // Set when the run made nothing and left the last result as it was: why, in words for the
  // user, and whether the window keeps quiet about it (text art re-runs at every key).
  std::optional<std::string> declined;
  bool quiet = false;
};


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

// Hands a finished run's raster and placed list to the engine's result.
void keepResult(Workspace& ws, Engine id, Bitmap32&& picture);

// Writes the files a run was asked for. A file that cannot be written never costs the
// finished result: the first failure is kept as a warning for the window to show.
class RunFiles {
 public:
  // The untextured result copy in TempFolder (32-bit BMP); a link at its name is replaced.
  void picture(const Bitmap32& raster, const std::optional<std::string>& path);
  void lines(const std::vector<std::string>& lines, const std::optional<std::string>& path);
  void bytes(const std::string& content, const std::optional<std::string>& path);
  const std::string& warning() const { return warning_; }

 private:
  void note(const Status& s);
  std::string warning_;
};

}  // namespace rw
