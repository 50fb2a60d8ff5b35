// The program's number conventions: Round is round-half-to-even, Trunc drops the fraction.
#pragma once

#include <cmath>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace rw {

// Rounds in the current rounding mode, which the program never changes from
// round-to-nearest-even. On x86-64 this is the one instruction the C library's lrint is made
// of, written inline: the call cost more than the rounding in per-cell loops.
inline int Round(double v) {
#if defined(__x86_64__)
  return static_cast<int>(_mm_cvtsd_si64(_mm_set_sd(v)));
#else
  return static_cast<int>(std::lrint(v));
#endif
}
inline int Trunc(double v) { return static_cast<int>(v); }

}  // namespace rw
