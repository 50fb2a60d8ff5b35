/*
 * Drives StartTester, which runs an engine repeatedly with random settings, and checks the report,
 * the log lines and the files it leaves behind. SetUp loads a sample picture and a sample text
 * into the workspace and prepares an output folder and a seed. A test then adjusts the workspace
 * or the options and calls soak(), which returns the report and fills `dump`. The later assertions
 * read `dump`, the output folder and the workspace. Failures inside a run are expected to be
 * counted and logged while the remaining runs go on.
 */
#include "selftest/self_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "engines/draw_art.h"
#include "engines/text_art.h"
#include "movie/movie_soak.h"
#include "movie/reelweaver.h"
#include "platform/file_io.h"
#include "selftest/testers.h"
#include "sources/picture_source.h"
#include "sources/text_source.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class SelfTest : public test::HomeTest {
 protected:
  // The folders are resolved before the samples are loaded, and the output folder must exist
  // before soak() is called. The fixed seed makes the runs of a test repeatable.
  void SetUp() override {
    ws.resolveFolders();
    ws.KeepPreview = false;
    ASSERT_TRUE(OpenPicture(ws, test::shippedDataFile("samples/Runeweave_E.jpg")).isOk());
    ws.TextFile = test::shippedDataFile("samples/Lexiweave_E.txt");
    ASSERT_TRUE(ReadText(ws, ws.TextFile).isOk());
    options.folder = (home.path() / "selftest").string();
    fs::create_directories(options.folder);
    options.seed = 3;
  }

  // Sets the engine and the number of runs, leaving seed, folder and callback as the test has set
  // them. The log goes to the shared `dump`, which is not emptied here, so a test that soaks twice
  // clears it in between.
  SelfTestReport soak(Engine engine, int runs) {
    ws.ActiveEngine = engine;
    options.runs = runs;
    return StartTester(ws, silent, text, options, dump);
  }
  long count(const std::string& prefix) const {
    return std::count_if(dump.begin(), dump.end(),
                         [&](const std::string& l) { return l.starts_with(prefix); });
  }
  // Strips the carriage return that getline leaves at the end of a CR LF line, so that the result
  // can be compared with `dump` directly.
  std::vector<std::string> fileLines(const std::string& name) const {
    std::ifstream in(fs::path(options.folder) / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  Workspace ws;
  TextRenderer text;
  RunContext silent;
  SelfTestOptions options;
  std::vector<std::string> dump;
};

TEST_F(SelfTest, MosaicRunsLeaveLogProjectsAndPictures) {
  const std::string projects = ws.folders.ProjectsFolder;
  std::vector<int> announced;
  // Must be set before soak(), which hands the options on. The lambda refers to the local
  // `announced`, so it is valid only within this test; run numbers start at 1.
  options.runStarted = [&](int run, int runs) {
    EXPECT_EQ(runs, 3);
    announced.push_back(run);
  };
  const SelfTestReport report = soak(Engine::TextMosaic, 3);
  EXPECT_TRUE(report.ran);
  EXPECT_EQ(report.runs, 3);
  // The last log line serves as the failure message; the test for an empty log is needed because
  // back() on an empty vector is undefined.
  EXPECT_EQ(report.errors, 0) << (dump.empty() ? "" : dump.back());
  EXPECT_GT(report.peakMB, 0);
  EXPECT_EQ(announced, (std::vector<int>{1, 2, 3}));
  // The projects were written below the output folder, yet the workspace must have its own
  // projects folder back afterwards.
  EXPECT_EQ(ws.folders.ProjectsFolder, projects);
  for (const char* file : {"MosaicResult_01.jpg", "MosaicResult_03.jpg", "Projects/Mosaic_02.mpr"}) {
    EXPECT_TRUE(fs::exists(fs::path(options.folder) / file)) << file;
  }
  EXPECT_EQ(count("Text mosaiek index = "), 3);
  EXPECT_EQ(count("  * Bitmap size: "), 3);
  EXPECT_EQ(count("  * Processing time: "), 3);
  // The file is written before each engine run, and once more at the end: it ends with the
  // last run's time.
  const std::vector<std::string> file = fileLines("Mosaicdump.txt");
  ASSERT_FALSE(file.empty());
  // Run 3 is in the file when its engine starts and again in the final write. One occurrence shows
  // that each write replaces the file and does not append to it.
  EXPECT_EQ(std::count(file.begin(), file.end(), "Text mosaiek index = 3"), 1);
  EXPECT_TRUE(file.back().starts_with("  * Processing time: ")) << file.back();
  EXPECT_EQ(file, dump);
}

TEST_F(SelfTest, ARunTheEngineRefusesIsAnError) {
  // Text art takes at most 255 characters, and every run writes this one line.
  ws.TextLines = {std::u32string(300, U'x')};
  ws.TextArtFonts = FillTextArtFontLists(ws.panel, ws.random);
  const SelfTestReport report = soak(Engine::TextArt, 2);
  EXPECT_EQ(report.runs, 2);
  // Each of the 2 runs is refused, since 300 characters exceed 255. They still count as runs, and
  // the first refusal does not stop the second.
  EXPECT_EQ(report.errors, 2);
  EXPECT_EQ(count(">>>>>>>>>>>>>>>> ERROR: "), 2);
  EXPECT_EQ(count("  * Bitmap size: "), 0);
}

TEST_F(SelfTest, ASeedRepeatsTheRandomSettings) {
  soak(Engine::Ascii, 2);
  // The first log is copied before `dump` is emptied, so the second soak with the same seed can be
  // compared with it.
  const std::vector<std::string> first = dump;
  dump.clear();
  soak(Engine::Ascii, 2);
  // Processing times vary from one run to the next even with equal settings, so these lines are
  // left out of the comparison.
  auto settings = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                 [](const std::string& l) { return !l.starts_with("  * Processing time"); });
    return kept;
  };
  EXPECT_EQ(settings(dump), settings(first));
}

