/*
 * Reads whole ordinary files and replaces files through a temporary one that is renamed over the
 * target. In AtomicFileWriter the state that matters is file_, the stream, and tempPath_, which is
 * set while a temporary file is owed a rename or a removal. The calls run open(), then writes to
 * file() or by name after releaseToPath(), then commit(). Errors pass through fail(), which
 * discards before it words the message. The remaining functions are small path, mode and text
 * helpers.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/signal_cleanup.h"
#include "platform/utf.h"

namespace rw {

namespace {

// Read once, at the first call; a later umask change is not seen. 022 stands when /proc gives no
// Umask line.
mode_t processUmask() {
  static const mode_t mask = [] {
    mode_t m = 022;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
          m = static_cast<mode_t>(value);
          break;
        }
      }
      std::fclose(f);
    }
    return m;
  }();
  return mask;
}

}  // namespace

Result<ReadableFile> openRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    return Status::error(e == ENOENT ? "the file does not exist" : std::strerror(e));
  }
  // fstat asks about the descriptor, so the file checked is the one opened even if the path is
  // renamed meanwhile.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::error("it is not an ordinary file (a folder, device or pipe)");
  }
  // Reads of an ordinary file never wait; the flag only mattered for opening.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  ReadableFile opened;
  opened.file.reset(::fdopen(fd, "rb"));
  // The stream owns the descriptor only once fdopen succeeds; until then it must be closed by
  // hand.
  if (!opened.file) {
    const int e = errno;
    ::close(fd);
    return Status::error(std::strerror(e));
  }
  opened.size = static_cast<std::uint64_t>(st.st_size);
  return opened;
}

FilePtr reopenForReading(FILE* file) {
  const int fd = ::fileno(file);
  if (fd < 0) return nullptr;
  // Opening the /proc entry gives a new file offset, where dup() would share the old one.
  const int again = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (again < 0) return nullptr;
  FilePtr stream(::fdopen(again, "rb"));
  if (!stream) ::close(again);
  return stream;
}

std::vector<std::string_view> textLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // "a\n\nb\n" gives "a", "" and "b": start goes 0, 2, 3, then 5, which is the size and ends the
  // loop. The views point into `text`, which must outlive them.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool readWholeFile(const std::string& path, std::uint64_t largest, std::string& into) {
  into.clear();
  Result<ReadableFile> in = openRegularFile(path);
  // The size is checked before the resize, so `largest` also bounds the memory taken.
  if (!in || in->size == 0 || in->size > largest) return false;
  into.resize(static_cast<std::size_t>(in->size));
  if (std::fread(into.data(), 1, into.size(), in->file.get()) != into.size()) into.clear();
  return !into.empty();
}

void removeIfLink(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(path.c_str());
}

// With umask 022 this is 0644.
mode_t newFileMode() { return 0666 & ~processUmask(); }

std::string fileStamp(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  // The nanoseconds are not zero-padded, so stamps are for comparing as equal or not, never as
  // numbers.
  return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_size);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

AtomicFileWriter::AtomicFileWriter(std::string target, std::string what)
    : target_(std::move(target)), what_(std::move(what)), destination_(target_) {}

std::string AtomicFileWriter::writeError(const std::string& why) const {
  std::string message = "Cannot write " + what_ + " '" + target_ + "'";
  if (!why.empty()) message += ": " + why;
  return message;
}

Status AtomicFileWriter::open() {
  if (target_.empty()) return fail("no file name given");
  // Writing through a symbolic link replaces the file it points to, not the link.
  struct stat st;
  if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(target_.c_str(), nullptr)) {
      destination_ = real;
      std::free(real);
    }
  }
  std::string pattern = destination_ + ".part-XXXXXX";
  const std::size_t slash = destination_.find_last_of('/');
  const std::size_t baseLength =
      destination_.size() - (slash == std::string::npos ? 0 : slash + 1);
  // The suffix is 12 bytes: with a NAME_MAX of 255, a base name of 243 still takes it, while 244
  // falls back to a bare ".part-XXXXXX" in the same folder.
  if (baseLength + 12 > NAME_MAX)  // the suffix would make a legal name too long
    pattern = (slash == std::string::npos ? std::string() : destination_.substr(0, slash + 1)) +
              ".part-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR)
      return fail("the folder '" + folderOf(destination_) + "' does not exist");
    return fail(std::strerror(e));
  }
  tempPath_ = name.data();
  trackTemporaryFile(tempPath_);
  file_ = fdopen(fd, "wb");
  if (!file_) {
    // discard() sees no stream here, so the descriptor is closed separately; fail() still removes
    // the file through tempPath_.
    const int e = errno;
    ::close(fd);
    return fail(std::strerror(e));
  }
  buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  // setvbuf must precede any output, and buffer_ must live until the stream is closed.
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
  return Status::ok();
}


// tempPath_ stays set, so commit() or discard() still deals with the file.
std::string AtomicFileWriter::releaseToPath() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  return tempPath_;
}

// `err` arrives by value, so the calls in discard() cannot overwrite the reason. When it is
// nonzero, `detail` is not used.
Status AtomicFileWriter::fail(const std::string& detail, int err) {
  discard();
  if (err == 0) return Status::error(writeError(detail));
  return Status::error(writeError(std::strerror(err)));
}


Status AtomicFileWriter::commit() {
  if (tempPath_.empty()) return fail("the file was not opened");
  // ferror remembers an earlier failed write even when this flush succeeds. EIO fills in for a
  // zero errno, which would leave the message without a reason.
  if (file_ && (std::fflush(file_) != 0 || std::ferror(file_))) return fail("", errno ? errno : EIO);
  struct stat st;
  // mkstemp creates the file with mode 0600, so it takes the replaced file's permissions, or a new
  // file's.
  const mode_t mode = (::stat(destination_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                          ? (st.st_mode & 07777)
                          : newFileMode();
  ::chmod(tempPath_.c_str(), mode);
  if (file_) {
    const int closed = std::fclose(file_);
    // The stream is gone even when fclose fails; cleared first, it is not closed again by
    // discard().
    file_ = nullptr;
    if (closed != 0) return fail("", errno ? errno : EIO);
  }
  if (std::rename(tempPath_.c_str(), destination_.c_str()) != 0) return fail("", errno);
  forgetTemporaryFile(tempPath_);
  // With the path cleared, the destructor's discard() has nothing to remove.
  tempPath_.clear();
  return Status::ok();
}


void AtomicFileWriter::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    forgetTemporaryFile(tempPath_);
    tempPath_.clear();
  }
}


Status writeFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFileWriter out(path);
  if (Status s = out.open(); !s) return s;
  // An empty view may hold a null pointer, so fwrite is skipped and an empty file is committed.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size()) {
    return out.fail("", errno ? errno : EIO);
  }
  return out.commit();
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
