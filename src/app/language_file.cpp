/*
 * Turns a numbered INI language file into the program's text table and builds the menu that offers
 * such files. LoadLanguageFile reads each number from its section, copies the pop-up texts out and
 * then pads the box captions in place. findLanguageNames supplies bare names, buildLanguageMenu
 * numbers them and marks the current one, and languageFilePath turns a name back into a path.
 */
#include "app/language_file.h"

#include "app/utilities.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/ini_file.h"

namespace rw {
namespace {

// Both ends belong to the range, so {104, 104} is one text.
struct Range {
  int first;
  int last;
};

// Captions of check boxes and radio buttons.
constexpr Range kLeadingSpace[] = {{9, 27}, {104, 104}, {146, 152}, {161, 162},
                                   {179, 179}, {254, 254}};
// Group-box titles and the like.
constexpr Range kBothSides[] = {{62, 65}, {67, 70}, {76, 82}, {84, 86}, {93, 95},
                                {97, 99}, {187, 187}, {255, 255}};

}  // namespace

std::string_view languageSectionOf(int number) {
  if (number >= 1 && number <= 189) return "interface";
  if (number >= 190 && number <= 269) return "messages";
  if (number >= 270 && number <= LanguageTexts::kCount) return "temporary";
  return {};
}

// Not repeatable: a second call adds a second space, so it runs once on freshly read texts.
void padCaptionTexts(LanguageTexts& texts) {
  for (const Range& r : kLeadingSpace) {
    for (int n = r.first; n <= r.last; ++n) texts.set(n, " " + texts[n]);
  }
  for (const Range& r : kBothSides) {
    for (int n = r.first; n <= r.last; ++n) texts.set(n, " " + texts[n] + " ");
  }
}

PopupTexts popupTextsOf(const LanguageTexts& texts) {
  PopupTexts popup;
  for (int k = 0; k < kPopupTextCount; ++k) popup[k] = texts[kFirstPopupText + k];
  return popup;
}

LoadedLanguage LoadLanguageFile(const std::string& path) {
  IniFile ini;
  (void)ini.load(path);  // a missing or broken file reads as empty
  LoadedLanguage out;
  for (int n = 1; n <= LanguageTexts::kCount; ++n) {
    // The empty default overwrites the built-in English too, so an absent key blanks its text.
    out.texts.set(n, ini.readString(languageSectionOf(n), std::to_string(n), ""));
  }
  // Pop-up texts are copied before the padding, which never touches 270..294.
  out.popup = popupTextsOf(out.texts);
  padCaptionTexts(out.texts);
  return out;
}

std::string languageFilePath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name) + ".lan";
}

std::vector<std::string> findLanguageNames(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives no names; an error midway ends the scan but keeps those
  // found.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() != ".lan") continue;
    std::error_code typeError;
    if (fs::is_directory(p, typeError)) continue;
    names.push_back(p.stem().string());
  }
  std::sort(names.begin(), names.end());
  // Cut after sorting, so the alphabetically first names stay, whatever order the directory gave.
  if (names.size() > static_cast<std::size_t>(kMaxLanguages)) names.resize(kMaxLanguages);
  return names;
}

LanguageMenu buildLanguageMenu(const std::string& folder, std::string_view currentName) {
  LanguageMenu menu;
  menu.names = findLanguageNames(folder);
  if (menu.names.empty()) menu.names.emplace_back();
  for (std::size_t i = 0; i < menu.names.size(); ++i) {
    menu.captions.push_back(numberedCaption(static_cast<int>(i) + 1, menu.names[i]));
    if (menu.checked < 0 && menu.names[i] == currentName) menu.checked = static_cast<int>(i);
  }
  return menu;
}

}  // namespace rw
