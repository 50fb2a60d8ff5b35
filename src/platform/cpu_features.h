// What the processor offers beyond the instructions the build assumes, for code that has a
// faster form where it can.
#pragma once

namespace rw {

bool cpuHasSsse3();
bool cpuHasAvx2();

}  // namespace rw
