// The settings file: codec, language, skin, group-box roll-up states, start counter and the
// two recent-file lists, kept in DataFolder/Settings/RuneweavePro.ini.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "platform/ini_file.h"
#include "platform/result.h"

namespace rw {

inline constexpr int RecentCount = 8;
inline constexpr int kRollUpGroups = 24;
inline constexpr const char* kDefaultRollUpStates = "011010011010001101111111";

struct Settings {
  int CodecNumber = 1;
  int StartCount = 1;
  std::string RollUpStates = kDefaultRollUpStates;
  std::string LanguageName = "English";
  int SkinNumber = 3;
  bool FeedbackFlag = true;
};

struct SkinInfo {
  const char* name;
  enum class Glyphs { Black, White, Unchanged } glyphs;
};
// The 13 skins, by index; the desktop app maps each to a palette of its own.
const std::array<SkinInfo, 13>& skinList();

// The recent pictures or texts: full paths, newest first, at most RecentCount.
class RecentList {
 public:
  explicit RecentList(std::string keyPrefix) : prefix_(std::move(keyPrefix)) {}

  // Reads "<prefix>1".."<prefix>8" of section "Files", skipping missing keys; files that no
  // longer exist are dropped and their keys deleted. When nothing is left, `fallback` is
  // the only entry.
  void build(IniFile& ini, const std::string& fallback,
             const std::function<bool(const std::string&)>& exists);
  // A path chosen in the open dialog: an entry already listed is promoted; a new one goes
  // in front, and the ninth is dropped. Returns the entry's new index (always 0).
  int add(IniFile& ini, const std::string& path);
  // The entry at `index` (0-based) moves to the front; the others keep their order.
  void promote(IniFile& ini, int index);

  const std::vector<std::string>& entries() const { return entries_; }
  std::vector<std::string> captions() const;  // "%d.  %s" with the file name

 private:
  void write(IniFile& ini) const;
  std::string prefix_;
  std::vector<std::string> entries_;
};

class SettingsStore {
 public:
  // Where the file lives for a workspace.
  static std::string pathFor(const Workspace& ws);

  // Creates the Settings folder and an empty file when missing, then reads every value
  // with its default.
  Status ReadSettings(const std::string& path);
  // The closing write: Codec, Windows, Language, Skin, Starts (one more), Feedback ("1").
  Status SaveRegistryData();
  // Writes the recent lists' keys at once.
  Status saveNow() { return ini_.save(path_); }

  Settings& settings() { return settings_; }
  IniFile& ini() { return ini_; }

 private:
  std::string path_;
  IniFile ini_;
  Settings settings_;
};

// RollUpStates from the 24 group boxes in table order; characters 12 and 13 both give the
// text-art group's state (index 11 of `rolledUp` is ignored).
std::string WindowsChange(const std::array<bool, kRollUpGroups>& rolledUp);
// Whether group `index` (0-based) is restored rolled up; groups 6 and 12 (1-based) are not
// restored and give nothing.
std::optional<bool> ApplyRollUpState(const std::string& states, int index);

}  // namespace rw
