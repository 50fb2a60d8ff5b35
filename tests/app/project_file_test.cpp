/*
 * Exercises saving, loading, naming and listing of project files against real files in a test home
 * folder. Each test works on one Workspace: it sets controls on the panel or writes a small INI
 * file by hand, calls the project function, then checks either the workspace or the file as
 * reloaded through IniFile. The folders must be resolved and the Projects folder created before a
 * file can be written, which the fixture does ahead of each test. The last two tests drive the
 * save dialog loop with scripted answers in place of a user.
 */
#include "app/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ini_file.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class ProjectFileTest : public test::HomeTest {
 protected:
  // The order matters: resolveFolders fills in ProjectsFolder, which the next call then creates on
  // disk. The ASSERT stops a test early if that fails, since its files would have nowhere to go.
  void SetUp() override {
    ws.resolveFolders();
    ASSERT_TRUE(createFolderWithParents(ws.folders.ProjectsFolder));
  }
  std::string path(const std::string& name) { return ws.folders.ProjectsFolder + "/" + name; }
  // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and the
  // file closed before the test reads it back. Binary mode keeps line endings and odd bytes as
  // given. ProjectsFolder must already exist, because a stream creates no folders.
  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  Workspace ws;
};

TEST_F(ProjectFileTest, WritesAllEightyKeysAndTheFontSection) {
  ws.panel.setValue("SizeBar", 42);
  // Colours are held as 0x00BBGGRR, so this value has red 0x56 = 86, green 0x34 = 52 and blue 0x12
  // = 18. Written as 1, 086, 052, 018 that gives the text checked below.
  ws.panel.setValue("BackShape", 0x00123456);
  ASSERT_TRUE(WriteProject(ws, path("p.mpr")));
  IniFile ini;
  ASSERT_TRUE(ini.load(path("p.mpr")));
  EXPECT_EQ(ini.keyNames("Project").size(), 80u);
  EXPECT_EQ(ini.readInteger("Project", "Var45", 0), 42);
  // Colours as "1" + red, green, blue in three decimal digits each.
  EXPECT_EQ(ini.readString("Project", "Var57", ""), "1086052018");
  // The fallback "x" tells a stored zero from a missing key: Var70 has to be written even though
  // nothing set it here.
  EXPECT_EQ(ini.readString("Project", "Var70", "x"), "0");
  EXPECT_EQ(ini.readString("Font", "Name", ""), "Arial");
  EXPECT_EQ(ini.readString("Font", "Bold", ""), "1");
  EXPECT_EQ(ini.sectionNames().front(), "Font");
}

// Var70 has to travel through the workspace: the value read from one file is kept there and comes
// out in the next save. Both calls must therefore use the same Workspace; a fresh one writes 0, as
// the test above shows.
TEST_F(ProjectFileTest, CarriedValuesSurviveALaterSave) {
  writeFile("in.mpr", "[Project]\r\nVar70=5\r\n");
  ASSERT_TRUE(ReadProject(ws, path("in.mpr")));
  ASSERT_TRUE(WriteProject(ws, path("out.mpr")));
  IniFile ini;
  ASSERT_TRUE(ini.load(path("out.mpr")));
  EXPECT_EQ(ini.readInteger("Project", "Var70", 0), 5);
}

