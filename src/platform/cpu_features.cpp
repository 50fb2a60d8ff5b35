/*
 * Combines the processor's abilities with the configured cap into one answer, worked out at the
 * first query and shared by the four query functions.
 */
#include "platform/cpu_features.h"

#include <cstdlib>
#include <cstring>

#include "platform/parallel.h"

namespace rw {
namespace {

SimdLevel cap() {
  // The plain path wins over the environment variable; an unset or unrecognised value there sets
  // no cap.
  if (parallel::plain()) return SimdLevel::Scalar;
  const char* value = std::getenv("RUNEWEAVE_SIMD");
  if (value == nullptr) return SimdLevel::Avx2;
  if (std::strcmp(value, "scalar") == 0) return SimdLevel::Scalar;
  if (std::strcmp(value, "sse2") == 0) return SimdLevel::Sse2;
  return SimdLevel::Avx2;
}

// Asked once: the answers cannot change while the program runs.
struct Features {
  SimdLevel level = SimdLevel::Scalar;
  bool ssse3 = false;
  Features() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const SimdLevel allowed = cap();
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    const bool sse2 = __builtin_cpu_supports("sse2") != 0;
    if (allowed == SimdLevel::Avx2 && avx2) {
      level = SimdLevel::Avx2;
    } else if (allowed != SimdLevel::Scalar && sse2) {
      // Also reached when AVX2 is allowed but the processor lacks it.
      level = SimdLevel::Sse2;
    }
    // Hangs on the level not being Scalar, so a cap of sse2 still lets SSSE3 be reported.
    ssse3 = level != SimdLevel::Scalar && __builtin_cpu_supports("ssse3") != 0;
#endif
  }
};

const Features& features() {
  static const Features known;
  return known;
}

}  // namespace

SimdLevel simdLevel() { return features().level; }
// Relies on the enumerators being declared from narrowest to widest.
bool cpuHasSse2() { return features().level >= SimdLevel::Sse2; }
bool cpuHasSsse3() { return features().ssse3; }
bool cpuHasAvx2() { return features().level == SimdLevel::Avx2; }

}  // namespace rw
