/*
 * Checks how a language file becomes numbered texts and popup entries, and how a folder of such
 * files becomes the language menu. The fixture tests write small files below the test's home
 * folder, load them with LoadLanguageFile and compare the result number by number. They pin three
 * rules: a key counts only in its own section, some numbers get spaces around them, and a missing
 * file still gives a complete, nearly blank set. The tests without the fixture check the section
 * boundaries and the shipped files.
 */
#include "app/language_file.h"
#include "app/utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class LanguageFileTest : public test::HomeTest {
 protected:
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be loaded straight away. Binary mode keeps each "\n" a single byte on every platform.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = home.path() / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
};

TEST_F(LanguageFileTest, OnlyAnInterfaceSectionGivesCaptionsAndNoMessages) {
  std::string text = "[interface]\n";
  // 189 is the last number of the interface section, so the file fills that section and nothing
  // else.
  for (int n = 1; n <= 189; ++n) text += std::to_string(n) + "=Caption " + std::to_string(n) + "\n";
  const LoadedLanguage lang = LoadLanguageFile(write("Only.lan", text));
  EXPECT_EQ(lang.texts[1], "Caption 1");
  EXPECT_EQ(lang.texts[189], "Caption 189");
  // The file says "Caption 9"; the leading space is added on loading.
  EXPECT_EQ(lang.texts[9], " Caption 9");
  for (int n = 190; n <= 350; ++n) {
    if (n == 254 || n == 255) continue;  // padded, so a space or two
    EXPECT_EQ(lang.texts[n], "") << n;
  }
  EXPECT_EQ(lang.texts[254], " ");
  EXPECT_EQ(lang.texts[255], "  ");
  for (const std::string& p : lang.popup) EXPECT_EQ(p, "");
}

TEST_F(LanguageFileTest, KeysAreReadOnlyFromTheirOwnSection) {
  // Keys 4 and 200 each appear once in the right section and once in a wrong one. The wrong 200
  // comes first and the wrong 4 comes last, so neither "first wins" nor "last wins" across
  // sections could pass.
  const LoadedLanguage lang = LoadLanguageFile(write("Mixed.lan",
                                                     "[INTERFACE]\n4=Start\n200=wrong place\n"
                                                     "[Messages]\n200=Text Mosaic\n4=wrong place\n"
                                                     "[temporary]\n270=Cancel\n272=Please wait\n"
                                                     "279=Save\n294=Last\n295=After\n350=End\n"));
  EXPECT_EQ(lang.texts[4], "Start");
  EXPECT_EQ(lang.texts[200], "Text Mosaic");
  // Popup entries count from 270: key 279 lands in popup[9] and key 294 in popup[24]. Key 295 is
  // looked up in texts again.
  EXPECT_EQ(lang.popup[0], "Cancel");
  EXPECT_EQ(lang.popup[2], "Please wait");
  EXPECT_EQ(lang.popup[9], "Save");
  EXPECT_EQ(lang.popup[24], "Last");
  EXPECT_EQ(lang.texts[295], "After");
  EXPECT_EQ(lang.texts[350], "End");
}

TEST_F(LanguageFileTest, CaptionPadding) {
  std::string text = "[interface]\n";
  // Every caption is the same letter, so only the padding can make two results differ.
  for (int n = 1; n <= 189; ++n) text += std::to_string(n) + "=x\n";
  text += "[messages]\n254=Ready\n255=Update\n253=Start\n";
  const LoadedLanguage lang = LoadLanguageFile(write("Pad.lan", text));
  struct Case {
    int number;
    const char* shown;
  };
  // The numbers sit on both sides of the padding edges: 61 and 66 stay plain, while 62 and 65 get
  // a space at each end.
  const Case cases[] = {{8, "x"},    {9, " x"},   {27, " x"},  {28, "x"},   {61, "x"},
                        {62, " x "}, {65, " x "}, {66, "x"},   {67, " x "}, {70, " x "},
                        {71, "x"},   {75, "x"},   {76, " x "}, {82, " x "}, {83, "x"},
                        {84, " x "}, {86, " x "}, {87, "x"},   {93, " x "}, {96, "x"},
                        {97, " x "}, {99, " x "}, {100, "x"},  {104, " x"}, {145, "x"},
                        {146, " x"}, {152, " x"}, {153, "x"},  {160, "x"},  {161, " x"},
                        {162, " x"}, {163, "x"},  {179, " x"}, {186, "x"},  {187, " x "},
                        {253, "Start"}, {254, " Ready"}, {255, " Update "}};
  for (const Case& c : cases) EXPECT_EQ(lang.texts[c.number], c.shown) << c.number;
}