// One file covers several rules at once. Var56=1010011012 splits into 1, 010, 011, 012, so red 10,
// green 11 and blue 12 become 0x000C0B0A. Out of range numbers are pulled to the nearest end of
// the control instead of being rejected, as 300 becomes 256.
TEST_F(ProjectFileTest, ReadingAppliesTheProjectRules) {
  writeFile("r.mpr",
            "[Font]\nName=Liberation Serif\nBold=1\nItalic=0\n"
            "[Project]\nVar25=300\nVar3=1\nVar37=0\nVar8=2\nVar56=1010011012\nVar20=3\n");
  ws.ArtFont.size = 24;
  ASSERT_TRUE(ReadProject(ws, path("r.mpr")));
  EXPECT_EQ(ws.panel.value("FontSizeBar"), 256);  // clamped to the slider's end
  EXPECT_TRUE(ws.panel.checked("BlendBtn"));
  EXPECT_FALSE(ws.panel.checked("NormalBtn"));
  EXPECT_FALSE(ws.panel.checked("CircBox"));  // only exactly 1 checks a box
  EXPECT_EQ(static_cast<WinColor>(ws.panel.value("HTMLShape")), 0x000C0B0Au);
  EXPECT_EQ(ws.panel.value("FilterBox"), 3);
  EXPECT_EQ(ws.ArtFont.face, "Liberation Serif");
  EXPECT_TRUE(ws.ArtFont.bold);
  EXPECT_FALSE(ws.ArtFont.italic);
  EXPECT_EQ(ws.ArtFont.size, 24);  // a project holds no font size
}

// The file gives no size, so the 24 in the label is the one a new workspace starts with. Bold and
// upright add no words to the label.
TEST_F(ProjectFileTest, BoldUprightArialLabel) {
  writeFile("a.mpr", "[Font]\nName=Arial\nBold=1\nItalic=0\n");
  ASSERT_TRUE(ReadProject(ws, path("a.mpr")));
  EXPECT_EQ(artFontLabel(ws.ArtFont), "Arial 24 pnt");
}

// Absent data is treated in two ways. A control whose key is missing keeps its present value, so
// SizeBar stays at 77, but a missing Font section resets the face to Arial instead of keeping
// Georgia.
TEST_F(ProjectFileTest, MissingKeysKeepTheControlsAndMissingFontIsArial) {
  ws.panel.setValue("SizeBar", 77);
  ws.ArtFont.face = "Georgia";
  writeFile("m.mpr", "[Project]\nVar7=9\n");
  ASSERT_TRUE(ReadProject(ws, path("m.mpr")));
  EXPECT_EQ(ws.panel.value("SizeBar"), 77);
  EXPECT_EQ(ws.panel.value("ChaoticBar"), 9);
  EXPECT_EQ(ws.ArtFont.face, "Arial");
}

TEST_F(ProjectFileTest, HostileFilesReadWithoutHarm) {
  const Panel before = ws.panel;
  std::string binary(4096, '\0');
  // As 37 is odd, i * 37 modulo 256 runs through all 256 byte values before it repeats, so the
  // 4096 bytes hold each value 16 times, including NUL and bytes that are not valid UTF-8.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37);
  writeFile("bin.mpr", binary);
  writeFile("garbage.mpr", "[Project\nVar=\n=5\nVar45=abc\nVar45=\xff\xfe\n[Project]\nVar46=99999999999999\n");
  for (const char* name : {"bin.mpr", "garbage.mpr"}) {
    (void)ReadProject(ws, path(name));
    // Reading may succeed or fail on such input, so the result is dropped above. What must hold
    // either way is that the slider stays within 1 to 160.
    EXPECT_GE(ws.panel.value("SizeBar2"), 1) << name;
    EXPECT_LE(ws.panel.value("SizeBar2"), 160) << name;
  }
  // A huge file is refused rather than read into memory; the panel keeps its values.
  {
    std::ofstream huge(path("huge.mpr"), std::ios::binary);
    // Seeking past the end and writing one byte makes a file of 64 MiB plus 1 byte without writing
    // the bulk of it. The inner block closes the stream, so the full size is on disk before the
    // read.
    huge.seekp(64 * 1024 * 1024);
    huge << "x";
  }
  // A new workspace is needed because the files above may have changed ws. Its SizeBar can be
  // compared with the panel copied before those reads, since both then hold the starting value.
  Workspace fresh;
  EXPECT_FALSE(ReadProject(fresh, path("huge.mpr")));
  EXPECT_EQ(fresh.panel.value("SizeBar"), before.value("SizeBar"));
}

