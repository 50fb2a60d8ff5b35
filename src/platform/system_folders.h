// Where a Linux desktop keeps a user's files: home, XDG data and user folders, the
// temporary root, and where the program's shipped data lives.
#pragma once

#include <string>

#include "platform/result.h"

namespace rw {

// RUNEWEAVE_HOME, when set, stands in for the home folder and for every XDG variable, so
// tests and portable installs never touch the real home.
std::string userHome();
std::string xdgDataHome();
// Where this user's caches go: $XDG_CACHE_HOME when absolute, else ~/.cache.
std::string xdgCacheHome();
// The XDG user folder of `kind` ("PICTURES", "DOCUMENTS", "MUSIC", "VIDEOS") from
// user-dirs.dirs, else the usual folder under home.
std::string xdgUserDir(const std::string& kind);
// $TEMP, else $TMPDIR, else /tmp (under RUNEWEAVE_HOME: its "tmp" folder).
std::string temporaryRoot();
// $XDG_RUNTIME_DIR when it names a folder (never under RUNEWEAVE_HOME), else "".
std::string runtimeFolder();
// The name privateTemporaryFolder first tries in `systemTemp`: "runeweave-<user id>".
std::string privateTemporaryName(const std::string& systemTemp);
// A folder for this user's temporary files that no one else can plant files or links in:
// privateTemporaryName in `systemTemp`, created with mode 0700; when that name is taken by
// a link, by another user's folder or by one that others may write to, a "runeweave" folder
// in `runtimeDir` checked the same way. The reason when neither can be used.
Result<std::string> privateTemporaryFolder(const std::string& systemTemp,
                                           const std::string& runtimeDir);
// Deletes everything inside root/relative. The way down from `root` must be real folders:
// a link on it is refused; links inside are removed, never followed.
Status removeContentsBelow(const std::string& root, const std::string& relative);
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
