/*
 * These tests cover a cache file that carries font lookups from one run to the next. The fixture
 * builds a small font set in the test home and stores one match along with the paths it depends
 * on. A new FontMatchCache on the same file then plays the next run, and the tests change
 * something in between to see whether the match is still found. The last test follows the same
 * path through TextRenderer.
 */
#include "platform/font_match_cache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/font.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class FontMatchCacheTest : public test::HomeTest {
 protected:
  void SetUp() override {
    fs::create_directories(fonts());
    // The temporary stream closes at the end of the statement, so the file is on disk at once. The
    // tests using it need its path and time, not a real font.
    std::ofstream(face()) << "a face";
    std::ofstream(config()) << "<fontconfig/>";
  }
  fs::path cacheFile() const { return home.path() / "cache" / "font-matches"; }
  fs::path fonts() const { return home.path() / "fonts"; }
  fs::path face() const { return fonts() / "Face.ttf"; }
  fs::path config() const { return home.path() / "fonts.conf"; }
  // The last folder does not exist at first, so the cache must also remember that a path was
  // absent and notice when it appears.
  std::vector<std::string> watched() const {
    return {config().string(), fonts().string(), (home.path() / "no-fonts-yet").string()};
  }
  FaceMatch match() const { return {face().string(), 2, true, false}; }

  // A cache as the next run sees it: read from the file again.
  std::optional<FaceMatch> nextRunFinds(const std::string& family = "Arial") const {
    FontMatchCache next(cacheFile().string());
    return next.find(family, true, false);
  }
  void storeOne() {
    FontMatchCache cache(cacheFile().string());
    // Shows that the cache starts without the match, so a later find can only come from the store
    // below.
    EXPECT_FALSE(cache.find("Arial", true, false));
    cache.store("Arial", true, false, match(), watched());
  }
};

// Moves a file's modification time, as an edit or a new font in a folder does.
void touchLater(const fs::path& path) {
  // Five seconds is a clear step even where file times are coarse and two quick writes could get
  // the same one.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
}

TEST_F(FontMatchCacheTest, NextRunFindsTheStoredMatchForThatStyleOnly) {
  storeOne();
  EXPECT_EQ(nextRunFinds(), match());
  FontMatchCache next(cacheFile().string());
  EXPECT_FALSE(next.find("Arial", false, false));
  // Family names are compared exactly, including case.
  EXPECT_FALSE(next.find("arial", true, false));
}

TEST_F(FontMatchCacheTest, AnyChangeToTheFontSetDropsEveryMatch) {
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const fs::path appearing = home.path() / "no-fonts-yet";
  const Change changes[] = {
      {"configuration edited", [&] { touchLater(config()); }},
      {"font added to a folder",
       [&] {
         std::ofstream(fonts() / "New.ttf") << "x";
         // Adding the file may change the folder's time by too little to see, so it is moved
         // explicitly.
         touchLater(fonts());
       }},
      {"watched folder appeared", [&] { fs::create_directories(appearing); }},
      {"matched face replaced", [&] { touchLater(face()); }},
      {"matched face removed", [&] { fs::remove(face()); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Run again by hand for each change to restore files that an earlier round altered or removed.
    // The old cache file must go too, or the check in storeOne that nothing is found yet could
    // fail.
    SetUp();
    fs::remove(cacheFile());
    storeOne();
    ASSERT_TRUE(nextRunFinds());
    c.apply();
    EXPECT_FALSE(nextRunFinds());
    // Otherwise the next round would store its match with this folder already present.
    fs::remove_all(appearing);
  }
}

TEST_F(FontMatchCacheTest, AnotherFontconfigSettingDropsEveryMatch) {
  storeOne();
  const char* old = std::getenv("FONTCONFIG_FILE");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("FONTCONFIG_FILE", "/elsewhere/fonts.conf", 1);
  EXPECT_FALSE(nextRunFinds());
  if (old != nullptr) {
    ::setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  } else {
    ::unsetenv("FONTCONFIG_FILE");
  }
  // With the old setting back the match is found again, so the lookup under the other setting
  // ignored the file without erasing it.
  EXPECT_TRUE(nextRunFinds());
}

TEST_F(FontMatchCacheTest, DamagedOrForeignFileIsIgnoredAndReplaced) {
  fs::create_directories(cacheFile().parent_path());
  std::ofstream(cacheFile()) << "runeweave font matches 1\nsetting\nmatch\tbroken\n";
  FontMatchCache cache(cacheFile().string());
  EXPECT_FALSE(cache.find("Arial", true, false));
  // Storing has to replace the damaged contents; the next run could not find the match if they
  // still spoiled the file.
  cache.store("Arial", true, false, match(), watched());
  EXPECT_EQ(nextRunFinds(), match());
}

TEST_F(FontMatchCacheTest, NamesThatWouldBreakTheFileAreNotStored) {
  FontMatchCache cache(cacheFile().string());
  // The file separates fields with tabs and entries with newlines, so either character in a name
  // would break an entry apart.
  cache.store("Ari\tal", true, false, match(), watched());
  cache.store("Arial\n", true, false, match(), watched());
  EXPECT_FALSE(fs::exists(cacheFile()));
}

// The renderer's lookups go through the user's cache (under the test home): a later
// renderer, answered from the file without fontconfig, gets the same faces.
TEST_F(FontMatchCacheTest, RenderersAnsweredFromTheCacheUseTheSameFaces) {
  FontSpec styles[3];
  styles[1].bold = true;
  styles[2].face = "Courier New";
  styles[2].italic = true;
  std::string fresh[3];
  {
    // The first renderer is destroyed before the file is checked and the second one starts.
    TextRenderer first;
    for (int i = 0; i < 3; ++i) fresh[i] = first.faceFile(styles[i]);
  }
  const fs::path file = home.path() / ".cache" / "runeweave" / "font-matches";
  ASSERT_TRUE(fs::exists(file));
  TextRenderer later;
  for (int i = 0; i < 3; ++i) {
    // Two empty names would compare equal and let the next check pass without any face.
    EXPECT_FALSE(fresh[i].empty());
    EXPECT_EQ(later.faceFile(styles[i]), fresh[i]);
  }
  FontMatchCache reread(file.string());
  // Reads the file directly to show that the italic Courier New lookup was really saved, since
  // equal faces alone could also come from asking fontconfig twice.
  EXPECT_TRUE(reread.find("Courier New", false, true));
}

}  // namespace
}  // namespace rw
