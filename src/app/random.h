// The program's one pseudo-random generator. Seedable so that runs can be repeated
// (the command line's --seed, every test); seeded from the clock otherwise.
#pragma once

#include <cstdint>

namespace rw {

class RandomGenerator {
 public:
  RandomGenerator();  // seeded from the clock
  explicit RandomGenerator(std::uint64_t s) { seed(s); }

  void seed(std::uint64_t s) {
    seed_(s);
    fixed_ = true;
  }
  void seedFromClock();
  // Seeded with a number (--seed, tests): a run then never reseeds from the clock.
  bool seededFixed() const { return fixed_; }
  // Uniform integer 0 .. n-1; 0, without a draw, when n <= 0.
  int operator()(int n) {
    if (n <= 0) return 0;
    return scaled(mix(state_ += kIncrement), n);
  }
  // operator()(n), n > 0, when `take`; otherwise no draw and a value to ignore. Without a
  // branch, for loops whose data decide which steps draw.
  int drawIf(bool take, int n) {
    const std::uint64_t next = state_ + kIncrement;
    state_ = take ? next : state_;
    return scaled(mix(next), n);
  }
  // Moves on as `draws` calls with n > 0 would, at once.
  void skip(std::uint64_t draws) { state_ += draws * kIncrement; }

 private:
  static constexpr std::uint64_t kIncrement = 0x9E3779B97F4A7C15ull;
  void seed_(std::uint64_t s);
  // splitmix64: tiny, fast and of good quality for picking characters and offsets.
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  static int scaled(std::uint64_t bits, int n) {
    return static_cast<int>(((bits >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }
  std::uint64_t state_ = 0;
  bool fixed_ = false;
};

}  // namespace rw
