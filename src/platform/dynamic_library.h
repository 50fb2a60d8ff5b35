// Libraries opened at their first use instead of at start-up: the command line's runs are
// short, and a library that only one rarely used feature needs should not slow every run.
#pragma once

#include <dlfcn.h>

namespace rw {

// The library by its versioned name, with its own dependencies kept apart from ours (a
// program that links some of them statically keeps its copy); nullptr when not installed.
inline void* openLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

// Looks `name` up in `library` and its dependencies; false when missing.
template <typename Function>
bool bindSymbol(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace rw
