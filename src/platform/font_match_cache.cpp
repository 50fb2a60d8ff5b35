/*
 * Keeps resolved font faces in a tab-separated text file and gives them back while the stamps
 * recorded beside them still match the disk. The first call of find, store or configurationStamp
 * loads the file; one mismatch there leaves the cache empty, so find returns nothing until store
 * adds a match. Each accepted store rewrites the whole file from the entries in memory. load and
 * save must agree on the line layout, and load and configurationStamp on the text they hash.
 */
#include "platform/font_match_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/file_io.h"
#include "platform/stable_hash.h"
#include "platform/system_folders.h"

namespace rw {
namespace {

constexpr const char* kHeader = "runeweave font matches 1";
constexpr std::uint64_t kLargestFile = 4 << 20;

// What a watched path looks like now, or "-" when it is absent.
std::string stampOf(const std::string& path) {
  std::string stamp = fileStamp(path);
  return stamp.empty() ? "-" : stamp;
}

// The environment that chooses fontconfig's configuration.
std::string currentSetting() {
  // An unset variable reads the same as an empty one. The values keep a fixed order behind tabs,
  // so load can compare the whole line with the second line of the file.
  std::string setting = "setting";
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
    const char* v = std::getenv(name);
    setting += '\t';
    setting += v != nullptr ? v : "";
  }
  return setting;
}

std::vector<std::string> splitTabs(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // For the last field tab is npos, and substr cuts the huge count to the rest of the line.
    // Empty fields are kept, so two tabs in a row still count as a field and load can tell lines
    // apart by their number.
    fields.emplace_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool storable(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

}  // namespace

FontMatchCache::FontMatchCache(std::string path) : path_(std::move(path)) {}

FontMatchCache& FontMatchCache::user() {
  // The folder follows the environment, which tests change from one home to the next.
  static FontMatchCache cache("");
  std::string path = xdgCacheHome() + "/runeweave/font-matches";
  if (cache.path_ != path) cache = FontMatchCache(std::move(path));
  return cache;
}

void FontMatchCache::load() {
  // Set before reading, so a missing, outdated or malformed file counts as an empty cache and is
  // not read again by later calls.
  loaded_ = true;
  std::string text;
  readWholeFile(path_, kLargestFile, text);  // nothing when there is no cache yet
  const std::vector<std::string_view> lines = textLines(text);
  if (lines.size() < 2 || lines[0] != kHeader || lines[1] != currentSetting()) return;
  // Gathered in locals and moved into the members after the last line has passed, so an early
  // return leaves the cache empty rather than half filled.
  std::vector<std::string> watched;
  std::vector<Entry> entries;
  // What configurationStamp() hashes, from the stamps just checked.
  std::string state(lines[1]);
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> f = splitTabs(lines[i]);
    if (f.size() == 3 && f[0] == "watch") {
      if (stampOf(f[2]) != f[1]) return;  // the configuration or a font folder changed
      watched.push_back(f[2]);
      state += '\n' + f[1] + '\t' + f[2];
    } else if (f.size() == 9 && f[0] == "match") {
      Entry e;
      e.bold = f[1] == "1";
      e.italic = f[2] == "1";
      e.match.synthBold = f[3] == "1";
      e.match.synthItalic = f[4] == "1";
      e.match.index = std::atoi(f[5].c_str());
      e.family = f[7];
      e.match.file = f[8];
      if (stampOf(e.match.file) != f[6]) return;  // the face file itself changed
      entries.push_back(std::move(e));
    } else {
      return;
    }
  }
  watched_ = std::move(watched);
  entries_ = std::move(entries);
  if (!watched_.empty()) stamp_ = stableHash(state);
}

std::optional<FaceMatch> FontMatchCache::find(const std::string& family, bool bold, bool italic) {
  if (!loaded_) load();
  for (const Entry& e : entries_) {
    if (e.family == family && e.bold == bold && e.italic == italic) return e.match;
  }
  return std::nullopt;
}

void FontMatchCache::store(const std::string& family, bool bold, bool italic,
                           const FaceMatch& match, const std::vector<std::string>& watched) {
  if (!loaded_) load();
  if (!storable(family) || !storable(match.file) || match.file.empty()) return;
  for (const std::string& w : watched) {
    if (!storable(w)) return;
  }
  // Once there are entries, the list they were stored under stays and the caller's is ignored.
  // After a failed load there are none, so the fresh list is taken.
  if (entries_.empty()) watched_ = watched;
  std::erase_if(entries_, [&](const Entry& e) {
    return e.family == family && e.bold == bold && e.italic == italic;
  });
  entries_.push_back({family, bold, italic, match});
  // The watched list may just have been replaced, so a hash of the old one must not be handed out.
  stamp_.reset();
  save();
}

std::string FontMatchCache::configurationStamp() {
  if (!loaded_) load();
  // Taken once: every new font size asks, and the configuration has dozens of paths.
  if (!stamp_) {
    std::string state = currentSetting();
    for (const std::string& w : watched_) state += '\n' + stampOf(w) + '\t' + w;
    stamp_ = watched_.empty() ? std::string() : stableHash(state);
  }
  return *stamp_;
}

void FontMatchCache::save() const {
  std::ostringstream out;
  out << kHeader << '\n' << currentSetting() << '\n';
  for (const std::string& w : watched_) out << "watch\t" << stampOf(w) << '\t' << w << '\n';
  for (const Entry& e : entries_) {
    out << "match\t" << e.bold << '\t' << e.italic << '\t' << e.match.synthBold << '\t'
        << e.match.synthItalic << '\t' << e.match.index << '\t' << stampOf(e.match.file) << '\t'
        << e.family << '\t' << e.match.file << '\n';
  }
  const std::string text = out.str();

  // A new file renamed over the old one: a run reading it at the same time sees either.
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  std::filesystem::create_directories(folder, ignored);
  // Made beside the target, so the rename stays within one file system and replaces the old file
  // in one step. mkstemp overwrites the six X in place.
  std::string temporary = path_ + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path_.c_str()) != 0) {
    ::unlink(temporary.c_str());
  }
}

}  // namespace rw
