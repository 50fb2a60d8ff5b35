/*
 * Checks the presets that ship with the program: which names are listed, that their files name
 * only values the panel knows, and what applying one changes. presetPath turns a name into a file
 * or into a message listing the known names. ApplyPreset then changes the workspace's panel and
 * art font.
 */
#include "app/presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/panel.h"
#include "platform/ini_file.h"
#include "support/test_home.h"

namespace rw {
namespace {

// Initialised before main runs, so shippedDataFile must work without any test set-up.
const std::string kShippedData = test::shippedDataFile("");

// The names the command line, the README and scripts/sample.sh promise.
TEST(Presets, TheShippedOnesAreListedWithoutDefault) {
  EXPECT_EQ(presetNames(kShippedData), (std::vector<std::string>{"fine-ascii", "fine-mosaic",
                                                             "line-art", "poster-words",
                                                             "spiral"}));
}

// A preset that names a key no control reads would silently do less than it says.
TEST(Presets, EveryShippedOneNamesOnlyPanelValues) {
  for (const std::string& name : presetNames(kShippedData)) {
    SCOPED_TRACE(name);
    IniFile ini;
    ASSERT_TRUE(ini.load(*presetPath(kShippedData, name)));
    const std::vector<std::string> keys = ini.keyNames("Project");
    EXPECT_FALSE(keys.empty());
    for (const std::string& key : keys) {
      // A key without the prefix or without digits gives 0. The test for var >= 1 below is needed
      // because controls without a project key have projectVar 0 and would match it.
      const int var = key.starts_with("Var") ? std::atoi(key.c_str() + 3) : 0;
      const bool known = std::any_of(panelControls().begin(), panelControls().end(),
                                     [&](const ControlDef& c) { return c.projectVar == var; });
      EXPECT_TRUE(var >= 1 && known) << key;
    }
  }
}

TEST(Presets, AnUnknownNameListsTheKnownOnes) {
  const Result<std::string> path = presetPath(kShippedData, "Default");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.message(),
            "No preset 'Default'; the presets are: fine-ascii, fine-mosaic, line-art, "
            "poster-words, spiral.");
  // A new home holds no presets, so the message must say so instead of ending in an empty list.
  test::TestHome home;
  const Result<std::string> none = presetPath(home.path().string(), "spiral");
  ASSERT_FALSE(none);
  EXPECT_NE(none.message().find("(none installed)"), std::string::npos);
}

class ApplyPresetTest : public test::HomeTest {
 protected:
  // Runs before each test, so the workspace has its folders when ApplyPreset looks for the preset.
  void SetUp() override { ws.resolveFolders(); }
  Workspace ws;
};

// A preset sets its page and the art font as a project does, and leaves the other pages.
TEST_F(ApplyPresetTest, SetsItsPageAndLeavesTheOthers) {
  // Starts from values that differ from the preset's, so that each change, and the untouched
  // SizeBar2, can be seen.
  ws.panel.setValue("CircBox", 1);
  ws.panel.setValue("SizeBar2", 77);
  ws.ArtFont.face = "DejaVu Serif";
  ASSERT_TRUE(ApplyPreset(ws, "fine-mosaic"));
  EXPECT_EQ(ws.panel.value("SizeBar"), 30);
  EXPECT_EQ(ws.panel.value("CircBox"), 0);
  EXPECT_EQ(ws.panel.value("SizeBar2"), 77);
  EXPECT_EQ(ws.ArtFont.face, "Arial");

  ASSERT_TRUE(ApplyPreset(ws, "spiral"));
  // fine-mosaic has just cleared CircBox, so the 1 must come from spiral.
  EXPECT_EQ(ws.panel.value("CircBox"), 1);
  // Only a preset's name is accepted, not a path that leads to another folder.
  EXPECT_FALSE(ApplyPreset(ws, "../Projects/Default"));
}

}  // namespace
}  // namespace rw
