// Files a command writes under the names the user gave: each is first written to a staging
// file beside its destination and moved over it only when every output of the command is
// ready. Following a link writes where it points; a device, pipe or folder is refused rather
// than replaced, and so is a file the user may not write. A signal that ends the process
// removes the staging files that are still open.
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/result.h"

namespace rw {

struct StagedFile {
  std::string staging;      // created exclusively, under a name no one can guess
  std::string destination;  // the target, or the file a link named as target points to
  bool replaces = false;    // the destination exists: its mode and owner are kept
  bool hardLinked = false;  // it has other names, which must see the new content too
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

Result<StagedFile> createStagingFile(const std::string& target);
// Moves the staging file over its destination. A destination with other hard links is
// overwritten in place instead, so that every name keeps it; should that fail part way, the
// complete result is left in the staging file and the message says where.
Status commitStagingFile(const StagedFile& file);
// Removes the staging file, leaving the destination as it was.
void discardStagingFile(const StagedFile& file);

}  // namespace rw
