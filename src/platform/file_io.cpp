#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/utf.h"

namespace rw {
namespace {

constexpr std::size_t kMaxFileNameBytes = 255;  // NAME_MAX of the common Linux file systems

}  // namespace

Status writeFileAtomically(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  // The temporary file hides beside the target under a name that says whose it is; a target
  // name already near the 255-byte limit of a file name gets a short fixed one instead.
  std::string tempName = target.filename().string();
  tempName.insert(0, 1, '.').append(".XXXXXX");
  if (tempName.size() > kMaxFileNameBytes) tempName = ".runeweave.XXXXXX";
  std::string temp = (target.parent_path().empty() ? std::string(".") : target.parent_path().string()) +
                     "/" + tempName;
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    return Status::error("Cannot write '" + path + "': " + std::strerror(errno));
  }
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Status::error("Cannot write '" + path + "': " + std::strerror(error));
  };
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // mkstemp creates 0600; a result file should be as readable as any other document.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Status::error("Cannot write '" + path + "': " + std::strerror(error));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Status::error("Cannot write '" + path + "': " + std::strerror(error));
  }
  return Status::ok();
}

std::string joinCrLf(const std::u32string* lines, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += toUtf8(lines[i]);
    out += "\r\n";
  }
  return out;
}

}  // namespace rw
