// Files a process writes under temporary names (staging files, partly written files) and
// that an interrupt must not leave behind: SIGINT, SIGTERM and SIGHUP remove them, then end
// the process as the signal would have.
#pragma once

#include <string>

namespace rw {

// Installs the handlers; a program's main calls it once, before it writes anything.
void installSignalCleanup();

// `path` is removed if a signal ends the process before forgetTemporaryFile(path). The table
// holds a few hundred paths; beyond that a file is simply not tracked.
void trackTemporaryFile(const std::string& path);
// The file was moved into place or removed: a signal must leave that name alone.
void forgetTemporaryFile(const std::string& path);

}  // namespace rw
