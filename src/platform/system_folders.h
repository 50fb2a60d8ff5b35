// Where a Linux desktop keeps a user's files: home, XDG data and user folders, the
// temporary root, and where the program's shipped data lives.
#pragma once

#include <string>

namespace rw {

// RUNEWEAVE_HOME, when set, stands in for the home folder and for every XDG variable, so
// tests and portable installs never touch the real home.
std::string userHome();
std::string xdgDataHome();
// The XDG user folder of `kind` ("PICTURES", "DOCUMENTS", "MUSIC", "VIDEOS") from
// user-dirs.dirs, else the usual folder under home.
std::string xdgUserDir(const std::string& kind);
// $TEMP, else $TMPDIR, else /tmp (under RUNEWEAVE_HOME: its "tmp" folder).
std::string temporaryRoot();
// The shipped data folder: RUNEWEAVE_DATA, the source tree's data/ when run from a build,
// else the installed share/runeweave.
std::string shippedDataFolder();
// Folder of the running executable, with a trailing slash.
std::string executableFolder();

struct MemoryStatus {
  int AvailableMB = 0;
  int UsedMB = 0;
};
// Available physical memory and this process's resident size, in MB (rounded).
MemoryStatus ReadMemoryStatus();
// Peak resident size of this process in MB, for benchmarks.
double peakResidentMB();

}  // namespace rw
