/*
 * Finds folders from environment variables, the password database and /proc, makes or empties
 * private folders, and reads memory figures. Nothing is cached: the lookups read the environment
 * again on each call, and those for home, XDG and temporary folders test the portable root before
 * anything else. They return plain strings and do not create the folder. The functions that change
 * the disk report through Status or Result; clearing works down through open folder descriptors,
 * so that what was checked is also what gets emptied.
 */
#include "platform/system_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

// An unset variable and one set to nothing both give "", so callers only test empty().
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

std::string portableRoot() { return env("RUNEWEAVE_HOME"); }

}  // namespace

std::string userHome() {
  if (auto root = portableRoot(); !root.empty()) return root;
  if (auto home = env("HOME"); !home.empty()) return home;
  // getpwuid hands out static storage; returning a string copies the folder before a later call
  // can overwrite it.
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/tmp";
}

std::string xdgDataHome() {
  if (portableRoot().empty()) {
    // A relative value counts as unset, as the XDG rules ask: "data" falls through to the folder
    // under home.
    if (auto v = env("XDG_DATA_HOME"); !v.empty() && v[0] == '/') return v;
  }
  return userHome() + "/.local/share";
}

std::string xdgCacheHome() {
  if (portableRoot().empty()) {
    if (auto v = env("XDG_CACHE_HOME"); !v.empty() && v[0] == '/') return v;
  }
  return userHome() + "/.cache";
}

constexpr std::uint64_t kLargestUserDirsFile = 1 << 16;

// Returns the first usable entry of the user's file. With home /home/a, the line
// XDG_PICTURES_DIR="$HOME/Bilder/" gives /home/a/Bilder.
std::string xdgUserDir(const std::string& kind) {
  const std::string home = userHome();
  std::string configHome = portableRoot().empty() ? env("XDG_CONFIG_HOME") : std::string();
  // Covers three cases at once: portable root set, variable unset, variable relative.
  if (configHome.empty() || configHome[0] != '/') configHome = home + "/.config";
  std::string dirs;
  readWholeFile(configHome + "/user-dirs.dirs", kLargestUserDirsFile, dirs);  // none: defaults
  const std::string key = "XDG_" + kind + "_DIR=";
  for (const std::string_view line : textLines(dirs)) {
    // The key must open the line, which also passes over lines commented out with '#'.
    if (!line.starts_with(key)) continue;
    std::string value(line.substr(key.size()));
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // Quotes go first because $HOME is looked for at the very front of the value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // 5 is the length of "$HOME"; the slash after it stays and joins the two parts.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // An empty or relative value does not end the search; a later line with the same key may still
    // serve. Trailing slashes are dropped, but "/" itself is kept.
    if (!value.empty() && value[0] == '/') {
      while (value.size() > 1 && value.back() == '/') value.pop_back();
      return value;
    }
  }
  // The first letter stays and the rest is lowered: "PICTURES" becomes "Pictures". The cast to
  // unsigned char is needed because tolower is undefined for negative values.
  std::string fallback = kind.empty() ? std::string() : kind.substr(0, 1);
  for (std::size_t i = 1; i < kind.size(); ++i) {
    fallback += static_cast<char>(std::tolower(static_cast<unsigned char>(kind[i])));
  }
  return home + "/" + fallback;
}

std::string temporaryRoot() {
  if (auto root = portableRoot(); !root.empty()) return root + "/tmp";
  for (const char* name : {"TEMP", "TMPDIR"}) {
    if (auto v = env(name); !v.empty()) return v;
  }
  return "/tmp";
}

// An empty result makes privateTemporaryFolder do without its second choice.
std::string runtimeFolder() {
  if (!portableRoot().empty()) return {};
  const std::string dir = env("XDG_RUNTIME_DIR");
  return !dir.empty() && dir[0] == '/' ? dir : std::string();
}

// Uses the effective user id, the same one usePrivateFolder compares the owner with, so users
// sharing one temporary root get different names.
std::string privateTemporaryName(const std::string& systemTemp) {
  return systemTemp + "/runeweave-" + std::to_string(::geteuid());
}

namespace {

// Creates `path` as a private folder, or accepts it when it already is one of ours.
Status usePrivateFolder(const std::string& path) {
  // Creating first and asking afterwards leaves no gap between a test and the creation. EEXIST
  // says only that the name is taken, perhaps by a file or a link, so the checks below decide.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return Status::error("Cannot create the folder '" + path + "': " + std::strerror(errno));
  }
  struct stat st;
  // lstat describes the name itself: a link to a folder shows up as a link and fails the folder
  // test.
  if (::lstat(path.c_str(), &st) != 0) {
    return Status::error("Cannot use the folder '" + path + "': " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) return Status::error("'" + path + "' is not a folder.");
  if (st.st_uid != ::geteuid()) return Status::error("'" + path + "' belongs to another user.");
  // Where others could have written, they could have planted files or links already.
  if ((st.st_mode & 022) != 0) return Status::error("Others may write to '" + path + "'.");
  // Only others' reading is left to take away: the pictures in it are the user's.
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    return Status::error("Cannot make '" + path + "' private: " + std::strerror(errno));
  }
  return Status::ok();
}

