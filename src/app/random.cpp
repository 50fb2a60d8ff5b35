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

// splitmix64: tiny, fast and of good quality for picking characters and offsets.
std::uint64_t RandomGenerator::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int RandomGenerator::operator()(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}

}  // namespace rw
