// Language files: INI files "<name>.lan" whose numbered texts (1..350) give every caption,
// hint and message of the window. Keys 1..189 live in section "interface", 190..269 in
// "messages", 270..350 in "temporary"; a key in another section is not read.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_texts.h"

namespace rw {

inline constexpr int kPopupTextCount = 25;
inline constexpr int kFirstPopupText = 270;
inline constexpr int kMaxLanguages = 24;

// The texts of the program-built windows: entry k is language text 270 + k.
using PopupTexts = std::array<std::string, kPopupTextCount>;

// "interface", "messages" or "temporary"; empty outside 1..350.
std::string_view languageSectionOf(int number);

// Puts the gap between a box and its caption: one space in front of the check-box and
// radio-button texts, one on both sides of the group-box titles. Files hold bare words.
void padCaptionTexts(LanguageTexts& texts);
PopupTexts popupTextsOf(const LanguageTexts& texts);

struct LoadedLanguage {
  LanguageTexts texts;  // every entry from the file, padded; missing keys are empty
  PopupTexts popup;
};

// Reads a language file. A missing or unreadable file gives empty texts: the captions go
// blank and no error is raised, as a half-translated file must still load.
LoadedLanguage LoadLanguageFile(const std::string& path);
std::string languageFilePath(const std::string& folder, std::string_view name);

// Names (without ".lan") of the language files in `folder`, sorted, at most 24.
std::vector<std::string> findLanguageNames(const std::string& folder);


// The Language submenu: one entry per file, or a single empty entry when there is none.
struct LanguageMenu {
  std::vector<std::string> names;
  std::vector<std::string> captions;
  int checked = -1;  // index of the entry named like the current language, -1 when none
};
LanguageMenu buildLanguageMenu(const std::string& folder, std::string_view currentName);

}  // namespace rw