// Empties the open folder `dir`; links are removed as names, never followed.
bool removeContentsAt(int dir) {
  // closedir closes the descriptor it was given, so the listing gets a duplicate and `dir` stays
  // open for unlinkat and for the caller.
  DIR* listing = ::fdopendir(::dup(dir));
  if (listing == nullptr) return false;
  bool ok = true;
  while (dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // Without AT_REMOVEDIR this removes files and links but fails on folders; only what it could
    // not remove is opened below.
    if (::unlinkat(dir, name, 0) == 0) continue;
    const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      ok = false;
      continue;
    }
    // The call stands left of && so that it runs even after an earlier failure; as much as
    // possible is deleted.
    ok = removeContentsAt(sub) && ok;
    ::close(sub);
    // Removes only an empty folder, so it has to follow the recursion.
    if (::unlinkat(dir, name, AT_REMOVEDIR) != 0) ok = false;
  }
  ::closedir(listing);
  return ok;
}

}  // namespace

Result<std::string> privateTemporaryFolder(const std::string& systemTemp,
                                           const std::string& runtimeDir) {
  std::error_code ec;
  // The error code is not looked at: if the parent is still missing, mkdir in usePrivateFolder
  // fails and gives the reason.
  fs::create_directories(systemTemp, ec);
  const std::string first = privateTemporaryName(systemTemp);
  Status firstStatus = usePrivateFolder(first);
  if (firstStatus) return first;
  if (!runtimeDir.empty()) {
    const std::string second = runtimeDir + "/runeweave";
    if (usePrivateFolder(second)) return second;
  }
  // When both places fail, the caller gets the reason for the first.
  return firstStatus;
}

// Opens one path part at a time relative to the folder before it: for "a/b" root, then a, then b.
// O_NOFOLLOW applies at each step. An empty `relative` has no parts, so the contents of `root`
// itself are deleted.
Status removeContentsBelow(const std::string& root, const std::string& relative) {
  int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return Status::error("Cannot open '" + root + "': " + std::strerror(errno));
  std::string walked = root;
  for (const auto& part : fs::path(relative)) {
    walked.append("/").append(part.string());
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved at once, since close may overwrite errno.
    const int e = errno;
    ::close(dir);
    if (next < 0) {
      if (e == ENOENT) return Status::ok();  // nothing to clear
      return Status::error("Refusing to clear '" + walked + "': " +
                           (e == ELOOP || e == ENOTDIR ? "it is a link or no folder"
                                                       : std::strerror(e)) + ".");
    }
    dir = next;
  }
  const bool ok = removeContentsAt(dir);
  ::close(dir);
  if (!ok) return Status::error("Cannot delete everything in '" + walked + "'.");
  return Status::ok();
}

std::string executableFolder() {
  std::error_code ec;
  // The kernel's link to the running program, independent of the working directory and of how the
  // program was started.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

std::string shippedDataFolder() {
  if (auto v = env("RUNEWEAVE_DATA"); !v.empty()) return v;
  std::error_code ec;
  // An installed program finds share/runeweave next to its bin folder.
  const fs::path beside = fs::path(executableFolder()) / ".." / "share" / "runeweave";
  // Resolves the "..": /usr/bin/../share/runeweave is returned as /usr/share/runeweave.
  if (fs::is_directory(beside, ec)) return fs::weakly_canonical(beside, ec).string();
#ifdef RW_SOURCE_DATA_DIR
  if (fs::is_directory(RW_SOURCE_DATA_DIR, ec)) return RW_SOURCE_DATA_DIR;
#endif
#ifdef RW_INSTALLED_DATA_DIR
  return RW_INSTALLED_DATA_DIR;
#else
  return "data";
#endif
}

namespace {

// A file of /proc, which states no size of its own.
std::string readProcFile(const char* path) {
  std::string text;
  const FilePtr in(std::fopen(path, "re"));
  if (!in) return text;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, in.get())) text.append(buffer, n);
  return text;
}

}  // namespace

// A figure that cannot be read or parsed leaves its field at 0.
MemoryStatus ReadMemoryStatus() {
  MemoryStatus status;
  const std::string meminfo = readProcFile("/proc/meminfo");
  long long kb = 0;
  if (const std::size_t at = meminfo.find("MemAvailable:"); at != std::string::npos &&
      std::sscanf(meminfo.c_str() + at, "MemAvailable: %lld", &kb) == 1) {
    // The kernel states kB: 8388608 becomes 8192 MB.
    status.AvailableMB = static_cast<int>(std::lrint(kb / 1024.0));
  }
  long long pages = 0;
  long long resident = 0;
  // The second number counts resident pages: 25600 pages of 4096 bytes are 100 MB.
  if (std::sscanf(readProcFile("/proc/self/statm").c_str(), "%lld %lld", &pages, &resident) == 2) {
    const double bytes = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
    status.UsedMB = static_cast<int>(std::lrint(bytes / 1024.0 / 1024.0));
  }
  return status;
}

double peakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace rw
