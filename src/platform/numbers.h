// The program's number conventions: Round is round-half-to-even, Trunc drops the fraction.
#pragma once

#include <cmath>

namespace rw {

// std::lrint follows the current rounding mode, which the program never changes from
// round-to-nearest-even.
inline int Round(double v) { return static_cast<int>(std::lrint(v)); }
inline int Trunc(double v) { return static_cast<int>(v); }

}  // namespace rw
