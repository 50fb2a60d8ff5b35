/*
 * Checks the Workspace's folders, its temporary files, its release of memory and its panel
 * colours, together with the choice of a private temporary folder. The folder tests run in a test
 * home and look at the real file system afterwards. CheckInstallation or resolveFolders has to run
 * before the folder names can be used. Many of the tests for clearing and for the private folder
 * put links or foreign folders in the way and then check that the data behind them is still there.
 */
#include "app/workspace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/system_folders.h"
#include "support/test_home.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  // The old value is copied into a string before the change, because the pointer from getenv may
  // no longer be valid after setenv. An empty old_ means that the variable was not set, which
  // differs from being set to an empty text. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  // A copy would put the old value back a second time, possibly while the original is still in
  // use.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Creates missing parent folders first, so tests can name deep paths directly. The stream closes
// at the end of its statement, so the content is on disk on return.
void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Unlike the clearing fixture below, this one leaves ws unresolved, so a test can prepare files or
// environment variables before the folders are worked out.
class WorkspaceFoldersTest : public test::HomeTest {
 protected:
  std::string root() const { return home.path().string(); }
  Workspace ws;
};

TEST_F(WorkspaceFoldersTest, CheckInstallationCreatesOnlyTheDataAndTempFolders) {
  ASSERT_TRUE(ws.CheckInstallation()) << "first start on a clean machine";

  EXPECT_EQ(ws.folders.DataFolder, root() + "/.local/share/Hollin/Runeweave Pro");
  // The effective user id is part of the name, so two users of one machine get different folders
  // below the shared temporary folder.
  EXPECT_EQ(ws.folders.TempFolder,
            root() + "/tmp/runeweave-" + std::to_string(geteuid()) + "/Hollin/Temp");
  EXPECT_EQ(fs::status(ws.folders.TempRoot).permissions(), fs::perms::owner_all)
      << "no one else may plant files where the temporary files go";
  EXPECT_TRUE(fs::is_directory(ws.folders.DataFolder));
  EXPECT_TRUE(fs::is_directory(ws.folders.TempFolder));

  EXPECT_EQ(ws.folders.SourcesFolder, ws.folders.DataFolder + "/Sources");
  EXPECT_EQ(ws.folders.TexturesFolder, ws.folders.DataFolder + "/Textures");
  EXPECT_EQ(ws.folders.ProjectsFolder, ws.folders.DataFolder + "/Projects");
  EXPECT_EQ(ws.folders.MasksFolder, ws.folders.DataFolder + "/Masks");
  EXPECT_EQ(ws.MaskFile, ws.folders.MasksFolder + "/BallMask.jpg");
  // These paths are filled in but must not exist yet. Code that writes to one of them has to
  // create it first.
  for (const auto* folder : {&ws.folders.SourcesFolder, &ws.folders.TexturesFolder,
                             &ws.folders.ProjectsFolder, &ws.folders.MasksFolder,
                             &ws.folders.PicturesFolder, &ws.folders.DocumentsFolder}) {
    EXPECT_FALSE(fs::exists(*folder)) << *folder << " is created only when first written to";
  }

  // A second start finds everything in place.
  ASSERT_TRUE(ws.CheckInstallation());
  EXPECT_TRUE(fs::is_directory(ws.folders.DataFolder));
}

TEST_F(WorkspaceFoldersTest, TheTestHomeOverridesEveryEnvironmentFolder) {
  // Whatever the machine says, nothing may resolve outside the test home.
  ScopedEnv temp("TEMP", "/nonexistent-temp");
  ScopedEnv tmpdir("TMPDIR", "/nonexistent-tmpdir");
  ScopedEnv data("XDG_DATA_HOME", "/nonexistent-data");
  ScopedEnv config("XDG_CONFIG_HOME", "/nonexistent-config");
  ws.resolveFolders();
  for (const auto* folder : {&ws.folders.DataFolder, &ws.folders.TempFolder,
                             &ws.folders.PicturesFolder, &ws.folders.DocumentsFolder}) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The added slash keeps a sibling folder whose name merely begins like the root from passing.
    EXPECT_EQ(folder->rfind(root() + "/", 0), 0u) << *folder;
  }
}

