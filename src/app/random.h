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
  // Uniform integer 0 .. n-1; 0 when n <= 0.
  int operator()(int n);

 private:
  void seed_(std::uint64_t s);
  std::uint64_t next();
  std::uint64_t state_ = 0;
  bool fixed_ = false;
};

}  // namespace rw