TEST_F(LanguageFileTest, MissingFileGivesEmptyTexts) {
  const LoadedLanguage lang = LoadLanguageFile((home.path() / "Nowhere.lan").string());
  EXPECT_EQ(lang.texts[1], "");
  // Padding is applied even when there was no file to read.
  EXPECT_EQ(lang.texts[9], " ");
  EXPECT_EQ(lang.texts[71], "");  // the built-in English is replaced as a whole
}

TEST_F(LanguageFileTest, LanguageMenuEntries) {
  const fs::path folder = home.path() / "Languages";
  fs::create_directory(folder);
  // An empty folder still gives one numbered entry with an empty name, and -1 says that no entry
  // is checked.
  LanguageMenu empty = buildLanguageMenu(folder.string(), "English");
  ASSERT_EQ(empty.captions.size(), 1u);
  EXPECT_EQ(empty.captions[0], "1.  ");
  EXPECT_EQ(empty.names[0], "");
  EXPECT_EQ(empty.checked, -1);

  // The literal is split after \xA7 because a hex escape takes in every hex digit that follows,
  // and the "a" of "ais" is one.
  for (const char* n : {"Deutsch.lan", "English.lan", "notes.txt", "Fran\xC3\xA7" "ais.lan"}) {
    std::ofstream(folder / n) << "[interface]\n";
  }
  // A folder whose name ends in .lan must not be listed as a language.
  fs::create_directory(folder / "Folder.lan");
  LanguageMenu menu = buildLanguageMenu(folder.string(), "English");
  ASSERT_EQ(menu.captions.size(), 3u);
  EXPECT_EQ(menu.captions[0], "1.  Deutsch");
  EXPECT_EQ(menu.captions[1], "2.  English");
  EXPECT_EQ(menu.captions[2], "3.  Fran\xC3\xA7" "ais");
  // Captions count from 1 but checked is an index from 0, so "2.  English" is entry 1.
  EXPECT_EQ(menu.checked, 1);
  EXPECT_EQ(languageFilePath(folder.string(), "English"), (folder / "English.lan").string());

  // These 30 names join the three above, 33 in all, and the list must stop at kMaxLanguages.
  for (int i = 10; i < 40; ++i) {
    std::string name = std::to_string(i);
    name += ".lan";
    std::ofstream(folder / name);
  }
  EXPECT_EQ(findLanguageNames(folder.string()).size(), static_cast<std::size_t>(kMaxLanguages));
}

TEST(LanguageSectionTest, NumbersBelongToOneSection) {
  EXPECT_EQ(languageSectionOf(1), "interface");
  EXPECT_EQ(languageSectionOf(189), "interface");
  EXPECT_EQ(languageSectionOf(190), "messages");
  EXPECT_EQ(languageSectionOf(269), "messages");
  EXPECT_EQ(languageSectionOf(270), "temporary");
  EXPECT_EQ(languageSectionOf(350), "temporary");
  EXPECT_EQ(languageSectionOf(0), "");
  EXPECT_EQ(languageSectionOf(375), "temporary");
  EXPECT_EQ(languageSectionOf(376), "");
  EXPECT_EQ(numberedCaption(12, "Default"), "12.  Default");
}

// The shipped languages give every one of the texts, so no caption goes blank.
TEST(ShippedLanguagesTest, EveryTextIsPresent) {
  const std::string folder = test::shippedDataFile("Languages");
  const std::vector<std::string> names = findLanguageNames(folder);
  // At least two names are required, so the loop below cannot pass by having nothing to check.
  ASSERT_GE(names.size(), 2u);
  for (const std::string& name : names) {
    const LoadedLanguage lang = LoadLanguageFile(languageFilePath(folder, name));
    for (int n = 1; n <= LanguageTexts::kCount; ++n) {
      EXPECT_FALSE(lang.texts[n].empty()) << name << " text " << n;
    }
  }
}

}  // namespace
}  // namespace rw
