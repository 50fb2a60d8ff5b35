/*
 * Seeds the generator from the steady clock and clears the fixed mark, which only seed() sets.
 */
#include "app/random.h"

#include <chrono>

namespace rw {

RandomGenerator::RandomGenerator() { seedFromClock(); }

void RandomGenerator::seedFromClock() {
  fixed_ = false;
  seed_(static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
}

void RandomGenerator::seed_(std::uint64_t s) { state_ = s; }

}  // namespace rw