TEST_F(WorkspaceFoldersTest, CheckInstallationReportsAFolderItCannotCreate) {
  // A file where the data folder's parent should be.
  writeFile(home.path() / ".local" / "share" / "Hollin", "not a folder");
  const Status status = ws.CheckInstallation();
  EXPECT_FALSE(status);
  EXPECT_NE(status.message().find("Runeweave Pro"), std::string::npos) << status.message();
}

TEST_F(WorkspaceFoldersTest, UserFoldersComeFromUserDirsWithHomeExpanded) {
  writeFile(home.path() / ".config" / "user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
            "XDG_DOCUMENTS_DIR=\"/srv/shared/Dokumente/\"\n");
  // $HOME is replaced by the home folder, and the slash at the end of the documents path is
  // removed, so that names can be joined with one slash. An absolute path outside the home folder
  // is accepted as it stands.
  ws.resolveFolders();
  EXPECT_EQ(ws.folders.PicturesFolder, root() + "/Bilder");
  EXPECT_EQ(ws.folders.DocumentsFolder, "/srv/shared/Dokumente");
}

TEST_F(WorkspaceFoldersTest, UserFoldersFallBackToTheUsualNamesUnderHome) {
  ws.resolveFolders();  // no user-dirs.dirs at all
  EXPECT_EQ(ws.folders.PicturesFolder, root() + "/Pictures");
  EXPECT_EQ(ws.folders.DocumentsFolder, root() + "/Documents");

  // Entries that name no absolute folder are passed over.
  writeFile(home.path() / ".config" / "user-dirs.dirs",
            "XDG_PICTURES_DIR=\"relative/Pics\"\n"
            "XDG_DOCUMENTS_DIR=\"\"\n");
  // Resolving again on the same workspace reads the new file. A relative or empty entry has the
  // same effect as no entry.
  ws.resolveFolders();
  EXPECT_EQ(ws.folders.PicturesFolder, root() + "/Pictures");
  EXPECT_EQ(ws.folders.DocumentsFolder, root() + "/Documents");
}

// Runs the installation check first, so each test starts with an existing, empty temporary folder.
// The path is kept in temp and stays valid if a test changes ws.folders.
class ClearTempFolderTest : public WorkspaceFoldersTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ws.CheckInstallation());
    temp = ws.folders.TempFolder;
  }
  fs::path temp;
};

// Covers the kinds of entry a simple loop could miss: a hidden file, a file two levels down and an
// empty folder. The folder itself must remain for later writes.
TEST_F(ClearTempFolderTest, RemovesEveryFileAndSubfolderButKeepsTheFolder) {
  writeFile(temp / "mosa32~.bmp", "BM");
  writeFile(temp / ".hidden", "x");
  writeFile(temp / "sub" / "deeper" / "file.txt", "x");
  fs::create_directories(temp / "empty");

  ASSERT_TRUE(ws.clearTempFolder());
  EXPECT_TRUE(fs::is_directory(temp));
  EXPECT_TRUE(fs::is_empty(temp));
}

// Links have to be removed as links. Descending into one would delete user files outside the
// folder, so links are placed at the top level and inside a subfolder, to a file as well as to
// folders.
TEST_F(ClearTempFolderTest, NeverFollowsALinkOutOfTheFolder) {
  const fs::path outside = home.path() / "precious";
  writeFile(outside / "keep.txt", "user data");
  writeFile(outside / "nested" / "keep2.txt", "user data");
  const fs::path outsideFile = home.path() / "single.txt";
  writeFile(outsideFile, "user data");
  fs::create_directory_symlink(outside, temp / "link-to-folder");
  fs::create_symlink(outsideFile, temp / "link-to-file");
  fs::create_directories(temp / "sub");
  fs::create_directory_symlink(outside, temp / "sub" / "nested-link");
  // The target does not exist, so fs::exists would report false for this link. Clearing must go by
  // the directory entry, or the link would stay and the folder would not be empty.
  fs::create_symlink(home.path() / "missing", temp / "dangling");

  ASSERT_TRUE(ws.clearTempFolder());
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside / "nested" / "keep2.txt"));
  EXPECT_TRUE(fs::exists(outsideFile));
}

