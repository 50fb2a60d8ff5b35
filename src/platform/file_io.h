// Whole-file reads and crash-safe writes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace rw {

// Writes a file through "<target>.part-XXXXXX" in the same folder, which replaces the target
// only when complete; any failure removes the temporary file and leaves an existing target
// as it was. Messages read "Cannot write <what> '<target>': <reason>".
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target, std::string what = "file");
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() { discard(); }

  Status open();
  FILE* file() const { return file_; }
  // For libraries that write by name: closes our stream and gives the temporary path;
  // commit() then renames whatever the library wrote there.
  std::string releaseToPath();
  // Describes a write failure, preferring the system's reason (disk full, file too large).
  Status fail(const std::string& detail, int err = 0);
  Status commit();

 private:
  static constexpr std::size_t kBufferSize = 64 << 10;
  void discard();
  std::string writeError(const std::string& why) const;

  std::string target_;       // as the caller named it, for messages
  std::string what_;
  std::string destination_;  // the file actually replaced
  std::string tempPath_;
  FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// An ordinary file opened for reading, and its size.
struct ReadableFile {
  FilePtr file;
  std::uint64_t size = 0;
};
// Opens `path` for reading only when it is an ordinary file (a link to one is followed). A
// named pipe, device or folder is refused without waiting: opening a pipe for reading would
// block until someone writes to it. On failure, the reason in a few words ("the file does
// not exist", "it is not an ordinary file (a folder, device or pipe)", the system's reason).
Result<ReadableFile> openRegularFile(const std::string& path);

// A second stream on the file open in `file`, with a position of its own: the same file
// even when its name has changed since. Null for a stream without a descriptor (fmemopen)
// or when the system refuses.
FilePtr reopenForReading(FILE* file);

// A whole ordinary file read into `into`, whose memory a reader of one file after another
// reuses: the first touch of each fresh page a process gets can cost more than copying the
// page. (Read, not mapped: a mapped file's pages cost
// the same, and a mapped file that another program cuts short crashes its reader. Without
// iostreams: their first use costs a run of ours most of a millisecond to set up locales.)
// False, with `into` emptied, when the file cannot be read whole, is empty or holds more
// than `largest` bytes.
bool readWholeFile(const std::string& path, std::uint64_t largest, std::string& into);
// The lines of a text read whole, without their '\n'; a last '\n' ends a line, it does not
// begin an empty one.
std::vector<std::string_view> textLines(std::string_view text);

// Removes `path` when it is a symbolic link (never what it points to); anything else stays.
void removeIfLink(const std::string& path);

// `bytes` as the whole content of `path`, through an AtomicFileWriter.
Status writeFileAtomically(const std::string& path, std::string_view bytes);

// What a file or folder looks like now, modification time and size ("1765872000.5:4096"),
// for telling whether it changed; empty when it cannot be looked at.
std::string fileStamp(const std::string& path);

// The folder part of a path ("." when it has none).
std::string folderOf(const std::string& path);
// The mode a new file gets under this process's umask (read without changing it, so no other
// thread's files are ever created with a cleared mask).
mode_t newFileMode();

// Lines joined with CR LF after every line, UTF-8 without a byte-order mark.
std::string joinCrLf(const std::u32string* lines, std::size_t count);

}  // namespace rw
