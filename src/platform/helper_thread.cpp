#include "platform/helper_thread.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>

namespace rw::helper_detail {

struct Placement {
  cpu_set_t allowed;  // the maker's cores, given back to the helper once it runs
  cpu_set_t away;     // the same without the maker's present core
  std::atomic<bool> placed{false};
};

std::shared_ptr<Placement> preparePlacement() {
  auto placement = std::make_shared<Placement>();
  CPU_ZERO(&placement->allowed);
  if (::sched_getaffinity(0, sizeof placement->allowed, &placement->allowed) != 0) return nullptr;
  const int here = ::sched_getcpu();
  placement->away = placement->allowed;
  if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &placement->away);
  if (CPU_COUNT(&placement->away) == 0) return nullptr;
  return placement;
}

void placeAway(Placement& placement, std::thread& thread) {
  // A failed move only leaves the thread where the scheduler put it.
  ::pthread_setaffinity_np(thread.native_handle(), sizeof placement.away, &placement.away);
  placement.placed.store(true, std::memory_order_release);
}

void settle(Placement& placement) {
  // Given back before the move, the cores would be taken away again for good.
  while (!placement.placed.load(std::memory_order_acquire)) std::this_thread::yield();
  ::sched_setaffinity(0, sizeof placement.allowed, &placement.allowed);
}

}  // namespace rw::helper_detail
