// What the processor offers beyond the instructions the build assumes, for code that has a
// faster form where it can. The plain path (parallel::plain()) answers "nothing", and
// RUNEWEAVE_SIMD=scalar|sse2|avx2 caps the answer, so that every form can be run and
// compared on one machine.
#pragma once

namespace rw {

enum class SimdLevel { Scalar, Sse2, Avx2 };

// The widest level that both the processor and the settings allow.
SimdLevel simdLevel();

bool cpuHasSse2();
bool cpuHasSsse3();
bool cpuHasAvx2();

}  // namespace rw
