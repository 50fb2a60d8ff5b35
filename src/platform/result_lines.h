// Text results written as lines: CR LF after every line, replacing the file whole or not at
// all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/result.h"

namespace rw {

// One entry per line, CR LF after every line, UTF-8 without a byte-order mark; the file is
// replaced whole or not at all.
Status writeResultLines(const std::string& path, const std::vector<std::string>& lines);

// The same file written line by line as a run makes the lines; finish() replaces `path`
// with it. After a failure further lines are dropped, and finish() reports the failure.
class ResultLinesFile {
 public:
  explicit ResultLinesFile(const std::string& path);
  void add(std::string_view line);
  Status finish();

 private:
  AtomicFileWriter file_;
  Status status_;
};

}  // namespace rw
