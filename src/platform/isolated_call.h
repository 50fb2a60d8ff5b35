// Third-party code that a hostile file can bring down (a library that aborts on bad values,
// one that tears down global state it shares with us) run in a child process: a crash there
// becomes an error message here, and the libraries it loads never enter this process.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/result.h"

namespace rw {

// Memory that a child of this process writes and this process reads afterwards.
class SharedMemory {
 public:
  explicit SharedMemory(std::size_t bytes);
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  bool valid() const { return data_ != nullptr; }
  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// Runs `work` in a forked child and gives its status back. A child that crashes, or runs
// longer than `timeoutSeconds` (then it is killed), gives an error naming `what`. The child
// shares nothing with this process but what `work` writes into a SharedMemory; it ends
// without running this process's exit handlers.
Status runIsolated(const std::function<Status()>& work, int timeoutSeconds,
                   const std::string& what);

}  // namespace rw
