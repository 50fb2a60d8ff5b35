// Font lookups kept between runs. Starting fontconfig reads its whole configuration and the
// caches of every font folder, which took most of a short command-line run; the face a
// family and style resolve to is kept in a small file in the user's cache folder instead.
// The file also records the fontconfig setting (FONTCONFIG_FILE, FONTCONFIG_PATH) and the
// modification times of every configuration file and font folder fontconfig read, and of
// each matched face: when any of them changed, or a folder appeared or vanished, the whole
// file is dropped and the lookups are made afresh.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rw {

struct FaceMatch {
  std::string file;
  int index = 0;
  bool synthBold = false;  // the face lacks the weight or slant asked for
  bool synthItalic = false;

  bool operator==(const FaceMatch&) const = default;
};

class FontMatchCache {
 public:
  // `path` is the cache file; its folder is made when the first match is stored.
  explicit FontMatchCache(std::string path);

  // The cache of this user: "runeweave/font-matches" in the XDG cache folder (under
  // RUNEWEAVE_HOME when that is set). Callers serialise their use.
  static FontMatchCache& user();

  // A stored match that is still valid, read from the file on first use.
  std::optional<FaceMatch> find(const std::string& family, bool bold, bool italic);
  // Stores a fresh match and rewrites the file. `watched` are the files and folders whose
  // changes make the stored matches stale (the configuration and font folders); they are
  // taken only when the file is started afresh. Failures to write are ignored: the cache
  // only saves time.
  void store(const std::string& family, bool bold, bool italic, const FaceMatch& match,
             const std::vector<std::string>& watched);
  // A short string that changes whenever fontconfig's setting, a configuration file or a
  // font folder does; empty while the file records none of them. What fontconfig chose
  // (a face for a character the family lacks) holds as long as it stays the same.
  std::string configurationStamp();

 private:
  struct Entry {
    std::string family;
    bool bold = false;
    bool italic = false;
    FaceMatch match;
  };
  void load();
  void save() const;

  std::string path_;
  bool loaded_ = false;
  std::vector<std::string> watched_;  // empty until known
  std::vector<Entry> entries_;
  std::optional<std::string> stamp_;  // configurationStamp(), once taken
};

}  // namespace rw