TEST_F(ProjectFileTest, FailedWriteLeavesTheOldFileIntact) {
  writeFile("keep.mpr", "[Project]\nVar45=33\n");
  // keep.mpr is a plain file, so a path that treats it as a folder cannot be opened. The write has
  // to report failure and leave Var45=33 in the file that is in the way.
  const std::string folderInTheWay = path("keep.mpr") + "/x.mpr";
  EXPECT_FALSE(WriteProject(ws, folderInTheWay));
  IniFile ini;
  ASSERT_TRUE(ini.load(path("keep.mpr")));
  EXPECT_EQ(ini.readInteger("Project", "Var45", 0), 33);
}

// Each name is tried as typed by a user. A dot inside a name is allowed, as in v1.2, but the names
// . and .., the empty name and either kind of slash are refused, the backslash too, although Linux
// permits it in file names.
TEST_F(ProjectFileTest, NamesMustStayInTheProjectsFolder) {
  struct Case {
    const char* name;
    bool ok;
  };
  for (const Case& c : {Case{"My poster", true}, Case{"..", false}, Case{".", false},
                        Case{"", false}, Case{"../evil", false}, Case{"a/b", false},
                        Case{"a\\b", false}, Case{"v1.2", true}}) {
    const Result<std::string> p = projectPathFor(ws, c.name);
    EXPECT_EQ(p.isOk(), c.ok) << c.name;
    if (p) {
      // An accepted name must land directly in ProjectsFolder, so the parent of the result is
      // compared and not merely its beginning.
      EXPECT_EQ(fs::path(*p).parent_path(), fs::path(ws.folders.ProjectsFolder)) << c.name;
    } else {
      EXPECT_FALSE(p.message().empty());
    }
  }
}

TEST_F(ProjectFileTest, ListsEveryProjectAndPicksDefault) {
  // Makes p100.mpr to p129.mpr. The files are empty, which shows that the listing goes by name and
  // does not need readable contents; notes.txt has to be left out.
  for (int i = 0; i < 30; ++i) writeFile(std::string("p").append(std::to_string(100 + i)).append(".mpr"), "");
  writeFile("notes.txt", "");
  auto projects = listProjects(ws);
  EXPECT_EQ(projects.size(), 30u);  // more than 24 are all listed
  EXPECT_EQ(defaultProjectIndex(projects), 0);  // no Default.mpr: the first one
  writeFile("Default.mpr", "");
  projects = listProjects(ws);
  EXPECT_EQ(projects[static_cast<std::size_t>(defaultProjectIndex(projects))], "Default.mpr");
  EXPECT_EQ(numberedCaption(3, "Poster"), "3.  Poster");
}

// SelectCodec edits Default.mpr in place. The file starts with three Project keys and must still
// have three afterwards; a full save through WriteProject would have expanded it to 80.
TEST_F(ProjectFileTest, SelectCodecRewritesOnlyVar60) {
  writeFile("Default.mpr", "[Font]\nName=Georgia\n[Project]\nVar45=12\nVar60=1\nVar70=4\n");
  ASSERT_TRUE(SelectCodec(ws, 7));
  IniFile ini;
  ASSERT_TRUE(ini.load(path("Default.mpr")));
  EXPECT_EQ(ini.readInteger("Project", "Var60", 0), 7);
  EXPECT_EQ(ini.readInteger("Project", "Var45", 0), 12);
  EXPECT_EQ(ini.readInteger("Project", "Var70", 0), 4);
  EXPECT_EQ(ini.readString("Font", "Name", ""), "Georgia");
  EXPECT_EQ(ini.keyNames("Project").size(), 3u);
}

