#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "platform/parallel.h"

extern char** environ;

namespace rw {

Status openWithDesktop(const std::string& path) {
  // "--" is not understood by xdg-open; a path starting with "-" is made relative instead,
  // so it can never be read as an option.
  const std::string target = (!path.empty() && path[0] == '-') ? "./" + path : path;
  char program[] = "xdg-open";
  std::string argument = target;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    return Status::error("Cannot open '" + path + "': " + std::strerror(rc));
  }
  // Some desktops keep xdg-open running as long as the viewer; reap it aside so neither a
  // zombie stays nor the caller waits.
  parallel::detached([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  });
  return Status::ok();
}

}  // namespace rw