// Each movie run writes a clip of its own kind into the output folder, renders a range of it
// and finds exactly that range's frames in the movie it made.
TEST_F(SelfTest, MovieRunsRenderRangesOfClipsOfEveryKind) {
  // Both bindings have to come before soak(): one supplies the movie engine, the other the
  // tester's randomize, describe and check steps.
  bindMovieEngine();
  bindMovieTester(&randomizeMovie, &describeMovie, &checkMovie);
  const SelfTestReport report = soak(Engine::Movie, 5);
  EXPECT_TRUE(report.ran);
  EXPECT_EQ(report.errors, 0) << (dump.empty() ? "" : dump.back());
  EXPECT_EQ(count("Movie index = "), 5);
  long clips = 0;
  for (const auto& entry : fs::directory_iterator(options.folder))
    clips += entry.path().filename().string().starts_with("MovieClip_") ? 1 : 0;
  // Five runs must leave five clips, so no run may overwrite the clip of an earlier one.
  EXPECT_EQ(clips, 5);
}

TEST_F(SelfTest, AnEngineWithoutATesterRunsNothing) {
  const std::string projects = ws.folders.ProjectsFolder;
  const Engine none = static_cast<Engine>(0);
  const SelfTestReport report = soak(none, 5);
  // Nothing is started although 5 runs were asked for: `ran` stays false, the count stays 0 and
  // the log stays empty.
  EXPECT_FALSE(report.ran);
  EXPECT_EQ(report.runs, 0);
  EXPECT_TRUE(dump.empty());
  EXPECT_EQ(ws.folders.ProjectsFolder, projects);
  EXPECT_FALSE(hasTester(none));
  // The movie tester's steps come from the movie layer once a program binds them.
  bindMovieTester(&randomizeMovie, &describeMovie, &checkMovie);
  EXPECT_TRUE(hasTester(Engine::Movie));
  // The density mask page stands for the text art.
  EXPECT_TRUE(hasTester(Engine::DensityMask));
}

TEST_F(SelfTest, AFailingRunIsLoggedAndTheNextOneStarts) {
  // The projects cannot be written where a file stands in the way of their folder.
  fs::remove_all(options.folder);
  // SetUp made a folder at this path. It is removed and a plain file put there, so no Projects
  // folder can be created beneath it and saving fails in each run.
  ASSERT_TRUE(writeFileAtomically(options.folder, "in the way").isOk());
  const std::string projects = ws.folders.ProjectsFolder;
  const SelfTestReport report = soak(Engine::Draw, 3);
  EXPECT_EQ(report.runs, 3);
  EXPECT_EQ(report.errors, 3);
  EXPECT_EQ(count(">>>>>>>>>>>>>>>> ERROR: "), 3);
  for (const std::string& line : dump) {
    if (line.starts_with(">>>>")) {
      EXPECT_TRUE(line.ends_with(" <<<<<<<<<<<<<<<<<<<<<")) << line;
    }
  }
  // The projects folder has to be restored after failed runs as well as after good ones.
  EXPECT_EQ(ws.folders.ProjectsFolder, projects);
}

TEST_F(SelfTest, RandomValuesBeyondASliderStopAtItsEnd) {
  // PenThickBar is drawn from 2..64 and MacroSizeBar from 8..55; their sliders end at 48 and
  // begin at 12.
  ws.TextArtFonts = FillTextArtFontLists(ws.panel, ws.random);
  const Tester* draw = testerFor(Engine::Draw);
  const Tester* textArt = testerFor(Engine::TextArt);
  bool sawTop = false, sawBottom = false;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    ws.random.seed(seed);
    // Only the panel is randomized here; no engine runs, which keeps 60 seeds cheap.
    draw->randomize(ws, text);
    EXPECT_LE(ws.panel.value("PenThickBar"), 48);
    EXPECT_GE(ws.panel.value("PenThickBar"), 2);
    // Draws from 48 to 64 all end as 48, so a draw of 60 is stored as 48. Seeing 48 at least once
    // shows that the end of the slider is reached.
    sawTop = sawTop || ws.panel.value("PenThickBar") == 48;
    textArt->randomize(ws, text);
    EXPECT_GE(ws.panel.value("MacroSizeBar"), 12);
    // At the lower end the draws from 8 to 12 all end as 12.
    sawBottom = sawBottom || ws.panel.value("MacroSizeBar") == 12;
  }
  EXPECT_TRUE(sawTop);
  EXPECT_TRUE(sawBottom);
}

TEST_F(SelfTest, DrawTesterWithNoCandidatesUsesTheEnginesOwnSet) {
  // About one run in six leaves the candidate field empty.
  for (std::uint64_t seed = 1; seed < 100; ++seed) {
    options.seed = seed;
    dump.clear();
    const SelfTestReport report = soak(Engine::Draw, 1);
    ASSERT_EQ(report.errors, 0) << dump.back();
    // Seeds are tried until a run leaves SignEdit empty; runs with candidates of their own are
    // passed over.
    if (!ws.panel.text("SignEdit").empty()) continue;
    const EngineResult& result = ws.result(Engine::Draw);
    ASSERT_FALSE(result.placed.entries().empty());
    for (const TPlaced& p : result.placed.entries()) {
      EXPECT_NE(std::u32string(kDrawFallbackCharacters).find(p.Text), std::u32string::npos);
    }
    // The first fitting run is enough. FAIL below is reached only when none of the 99 seeds gave
    // an empty field, so the test cannot pass without checking anything.
    return;
  }
  FAIL() << "no run left the candidates empty";
}

}  // namespace
}  // namespace rw