TEST_F(ClearTempFolderTest, RefusesWhenTheFolderItselfIsALink) {
  const fs::path elsewhere = home.path() / "elsewhere";
  writeFile(elsewhere / "keep.txt", "user data");
  // remove deletes only an empty folder, which temp still is after SetUp. The link then takes its
  // exact name.
  fs::remove(temp);
  fs::create_directory_symlink(elsewhere, temp);

  EXPECT_FALSE(ws.clearTempFolder());
  EXPECT_TRUE(fs::exists(elsewhere / "keep.txt"));
  // is_symlink looks at the link and not at its target, so this shows that the refusal left the
  // link in place as well.
  EXPECT_TRUE(fs::is_symlink(temp));
}

TEST_F(ClearTempFolderTest, RefusesAFolderThatIsNotTheProgramsOwn) {
  // A mis-resolved TempFolder (empty, or some other folder) must never be emptied.
  writeFile(home.path() / "keep.txt", "user data");
  // The home folder exists and can be written to, so it has to be refused for not being the
  // program's temporary folder. The empty name after it must not be taken as the current folder.
  ws.folders.TempFolder = home.path().string();
  EXPECT_FALSE(ws.clearTempFolder());
  ws.folders.TempFolder.clear();
  EXPECT_FALSE(ws.clearTempFolder());
  EXPECT_TRUE(fs::exists(home.path() / "keep.txt"));
}

// Here the last part, Temp, is a real folder and only its parent is a link. Checking the final
// name alone would accept it, so the parts between TempRoot and Temp have to be checked as well.
TEST_F(ClearTempFolderTest, RefusesWhenAFolderOnTheWayIsALink) {
  // Hollin replaced by a link to a folder that holds a Temp of its own.
  const fs::path outside = home.path() / "outside";
  writeFile(outside / "Temp" / "keep.txt", "user data");
  fs::remove_all(fs::path(ws.folders.TempRoot) / "Hollin");
  fs::create_directory_symlink(outside, fs::path(ws.folders.TempRoot) / "Hollin");

  EXPECT_FALSE(ws.clearTempFolder());
  EXPECT_TRUE(fs::exists(outside / "Temp" / "keep.txt"));
}

// With nothing to delete the call succeeds, and it does not create the folder again. Code that
// needs the folder afterwards cannot rely on this call to make it.
TEST_F(ClearTempFolderTest, AMissingFolderIsNothingToClear) {
  fs::remove(temp);
  EXPECT_TRUE(ws.clearTempFolder());
  EXPECT_FALSE(fs::exists(temp));
}

TEST(WorkspaceStateTest, ReleaseMemoryShrinksTheWorkRastersAndResetsTheRunValues) {
  Workspace ws;
  ws.ResultBitmap.setSize(300, 200, 0xFF102030);
  ws.ColorMapBitmap.setSize(150, 100);
  ws.SourceBitmap.setSize(150, 100);
  ws.CharAngle = 450;
  ws.Chaoticness = 7;

  // The two work rasters shrink to 10 x 10 and not to nothing, so they still have pixels
  // afterwards. The source picture is left alone.
  ws.ReleaseMemory();
  EXPECT_EQ(ws.ResultBitmap.width(), 10);
  EXPECT_EQ(ws.ResultBitmap.height(), 10);
  EXPECT_EQ(ws.ResultBitmap.pixelCount(), 100u);
  EXPECT_EQ(ws.ColorMapBitmap.width(), 10);
  EXPECT_EQ(ws.ColorMapBitmap.height(), 10);
  EXPECT_EQ(ws.ColorMapBitmap.pixelCount(), 100u);
  EXPECT_EQ(ws.CharAngle, 0);
  EXPECT_EQ(ws.Chaoticness, 0);
  EXPECT_EQ(ws.SourceBitmap.width(), 150) << "the source picture stays";
}

