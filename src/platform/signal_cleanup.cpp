#include "platform/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace rw {
namespace {

// A signal handler may not allocate or lock, so the paths live in a fixed table whose slots
// are claimed and released with atomic state changes only.
enum SlotState : int { kFree, kFilling, kLive };
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};
constexpr int kSlotCount = 512;
// Constant-initialised, so the two megabytes stay untouched zero pages until a file is
// tracked, instead of being written at every start.
constinit Slot slots[kSlotCount];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeTrackedFiles(int signal) {
  for (Slot& slot : slots) {
    if (slot.state.load() == kLive) ::unlink(slot.path);
  }
  // SA_RESETHAND restored the default action; the signal, blocked while this runs, ends the
  // process as soon as the handler returns.
  ::raise(signal);
}

}  // namespace

void installSignalCleanup() {
  static_assert(std::atomic<int>::is_always_lock_free);
  struct sigaction action {};
  action.sa_handler = removeTrackedFiles;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESETHAND;
  for (int s : kSignals) {
    struct sigaction old {};
    // A signal the caller's parent chose to ignore (nohup) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void trackTemporaryFile(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (Slot& slot : slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kLive);
    return;
  }
}

void forgetTemporaryFile(const std::string& path) {
  for (Slot& slot : slots) {
    if (slot.state.load() != kLive || path != slot.path) continue;
    int expected = kLive;
    if (slot.state.compare_exchange_strong(expected, kFree)) return;
  }
}

}  // namespace rw
