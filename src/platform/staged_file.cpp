#include "platform/staged_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "platform/signal_cleanup.h"

namespace rw {
namespace {

// The file a chain of links ends at, which need not exist yet (a shell's "> link" creates it).
Result<std::string> followLinks(const std::string& target) {
  std::string path = target;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), PATH_MAX);
    if (n < 0) return Status::error("Cannot follow the link '" + target + "': " + std::strerror(errno));
    std::string next(buffer.data(), static_cast<std::size_t>(n));
    path = next.starts_with('/') ? next : folderOf(path) + "/" + next;
  }
  return Status::error("Cannot follow the link '" + target + "': too many levels of links");
}

// Copies the staging file's content over the destination's, keeping the destination's inode.
Status copyIntoPlace(const StagedFile& file) {
  const int in = ::open(file.staging.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Status::error("Cannot read '" + file.staging + "': " + std::strerror(errno));
  const int out = ::open(file.destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return Status::error("Cannot write '" + file.destination + "': " + std::strerror(e));
  }
  std::vector<char> buffer(1 << 16);
  bool written = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      written = false;
      break;
    }
    for (ssize_t done = 0; done < n && written;) {
      const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) written = false;
      else done += w;
    }
    if (!written) break;
  }
  const int e = errno;
  ::close(in);
  if (::close(out) != 0 && written) written = false;
  if (!written) {
    return Status::error("Cannot write '" + file.destination + "': " + std::strerror(e) +
                         ". The whole result is kept in '" + file.staging + "'.");
  }
  ::unlink(file.staging.c_str());
  return Status::ok();
}

}  // namespace

Result<StagedFile> createStagingFile(const std::string& target) {
  if (target.empty()) return Status::error("Cannot write a file without a name.");
  Result<std::string> destination = followLinks(target);
  if (!destination) return destination.status();
  StagedFile file;
  file.destination = *destination;
  struct stat st;
  if (::stat(file.destination.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      return Status::error("Cannot write '" + target +
                           "': it is not an ordinary file (a folder, device or pipe).");
    }
    if (::access(file.destination.c_str(), W_OK) != 0) {
      return Status::error("Cannot write '" + target + "': the file is read-only.");
    }
    file.replaces = true;
    file.mode = st.st_mode & 07777;
    file.owner = st.st_uid;
    file.group = st.st_gid;
    file.hardLinked = st.st_nlink > 1;
  }
  // A short name of our own keeps names near the length limit legal; mkstemp creates it
  // exclusively, so nothing planted under a guessed name can be written through.
  std::string pattern = folderOf(file.destination) + "/.rw-staged-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR) {
      return Status::error("Cannot write '" + target + "': the folder '" +
                           folderOf(file.destination) + "' does not exist.");
    }
    return Status::error("Cannot write '" + target + "': " + std::strerror(e));
  }
  ::close(fd);
  file.staging = name.data();
  trackTemporaryFile(file.staging);
  return file;
}

Status commitStagingFile(const StagedFile& file) {
  if (file.hardLinked) {
    // Kept, even on failure: the staging file may be the only whole copy then.
    forgetTemporaryFile(file.staging);
    return copyIntoPlace(file);
  }
  const mode_t mode = file.replaces ? file.mode : newFileMode();
  ::chmod(file.staging.c_str(), mode);
  if (file.replaces) {
    // Only root may give a file away; anyone else keeps their own ownership, as an editor does.
    if (::chown(file.staging.c_str(), file.owner, file.group) != 0) {
      ::chmod(file.staging.c_str(), mode);
    }
  }
  if (std::rename(file.staging.c_str(), file.destination.c_str()) != 0) {
    return Status::error("Cannot write '" + file.destination + "': " + std::strerror(errno));
  }
  forgetTemporaryFile(file.staging);
  return Status::ok();
}

void discardStagingFile(const StagedFile& file) {
  ::unlink(file.staging.c_str());
  forgetTemporaryFile(file.staging);
}

}  // namespace rw
