/*
 * Checks what is remembered between runs: the settings file, the lists of recent files and the
 * rolled-up state of the panel groups. The settings tests write or omit the file, read it through
 * a SettingsStore and, after saving, read it again with a second store so that the values come
 * from disk. The recent list tests pass an IniFile held in memory to each change and check that
 * the list and its numbered keys stay in step.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public test::HomeTest {
 protected:
  void SetUp() override { ws.resolveFolders(); }
  // Creates a real file, because the recent list test below checks its entries with fs::exists.
  std::string file(const std::string& name) {
    const std::string p = (home.path() / name).string();
    std::ofstream(p) << "x";
    return p;
  }
  Workspace ws;
};

// A missing file is a normal first start: reading succeeds, fills in the defaults and writes the
// file. RollUpStates holds 24 characters, one for each position.
TEST_F(SettingsTest, MissingFileGivesDefaultsAndIsCreated) {
  SettingsStore store;
  const std::string path = SettingsStore::pathFor(ws);
  ASSERT_TRUE(store.ReadSettings(path));
  EXPECT_TRUE(fs::exists(path));
  const Settings& s = store.settings();
  EXPECT_EQ(s.CodecNumber, 1);
  EXPECT_EQ(s.StartCount, 1);
  EXPECT_EQ(s.RollUpStates, "011010011010001101111111");
  EXPECT_EQ(s.LanguageName, "English");
  EXPECT_EQ(s.SkinNumber, 3);
  EXPECT_TRUE(s.FeedbackFlag);
}

TEST_F(SettingsTest, CloseCountsTheStartAndSetsFeedback) {
  const std::string path = SettingsStore::pathFor(ws);
  // The stream below cannot create folders, so the parent has to exist first.
  ASSERT_TRUE(createFolderWithParents(fs::path(path).parent_path().string()));
  std::ofstream(path) << "[Settings]\nStarts=41\nFeedback=0\nSkin=9\nLanguage=Deutsch\n";
  SettingsStore store;
  ASSERT_TRUE(store.ReadSettings(path));
  EXPECT_FALSE(store.settings().FeedbackFlag);
  EXPECT_EQ(store.settings().SkinNumber, 9);
  EXPECT_EQ(skinList()[9].glyphs, SkinInfo::Glyphs::Unchanged);  // keeps the black glyphs
  // Saving, not reading, counts the start: 41 becomes 42 here. It also sets Feedback to 1 although
  // 0 was read, while skin and language go back unchanged.
  ASSERT_TRUE(store.SaveRegistryData());
  SettingsStore again;
  ASSERT_TRUE(again.ReadSettings(path));
  EXPECT_EQ(again.settings().StartCount, 42);
  EXPECT_TRUE(again.settings().FeedbackFlag);
  EXPECT_EQ(again.settings().SkinNumber, 9);
  EXPECT_EQ(again.settings().LanguageName, "Deutsch");
}

TEST_F(SettingsTest, RecentListSkipsGapsAndDropsVanishedFiles) {
  IniFile ini;
  const std::string a = file("a.jpg");
  const std::string c = file("c.jpg");
  ini.writeString("Files", "SourceFile1", a);
  ini.writeString("Files", "SourceFile3", c);
  ini.writeString("Files", "SourceFile4", (home.path() / "gone.jpg").string());
  RecentList list("SourceFile");
  // Key 2 is absent and key 4 names a file that does not exist. The gap is closed, so the file
  // from key 3 becomes the second entry with caption 2, and key 4 is deleted from the INI data.
  list.build(ini, "sample.jpg", [](const std::string& p) { return fs::exists(p); });
  EXPECT_EQ(list.entries(), (std::vector<std::string>{a, c}));
  EXPECT_FALSE(ini.hasKey("Files", "SourceFile4"));
  EXPECT_EQ(list.captions()[1], "2.  c.jpg");

  IniFile empty;
  RecentList fallback("TextFile");
  // With no stored entries the fallback file is listed even though the check says that no file
  // exists.
  fallback.build(empty, "/tmp/Lexiweave_E.txt", [](const std::string&) { return false; });
  EXPECT_EQ(fallback.entries(), std::vector<std::string>{"/tmp/Lexiweave_E.txt"});
}

// New files go to the front and the list holds eight. After nine additions /p/1 is gone and the
// keys have been renumbered to match the list.
TEST_F(SettingsTest, AddingTheNinthDropsTheOldest) {
  IniFile ini;
  RecentList list("SourceFile");
  for (int i = 1; i <= 9; ++i) list.add(ini, "/p/" + std::to_string(i) + ".jpg");
  ASSERT_EQ(list.entries().size(), 8u);
  EXPECT_EQ(list.entries().front(), "/p/9.jpg");
  EXPECT_EQ(list.entries().back(), "/p/2.jpg");
  EXPECT_EQ(ini.readString("Files", "SourceFile1", ""), "/p/9.jpg");
  EXPECT_EQ(ini.readString("Files", "SourceFile8", ""), "/p/2.jpg");
  EXPECT_FALSE(ini.hasKey("Files", "SourceFile9"));
}

TEST_F(SettingsTest, PromotingAndChoosingAListedFile) {
  IniFile ini;
  RecentList list("SourceFile");
  // Adding from 8 down to 1 leaves the list in the order /p/1 to /p/8, since each addition goes to
  // the front. The index given to promote counts from zero, so 3 means /p/4.
  for (int i = 8; i >= 1; --i) list.add(ini, "/p/" + std::to_string(i));
  list.promote(ini, 3);  // entry 4
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"/p/4", "/p/1", "/p/2", "/p/3", "/p/5",
                                                      "/p/6", "/p/7", "/p/8"}));
  list.add(ini, "/p/7");  // already listed: promoted, not added
  EXPECT_EQ(list.entries().size(), 8u);
  EXPECT_EQ(list.entries().front(), "/p/7");
  EXPECT_EQ(ini.readString("Files", "SourceFile1", ""), "/p/7");
}

// Positions 5 and 11 give no answer, so a caller must leave those groups as they are. Characters
// missing from a short string count as open.
TEST_F(SettingsTest, RollUpStates) {
  // A one-character value rolls up the first group and opens every other restored one.
  EXPECT_EQ(ApplyRollUpState("1", 0), true);
  for (int i = 1; i < kRollUpGroups; ++i) {
    if (i == 5 || i == 11) {
      EXPECT_FALSE(ApplyRollUpState("1", i).has_value()) << i;
    } else {
      EXPECT_EQ(ApplyRollUpState("1", i), false) << i;
    }
  }
  EXPECT_EQ(ApplyRollUpState("0000000000001", 12), true);
  std::array<bool, kRollUpGroups> rolled{};
  rolled[12] = true;   // the text-art group
  rolled[11] = false;  // its duplicate position is ignored
  rolled[0] = true;
  // Character 11 is 1 although rolled[11] is false: when writing, that position repeats the state
  // of group 12.
  EXPECT_EQ(WindowsChange(rolled), "100000000001100000000000");
}

}  // namespace
}  // namespace rw