TEST_F(ProjectFileTest, ShippedDefaultProjectHoldsTheFormDefaults) {
  ws.folders.ShippedDataFolder = test::shippedDataFile("");
  ASSERT_TRUE(installDefaultProject(ws));
  Workspace changed;
  // Moves two controls off their defaults first, so that reading the file has to bring them back.
  // A key missing from the shipped file would leave SizeBar at 99 and fail the comparison below.
  changed.panel.setValue("SizeBar", 99);
  changed.panel.setValue("EmbossBtn", 1);
  ASSERT_TRUE(ReadProject(changed, path("Default.mpr")));
  for (const ControlDef& c : panelControls()) {
    // Limits the comparison to controls tied to Var1 to Var62. Each is held against a newly made
    // Workspace, so the shipped file and the built-in defaults cannot drift apart unnoticed.
    if (c.projectVar >= 1 && c.projectVar <= 62) {
      EXPECT_EQ(changed.panel.value(c.name), Workspace().panel.value(c.name)) << c.name;
    }
  }
  // Installing again never overwrites the user's file.
  writeFile("Default.mpr", "[Project]\nVar45=5\n");
  ASSERT_TRUE(installDefaultProject(ws));
  IniFile ini;
  ASSERT_TRUE(ini.load(path("Default.mpr")));
  EXPECT_EQ(ini.readInteger("Project", "Var45", 0), 5);
}

}  // namespace
}  // namespace rw

namespace rw {
namespace {

// The same name is offered twice and the overwrite declined once. A no leads back to the name
// question instead of ending the save, which gives two questions and two confirmations.
TEST_F(ProjectFileTest, SaveAsksAgainOnNoAndOverwritesOnYes) {
  writeFile("Poster.mpr", "[Project]\nVar45=1\n");
  std::vector<std::string> projects = {"Poster.mpr"};
  std::vector<std::string> names = {"Poster", "Poster"};
  std::vector<bool> answers = {false, true};
  int asked = 0;
  int confirmations = 0;
  ws.panel.setValue("SizeBar", 64);
  SaveProjectDialogs dialogs;
  // The at() calls throw when the scripted answers run out, so a loop that asks too often fails
  // the test instead of running forever.
  dialogs.askName = [&]() -> std::optional<std::string> { return names.at(asked++); };
  dialogs.confirmOverwrite = [&](const std::string&) { return answers.at(confirmations++); };
  const auto saved = SaveProjectFile(ws, dialogs, projects);
  ASSERT_TRUE(saved);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(confirmations, 2);
  EXPECT_EQ(saved->value_or(""), "Poster.mpr");
  EXPECT_EQ(projects.size(), 1u);  // the existing entry is reused, not added again
  IniFile ini;
  ASSERT_TRUE(ini.load(path("Poster.mpr")));
  EXPECT_EQ(ini.readInteger("Project", "Var45", 0), 64);
}

// A refused name is reported through the callback and the loop asks again. The accepted name gains
// .mpr and is added to the list.
TEST_F(ProjectFileTest, SaveRefusesAnEscapingNameThenTakesANewOne) {
  std::vector<std::string> projects;
  std::vector<std::string> names = {"../outside", "Inside"};
  int asked = 0;
  std::string refusal;
  SaveProjectDialogs dialogs;
  dialogs.askName = [&]() -> std::optional<std::string> { return names.at(asked++); };
  dialogs.confirmOverwrite = [](const std::string&) { return true; };
  dialogs.refused = [&](const std::string& m) { refusal = m; };
  const auto saved = SaveProjectFile(ws, dialogs, projects);
  ASSERT_TRUE(saved);
  EXPECT_FALSE(refusal.empty());
  EXPECT_FALSE(fs::exists(fs::path(ws.folders.ProjectsFolder).parent_path() / "outside.mpr"));
  EXPECT_EQ(projects, std::vector<std::string>{"Inside.mpr"});
  dialogs.askName = []() -> std::optional<std::string> { return std::nullopt; };
  // Cancelling is not an error: the Result is ok and holds an empty optional. Callers must check
  // both layers before they use the name.
  const auto cancelled = SaveProjectFile(ws, dialogs, projects);
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->has_value());
}

}  // namespace
}  // namespace rw