TEST(WorkspaceStateTest, ColoursFollowTheirPanelSwatches) {
  Workspace ws;
  EXPECT_EQ(ws.BackgroundColor(), 0xFFFFFFu);
  EXPECT_EQ(ws.HtmlTextColor(), 0x000000u);
  EXPECT_EQ(ws.ShadowColor(), 0x484848u);
  // Read as 0x00BBGGRR this is red 181, green 171 and blue 145.
  EXPECT_EQ(ws.WorkspaceColor(), 0x91ABB5u);

  ws.panel.setValue("BackShape", 0x0000FF);
  EXPECT_EQ(ws.BackgroundColor(), 0x0000FFu);
  // The second change shows that the colour follows the swatch at each call and is not fixed at
  // the first one.
  ws.panel.setValue("BackShape", 0x123456);
  EXPECT_EQ(ws.BackgroundColor(), 0x123456u);
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

// Stands in for the system's temporary folder and the user's runtime folder with two folders
// inside the test home. ownName gives the path expected below the first one, so tests can put
// something there beforehand.
class PrivateTemporaryFolderTest : public test::HomeTest {
 protected:
  fs::path systemTemp() const { return home.path() / "systemtmp"; }
  fs::path runtime() const { return home.path() / "runtime"; }
  fs::path ownName() const { return privateTemporaryName(systemTemp().string()); }
  void SetUp() override {
    fs::create_directories(systemTemp());
    fs::create_directories(runtime());
  }
};

TEST_F(PrivateTemporaryFolderTest, IsCreatedForThisUserAlone) {
  Result<std::string> folder = privateTemporaryFolder(systemTemp().string(), runtime().string());
  ASSERT_TRUE(folder) << folder.message();
  EXPECT_EQ(*folder, ownName().string());
  EXPECT_EQ(fs::status(*folder).permissions(), fs::perms::owner_all);
  // A second start uses the same folder.
  EXPECT_EQ(*privateTemporaryFolder(systemTemp().string(), runtime().string()), *folder);

  // One that others could read (but not write to) is made private again.
  fs::permissions(*folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  // The folder was opened to mode 755, where others can read but not write. It is still accepted,
  // under the same name, and set back to mode 700.
  EXPECT_EQ(*privateTemporaryFolder(systemTemp().string(), runtime().string()), *folder);
  EXPECT_EQ(fs::status(*folder).permissions(), fs::perms::owner_all);
}

// Each case occupies the expected name before the call. The name must then be passed over in
// favour of the runtime folder, and where none is given the call must fail instead of using what
// it found.
TEST_F(PrivateTemporaryFolderTest, ANamePlantedByOthersIsNeverUsed) {
  // What another local user could leave at the name: a link to a folder of the victim, or a
  // folder everyone may write to.
  const fs::path victim = home.path() / "victim";
  fs::create_directories(victim);
  struct Planted {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; both
    // paths come in as arguments.
    void (*plant)(const fs::path& at, const fs::path& victim);
  };
  const Planted cases[] = {
      {"a link to another folder",
       [](const fs::path& at, const fs::path& target) { fs::create_directory_symlink(target, at); }},
      {"a folder others may write to",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         // The mode is set separately because the process umask limits what create_directory
         // grants, which could leave the folder closed to others.
         fs::permissions(at, fs::perms::all);
       }},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left. On a link, remove_all deletes the link and not its
    // target, so victim survives for the next round.
    fs::remove_all(ownName());
    fs::remove_all(runtime() / "runeweave");
    c.plant(ownName(), victim);

    Result<std::string> folder = privateTemporaryFolder(systemTemp().string(), runtime().string());
    ASSERT_TRUE(folder) << folder.message();
    EXPECT_EQ(*folder, (runtime() / "runeweave").string()) << "the runtime folder instead";
    EXPECT_FALSE(privateTemporaryFolder(systemTemp().string(), ""))
        << "without a runtime folder there is no safe place";
    // Nothing may have been written through the link, neither by the call that succeeded nor by
    // the one that failed.
    EXPECT_TRUE(fs::is_empty(victim));
  }
}

}  // namespace
}  // namespace rw
