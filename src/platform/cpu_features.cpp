#include "platform/cpu_features.h"

namespace rw {
namespace {

// Asked once: the answers cannot change while the program runs.
struct Features {
  bool ssse3 = false;
  bool avx2 = false;
  Features() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    ssse3 = __builtin_cpu_supports("ssse3") != 0;
    avx2 = __builtin_cpu_supports("avx2") != 0;
#endif
  }
};

const Features& features() {
  static const Features known;
  return known;
}

}  // namespace

bool cpuHasSsse3() { return features().ssse3; }
bool cpuHasAvx2() { return features().avx2; }

}  // namespace rw
