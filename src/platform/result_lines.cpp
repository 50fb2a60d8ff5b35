/*
 * Streams lines into an atomic file writer and keeps the first failure in a status, which turns
 * later calls into no-ops until finish() returns it or commits.
 */
#include "platform/result_lines.h"

namespace rw {

ResultLinesFile::ResultLinesFile(const std::string& path)
    : file_(path), status_(file_.open()) {}

void ResultLinesFile::add(std::string_view line) {
  if (!status_) return;
  // An empty line passes the size check with 0 bytes.
  if (std::fwrite(line.data(), 1, line.size(), file_.file()) != line.size() ||
      std::fwrite("\r\n", 1, 2, file_.file()) != 2)
    status_ = file_.fail("", errno ? errno : EIO);
}

Status ResultLinesFile::finish() {
  if (!status_) return status_;
  return file_.commit();
}

Status writeResultLines(const std::string& path, const std::vector<std::string>& lines) {
  ResultLinesFile file(path);
  for (const auto& line : lines) file.add(line);
  return file.finish();
}

}  // namespace rw
