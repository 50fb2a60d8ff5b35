/*
 * Runs a callable in a forked child and polls for its end, so that a crash or a hang there becomes
 * an error Status here. The result comes back through an Outcome in an anonymous shared mapping,
 * which has to exist before the fork. The parent reads it only after the child has been reaped, so
 * no lock is needed.
 */
#include "platform/isolated_call.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <new>
#include <thread>

namespace rw {
namespace {

// What the child reports: whether `work` succeeded, and its message.
struct Outcome {
  int finished = 0;
  int ok = 0;
  char message[1024] = {};
};

}  // namespace

SharedMemory::SharedMemory(std::size_t bytes) {
  // mmap refuses a length of 0, so at least one byte is mapped; the destructor repeats the same
  // maximum to unmap it.
  void* p = ::mmap(nullptr, std::max<std::size_t>(bytes, 1), PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p != MAP_FAILED) {
    data_ = p;
    size_ = bytes;
  }
}

SharedMemory::~SharedMemory() {
  if (data_ != nullptr) ::munmap(data_, std::max<std::size_t>(size_, 1));
}

Status runIsolated(const std::function<Status()>& work, int timeoutSeconds,
                   const std::string& what) {
  SharedMemory shared(sizeof(Outcome));
  if (!shared.valid()) return Status::error(what + ": not enough memory");
  auto* outcome = new (shared.data()) Outcome;
  const pid_t child = ::fork();
  if (child < 0) return Status::error(what + ": " + std::strerror(errno));
  if (child == 0) {
    // The parent's interrupt handlers clean up the parent's files: not ours to run.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    const Status s = work();
    outcome->ok = s ? 1 : 0;
    // Copies at most 1023 characters; the zeroed last byte keeps a longer message terminated.
    if (!s) std::strncpy(outcome->message, s.message().c_str(), sizeof outcome->message - 1);
    // Set last: a child that ends inside `work`, even with exit code 0, leaves this at 0 and
    // counts as failed.
    outcome->finished = 1;
    ::_exit(0);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    // Returns 0 while the child still runs, which leads on to the deadline check and a short
    // sleep.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return Status::error(what + ": " + std::strerror(errno));
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return Status::error(what + " took too long and was stopped");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status) || outcome->finished == 0) return Status::error(what + " failed");
  if (outcome->ok == 0) return Status::error(outcome->message);
  return Status::ok();
}

}  // namespace rw
