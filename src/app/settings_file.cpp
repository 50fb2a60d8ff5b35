/*
 * Loads the settings from an ini file, keeps them in memory and writes them back at closing.
 * ReadSettings has to run first: it stores the path that both saves use and fills the IniFile the
 * recent lists work on. A list is filled by build; later changes of its order rewrite its numbered
 * keys in that IniFile and need a save of the store to be kept. WindowsChange and ApplyRollUpState
 * turn the roll-up states into a string of digits and back.
 */
#include "app/settings_file.h"

#include <algorithm>
#include <filesystem>

#include "app/project_file.h"

namespace fs = std::filesystem;

namespace rw {

const std::array<SkinInfo, 13>& skinList() {
  using G = SkinInfo::Glyphs;
  // An entry's position is the SkinNumber kept in the settings, so a changed order makes existing
  // files select another skin. The clamp to 0..12 in ReadSettings has to follow the size of this
  // list.
  static const std::array<SkinInfo, 13> skins = {{
      {"Bionix", G::Black},      {"Gamestyle", G::White},   {"iMetal dark", G::White},
      {"IPX", G::Black},         {"Snow leopard", G::Black}, {"Optima", G::White},
      {"FineVector", G::White},  {"VisionEx", G::Black},    {"Cooller", G::Unchanged},
      {"2010 Black", G::Unchanged}, {"iMetal", G::Unchanged}, {"Mercury", G::Unchanged},
      {"Smart style", G::Unchanged},
  }};
  return skins;
}

void RecentList::build(IniFile& ini, const std::string& fallback,
                       const std::function<bool(const std::string&)>& exists) {
  entries_.clear();
  for (int n = 1; n <= RecentCount; ++n) {
    const std::string key = prefix_ + std::to_string(n);
    const std::optional<std::string> path = ini.value("Files", key);
    if (!path) continue;
    if (!path->empty() && exists(*path)) {
      entries_.push_back(*path);
    } else {
      ini.deleteKey("Files", key);
    }
  }
  // The fallback goes into entries_ only; no key is written for it here.
  if (entries_.empty() && !fallback.empty()) entries_.push_back(fallback);
}

void RecentList::write(IniFile& ini) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    ini.writeString("Files", prefix_ + std::to_string(i + 1), entries_[i]);
  }
}

int RecentList::add(IniFile& ini, const std::string& path) {
  // Paths are compared as exact strings, so another spelling of the same file becomes a new entry.
  const auto it = std::find(entries_.begin(), entries_.end(), path);
  if (it != entries_.end()) {
    promote(ini, static_cast<int>(it - entries_.begin()));
    return 0;
  }
  entries_.insert(entries_.begin(), path);
  if (entries_.size() > static_cast<std::size_t>(RecentCount)) entries_.resize(RecentCount);
  write(ini);
  return 0;
}

void RecentList::promote(IniFile& ini, int index) {
  if (index <= 0 || index >= static_cast<int>(entries_.size())) return;
  // With A, B, C, D and index 2 the range A..C is rotated, giving C, A, B, D.
  std::rotate(entries_.begin(), entries_.begin() + index, entries_.begin() + index + 1);
  write(ini);
}

std::vector<std::string> RecentList::captions() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    out.push_back(numberedCaption(static_cast<int>(i) + 1,
                                  fs::path(entries_[i]).filename().string()));
  }
  return out;
}

std::string SettingsStore::pathFor(const Workspace& ws) {
  return ws.folders.DataFolder + "/Settings/RuneweavePro.ini";
}

Status SettingsStore::ReadSettings(const std::string& path) {
  // Kept before any step can fail, so a later save still has its target.
  path_ = path;
  if (Status s = createFolderWithParents(fs::path(path).parent_path().string()); !s) return s;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (Status s = IniFile().save(path); !s) return s;
  }
  // An unreadable file still leaves every value at its default.
  const Status loaded = ini_.load(path);
  settings_.CodecNumber = ini_.readInteger("Settings", "Codec", 1);
  settings_.StartCount = ini_.readInteger("Settings", "Starts", 1);
  settings_.RollUpStates = ini_.readString("Settings", "Windows", kDefaultRollUpStates);
  settings_.LanguageName = ini_.readString("Settings", "Language", "English");
  settings_.SkinNumber = std::clamp(ini_.readInteger("Settings", "Skin", 3), 0, 12);
  settings_.FeedbackFlag = ini_.readBool("Settings", "Feedback", true);
  return loaded;
}

// Without an earlier ReadSettings path_ is empty, and the folder step returns an error before the
// save. The raised start count goes to the ini data only: with StartCount 5 a second call writes 6
// again.
Status SettingsStore::SaveRegistryData() {
  ini_.writeInteger("Settings", "Codec", std::max(0, settings_.CodecNumber));
  ini_.writeString("Settings", "Windows", settings_.RollUpStates);
  ini_.writeString("Settings", "Language", settings_.LanguageName);
  ini_.writeInteger("Settings", "Skin", settings_.SkinNumber);
  ini_.writeInteger("Settings", "Starts", settings_.StartCount + 1);
  ini_.writeString("Settings", "Feedback", "1");
  if (Status s = createFolderWithParents(fs::path(path_).parent_path().string()); !s) return s;
  return ini_.save(path_);
}

std::string WindowsChange(const std::array<bool, kRollUpGroups>& rolledUp) {
  std::string states(kRollUpGroups, '0');
  for (int i = 0; i < kRollUpGroups; ++i) {
    // Characters 12 and 13 both stand for the text-art group.
    const bool up = (i == 11) ? rolledUp[12] : rolledUp[i];
    states[i] = up ? '1' : '0';
  }
  return states;
}

std::optional<bool> ApplyRollUpState(const std::string& states, int index) {
  if (index < 0 || index >= kRollUpGroups || index == 5 || index == 11) return std::nullopt;
  // A string that is too short counts as not rolled up: index 20 of ten characters gives false,
  // not nothing.
  return index < static_cast<int>(states.size()) && states[static_cast<std::size_t>(index)] == '1';
}

}  // namespace rw
