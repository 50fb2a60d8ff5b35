/*
 * Renders small movies with StartReelweaver and reads the result back with outside tools, which
 * count its frames, name its codec or give a checksum for each frame. The usual path is to open a
 * movie or name a still, set the panel, render and probe the temporary movie. The shared workspace
 * carries the settings from one step to the next. Opening a movie fills in the end of the range,
 * so a range is set after it, and a successful render replaces the temporary movie, so its frames
 * are read before the next one.
 */
#include "movie/reelweaver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "movie/codec_list.h"
#include "movie/fx_file.h"
#include "movie/movie_source.h"
#include "movie/save_movie.h"
#include "platform/image_io.h"
#include "platform/parallel.h"
#include "platform/video_reader.h"
#include "sources/text_source.h"
#include "support/external_tools.h"
#include "support/files.h"
#include "support/movies.h"
#include "support/pixels.h"
#include "support/run_contexts.h"
#include "support/test_home.h"

namespace rw {
namespace {

namespace fs = std::filesystem;

class ReelweaverTest : public test::HomeTest {
 protected:
  void SetUp() override {
    ws.resolveFolders();
    ws.KeepPreview = false;
    ws.TextFile = test::shippedDataFile("samples/Lexiweave_E.txt");
    ASSERT_TRUE(ReadText(ws, ws.TextFile));
    ws.panel.setValue("FontSizeBar", 8);
    ws.panel.setValue("LineDistBar", 10);
    // A fixed seed makes the random choices repeat, without which no two runs could be compared
    // frame by frame.
    ws.movie.Seed = 11;
  }
  // The thread count belongs to the process and not to the workspace, so without this reset one
  // test's choice would reach the next.
  void TearDown() override { parallel::setThreads(0); }
  std::string file(const std::string& name) const { return (home.path() / name).string(); }
  std::string movie(const std::string& name, int frames, const std::string& extra = "-c:v mjpeg") {
    const std::string path = file(name);
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here
    // and the path is returned all the same.
    EXPECT_TRUE(test::makeTestMovie(path, "25", frames, "64x48", extra));
    return path;
  }
  // The ends are frame numbers counted from 0, both included. With a still as the source the last
  // one is the number of frames instead.
  void range(int first, int last) {
    ws.panel.setText("FirstEdit", std::to_string(first));
    ws.panel.setText("LastEdit", std::to_string(last));
  }
  // Taking the run context from the caller lets a test pass one that cancels at a chosen point.
  Result<EngineRun> render(RunContext& run) {
    TextRenderer text;
    return StartReelweaver(ws, run, text, EngineOutputs{});
  }
  Result<EngineRun> render() {
    RunContext run;
    return render(run);
  }
  Workspace ws;
};

TEST_F(ReelweaverTest, BeginAndEndOfAHundredFrameMovie) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 100)));
  EXPECT_EQ(ws.panel.text("LastEdit"), "100");
  EXPECT_EQ(ws.panel.value("SpinRate"), 25);
  EXPECT_EQ(ws.movie.MovieFrameCount, 100);
  range(10, 20);
  // The output gets the rate of the panel, 15, and not the 25 of the source. The frames are
  // neither dropped nor doubled for it, so there are still eleven.
  ws.panel.setValue("SpinRate", 15);
  Result<EngineRun> run = render();
  ASSERT_TRUE(run) << run.message();
  EXPECT_TRUE(run->completed);
  const std::optional<test::ProbedMovie> probed = test::probeMovie(reelTempFile(ws));
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->frames, 11) << "frames 10 to 20, both included";
  EXPECT_NEAR(probed->frameRate, 15.0, 1e-6);
  EXPECT_EQ(probed->width, 64);
  EXPECT_EQ(probed->height, 48);
  EXPECT_EQ(ws.movie.OutputFrameCount, 11);
}

TEST_F(ReelweaverTest, EndBeyondTheMovieEndsWithIt) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("short.avi", 30)));
  // The movie has frames 0 to 29, so only 25 to 29 are left, five in all.
  range(25, 500);
  ASSERT_TRUE(render());
  EXPECT_EQ(test::probeMovie(reelTempFile(ws))->frames, 5);
  // A range that begins after the last frame has nothing to render, which is an error and not an
  // empty movie.
  range(40, 50);
  Result<EngineRun> past = render();
  ASSERT_FALSE(past);
  EXPECT_NE(past.message().find("past the end"), std::string::npos);
}

TEST_F(ReelweaverTest, RangesOfProgramAndTransportStreamsAreTheFramesOfAWholeRun) {
  // FFV1 loses nothing, so equal checksums mean equal pixels.
  ws.panel.setValue("CodecBox", *codecNumberFor("ffv1"));
  ws.panel.setValue("ChaoticBar", 12);  // frames that differ by their seeds too
  const auto framesOf = [&](int first, int last) {
    range(first, last);
    Result<EngineRun> run = render();
    EXPECT_TRUE(run) << run.message();
    return test::frameChecksums(reelTempFile(ws));
  };
  // In both codecs a frame can depend on others, so a start in the middle cannot simply be read on
  // its own. The reader has to arrive at exactly the frame asked for.
  for (auto [name, codec] : {std::pair{"source.mpg", "-c:v mpeg2video"},
                             {"source.ts", "-c:v libx264 -pix_fmt yuv420p"}}) {
    ASSERT_TRUE(OpenMovieSource(ws, movie(name, 100, codec)));
    const std::vector<std::string> whole = framesOf(0, 99);
    ASSERT_EQ(whole.size(), 100u) << name;
    for (int first : {10, 50}) {
      // Frames 10 to 19 of their own run must match entries 10 to 19 of the whole one. This also
      // fails if the random seed follows the place in the range and not the frame number.
      EXPECT_EQ(framesOf(first, first + 9),
                std::vector(whole.begin() + first, whole.begin() + first + 10))
          << name << " from " << first;
    }
  }
}

TEST_F(ReelweaverTest, AMovieIsTheSizeOfItsSourceWhateverTheSizeMultiplier) {
  ws.panel.setValue("SizeBar", 20);
  ws.panel.setValue("SizeBar2", 160);
  // Odd sides are trimmed to even ones, which the codecs need.
  for (auto [size, width, height] : {std::tuple{"320x240", 320, 240}, {"65x49", 64, 48}}) {
    for (int ascii : {0, 1}) {
      const std::string path = file("sized.avi");
      ASSERT_TRUE(test::makeTestMovie(path, "25", 2, size, "-c:v ffv1"));
      ASSERT_TRUE(OpenMovieSource(ws, path));
      // The loop runs both ways of drawing, since each has its own size setting and neither may
      // change the size of the movie.
      ws.panel.setValue(ascii ? "VidRadio2" : "VidRadio1", 1);
      ASSERT_TRUE(render());
      const std::optional<test::ProbedMovie> probed = test::probeMovie(reelTempFile(ws));
      ASSERT_TRUE(probed);
      EXPECT_EQ(probed->width, width) << size << " ascii " << ascii;
      EXPECT_EQ(probed->height, height) << size << " ascii " << ascii;
    }
  }
}

TEST_F(ReelweaverTest, AsciiCellsKeepTheirLettersWhereThePictureStandsStill) {
  ws.panel.setValue("VidRadio2", 1);
  ws.panel.setValue("FontSizeBar2", 8);
  ws.panel.setValue("CodecBox", *codecNumberFor("ffv1"));
  // A still picture: every frame alike, though each cell's letter is a random pick.
  Bitmap32 still(160, 120);
  for (int y = 0; y < still.height(); ++y) {
    for (int x = 0; x < still.width(); ++x) {
      still.setPixel(x, y, test::grey(static_cast<unsigned>(x + y)));
    }
  }
  ws.movie.StillFile = file("still.bmp");
  ASSERT_TRUE(writeBmp24(still, ws.movie.StillFile));
  // For a still this means four frames and not the five of a range from 0 to 4.
  range(0, 4);
  ASSERT_TRUE(render());
  const std::vector<std::string> stills = test::frameChecksums(reelTempFile(ws));
  ASSERT_EQ(stills.size(), 4u);
  // Fresh random letters in any frame would change its checksum, so all four must equal the first.
  EXPECT_EQ(stills, std::vector<std::string>(4, stills[0]));
  // A box in the blank half at the top that is gone in the second frame: fewer cells are
  // inked, and the rows well below the box still keep their letters.
  ws.movie.StillFile.clear();
  const std::string path = file("box.avi");
  ASSERT_TRUE(
      test::makeMovieFromGraph(path,
                               "color=c=white:size=160x120:rate=25,"
                               "drawbox=x=0:y=0:w=80:h=120:color=0x404040:t=fill,"
                               "drawbox=x=88:y=4:w=48:h=16:color=black:t=fill:enable=eq(n\\,0)",
                               2, "-c:v ffv1"));
  ASSERT_TRUE(OpenMovieSource(ws, path));
  range(0, 1);
  ASSERT_TRUE(render());
  Result<std::unique_ptr<VideoReader>> reader = VideoReader::open(reelTempFile(ws));
  ASSERT_TRUE(reader) << reader.message();
  Bitmap32 first, second;
  // The inner star reaches the reader and the outer one the value readFrame returns, which has to
  // be true.
  ASSERT_TRUE(*(*reader)->readFrame(first));
  ASSERT_TRUE(*(*reader)->readFrame(second));
  ASSERT_EQ(first.height(), 120);
  const auto rowsDiffer = [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      if (!std::equal(first.row(y), first.row(y) + first.width(), second.row(y))) return true;
    }
    return false;
  };
  // The box covers rows 4 to 19, so the first 40 rows take in all of it and the letters around it.
  EXPECT_TRUE(rowsDiffer(0, 40)) << "the box is gone";
  // The left half is grey from top to bottom, so these rows do hold letters to compare. If the
  // picks came from one sequence over the inked cells, the missing box would shift all the letters
  // after it.
  EXPECT_FALSE(rowsDiffer(60, 120));
}

TEST_F(ReelweaverTest, StillPictureRoundsItsSizeToFours) {
  const std::string picture = file("still.bmp");
  // Sides are cut down to a multiple of four: 641 becomes 640 and 479 becomes 476.
  ASSERT_TRUE(writeBmp24(Bitmap32(641, 479, 0xFF8090A0), picture));
  ws.movie.StillFile = picture;
  range(0, 48);
  ws.panel.setValue("SpinRate", 24);
  ASSERT_TRUE(render());
  const std::optional<test::ProbedMovie> probed = test::probeMovie(reelTempFile(ws));
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->width, 640);
  EXPECT_EQ(probed->height, 476);
  EXPECT_EQ(probed->frames, 48);
  EXPECT_DOUBLE_EQ(probed->frames / probed->frameRate, 2.0);
  ws.movie.StillFile.clear();
  // With an end of 0 the still has no frames to make, and there is no movie open to take them
  // from.
  range(0, 0);
  EXPECT_FALSE(render()) << "a still needs a number of frames";
}

TEST_F(ReelweaverTest, CancelStillWritesTheFrameInHand) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 40)));
  // With a single thread no other frame is in hand at the cancel, so the count is exactly one.
  parallel::setThreads(1);
  test::CancelAtPosition cancelOnFirst(1);
  Result<EngineRun> run = render(cancelOnFirst);
  ASSERT_TRUE(run) << run.message();
  // A cancelled run that has written frames is still a success with a movie. Only this flag tells
  // it from a whole run.
  EXPECT_FALSE(run->completed);
  EXPECT_EQ(test::probeMovie(reelTempFile(ws))->frames, 1);
  // With several renderers the frames in hand are finished too: a whole, shorter movie,
  // and no more than a few frames run ahead of the writer.
  parallel::setThreads(3);
  test::CancelAtPosition cancelOnThird(3);
  ASSERT_TRUE(render(cancelOnThird));
  const int frames = test::probeMovie(reelTempFile(ws))->frames;
  EXPECT_GE(frames, 3);
  // Three renderers may be ahead by two frames each, so at most six follow the third.
  EXPECT_LE(frames, 3 + 2 * 3);
}

TEST_F(ReelweaverTest, ARenderingThatMakesNothingKeepsTheLastMovie) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 3)));
  ASSERT_TRUE(render());
  const std::string temp = reelTempFile(ws);
  // Cancelled at position 0 the run has no frame to keep, so unlike a later cancel this is an
  // error.
  test::CancelAtPosition cancelAtOnce(0);
  Result<EngineRun> cancelled = render(cancelAtOnce);
  ASSERT_FALSE(cancelled);
  EXPECT_NE(cancelled.message().find("cancelled"), std::string::npos);
  EXPECT_EQ(test::probeMovie(temp)->frames, 3);
  // No partial file may stay behind next to the kept movie.
  EXPECT_FALSE(fs::exists(temp + ".part"));
}

TEST_F(ReelweaverTest, ThreadsAndRangesMakeTheSameFrames) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 18)));
  Result<int> ffv1 = codecNumberFor("ffv1");
  ASSERT_TRUE(ffv1);
  ws.panel.setValue("CodecBox", *ffv1);
  ws.panel.setValue("ChaoticBar", 12);  // random scatter in every frame
  ws.panel.setValue("FontChangeBar", 4);
  const auto framesOf = [&](int threads, int first, int last) {
    parallel::setThreads(threads);
    range(first, last);
    EXPECT_TRUE(render());
    return test::frameChecksums(reelTempFile(ws));
  };
  // The run on one thread over the whole range is the measure for all the others.
  const std::vector<std::string> whole = framesOf(1, 0, 17);
  ASSERT_EQ(whole.size(), 18u);
  // If the frames were alike, frames written in the wrong order would go unnoticed below.
  EXPECT_NE(whole[0], whole[1]);
  EXPECT_EQ(framesOf(3, 0, 17), whole);
  std::vector<std::string> joined;
  for (auto [first, last] : {std::pair{0, 5}, {6, 11}, {12, 17}}) {
    const std::vector<std::string> piece = framesOf(2, first, last);
    // The three pieces are frames 0 to 5, 6 to 11 and 12 to 17. Put together they must be the 18
    // of the whole run, with none missing or doubled at the joints.
    joined.insert(joined.end(), piece.begin(), piece.end());
  }
  EXPECT_EQ(joined, whole);
}

TEST_F(ReelweaverTest, EffectsApplyOnlyWhenTicked) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 4)));
  ws.panel.setValue("CodecBox", *codecNumberFor("ffv1"));
  const auto frames = [&] {
    EXPECT_TRUE(render());
    return test::frameChecksums(reelTempFile(ws));
  };
  const std::vector<std::string> plain = frames();
  test::writeFile(file("fx.txt"), "1,0,30,45,0\n");
  FxLoad fx = LoadFXfile(file("fx.txt"));
  ASSERT_FALSE(fx.error);
  // The table is in place from here on, but the next render must still match the plain one.
  ws.movie.FX = fx.table;
  EXPECT_EQ(frames(), plain) << "effects wait for ApplyFXBox";
  ws.panel.setValue("ApplyFXBox", 1);
  const std::vector<std::string> turned = frames();
  ASSERT_EQ(turned.size(), plain.size());
  EXPECT_NE(turned, plain);
}

TEST_F(ReelweaverTest, AsciiArtBlocksAndMp4) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 6)));
  ws.panel.setValue("VidRadio2", 1);
  ws.panel.setValue("BlokBox", 1);
  // An MP4 is written as H.264 although no codec is chosen here.
  ws.movie.Mp4Output = true;
  ASSERT_TRUE(render());
  const std::optional<test::ProbedMovie> probed = test::probeMovie(reelTempFile(ws));
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->codec, "h264");
  EXPECT_EQ(probed->frames, 6);  // End is the frame count: all six, past the last one
}

TEST_F(ReelweaverTest, CodecNumberOutsideTheListFallsBackToTheFirst) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 3)));
  ws.panel.setValue("CodecBox", 200);
  Result<EngineRun> run = render();
  ASSERT_TRUE(run) << run.message();
  // The wrong number does not stop the run: the movie is made with the first codec, and the
  // warning tells of the change.
  EXPECT_NE(run->warning.find("not in the list"), std::string::npos) << run->warning;
  EXPECT_EQ(test::probeMovie(reelTempFile(ws))->codec, "mjpeg");
  // An unknown name is an error and does not fall back to the first entry as a wrong number does.
  EXPECT_FALSE(codecNumberFor("no-such-codec"));
  EXPECT_EQ(*codecNumberFor("mjpg"), 0);
}

TEST_F(ReelweaverTest, SoundOfTheSourceIsCarriedOver) {
  // The extra arguments start with a second input, a tone of two seconds, which is as long as 50
  // frames at 25 per second.
  const std::string source =
      movie("music.avi", 50, "-f lavfi -i sine=frequency=440:duration=2 -c:v mjpeg -c:a pcm_s16le");
  ASSERT_TRUE(test::probeMovie(source)->hasAudio);
  ASSERT_TRUE(OpenMovieSource(ws, source));
  range(10, 30);
  Result<EngineRun> run = render();
  ASSERT_TRUE(run) << run.message();
  EXPECT_TRUE(run->warning.empty()) << run->warning;
  EXPECT_TRUE(test::probeMovie(reelTempFile(ws))->hasAudio);
  // An MP4 cannot hold the source's PCM sound as it is: it is encoded again.
  ws.movie.Mp4Output = true;
  run = render();
  ASSERT_TRUE(run) << run.message();
  EXPECT_TRUE(run->warning.empty()) << run->warning;
  // The options make ffprobe print the bare codec name, one line for each sound stream, so the
  // text compared below ends in a line break.
  const std::optional<std::string> codecs = test::runTool(
      "ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 " +
      test::shellQuoted(reelTempFile(ws)));
  ASSERT_TRUE(codecs);
  EXPECT_EQ(*codecs, "aac\n");
}

TEST_F(ReelweaverTest, BrokenMovieIsAnErrorMessage) {
  const std::string garbage = file("broken.avi");
  test::writeFile(garbage, "RIFF\x10\0\0\0AVI LIST garbage that is no movie at all");
  // A good movie is opened first, so there is something that the failed opening has to clear away.
  ASSERT_TRUE(OpenMovieSource(ws, movie("good.avi", 3)));
  const Status opened = OpenMovieSource(ws, garbage);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.message().find("broken.avi"), std::string::npos);
  EXPECT_TRUE(ws.movie.SourceFile.empty()) << "the previous movie is closed";
  EXPECT_EQ(ws.movie.MovieFrameDuration, 0.0);
}

TEST_F(ReelweaverTest, SavingAppendsAviAndDeletesTheTemporaryMovie) {
  ASSERT_TRUE(OpenMovieSource(ws, movie("source.avi", 3)));
  // The ending is added unless the name already ends in ".avi" in small letters, so "x.AVI" gets a
  // second one.
  EXPECT_EQ(movieSaveName("clip.mpg"), "clip.mpg.avi");
  EXPECT_EQ(movieSaveName("x.AVI"), "x.AVI.avi");
  EXPECT_EQ(movieSaveName("y.avi"), "y.avi");
  ASSERT_TRUE(render());
  const std::string temp = reelTempFile(ws);
  // A folder in the way: the copy fails and the rendered movie stays where it is.
  fs::create_directories(file("blocked.avi"));
  Result<std::string> blocked = SaveReelwovenMovie(ws, file("blocked.avi"));
  ASSERT_FALSE(blocked);
  // The message has to name the temporary movie, so that the user can still find the rendering.
  EXPECT_NE(blocked.message().find(temp), std::string::npos) << blocked.message();
  EXPECT_TRUE(fs::exists(temp));

  Result<std::string> saved = SaveReelwovenMovie(ws, file("clip.mpg"));
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(*saved, file("clip.mpg.avi"));
  EXPECT_EQ(test::probeMovie(*saved)->frames, 3);
  // Only after the copy has succeeded is the temporary movie deleted.
  EXPECT_FALSE(fs::exists(temp));
  // From now on the saved file counts as the rendered movie, and the next save copies from it.
  EXPECT_EQ(ws.movie.RenderedFile, *saved);
  // Saving again under another name keeps the first saved movie.
  Result<std::string> again = SaveReelwovenMovie(ws, file("second.avi"));
  ASSERT_TRUE(again) << again.message();
  // Just the temporary movie is removed by a save. A source that is itself a saved movie must
  // stay.
  EXPECT_TRUE(fs::exists(*saved));
  EXPECT_EQ(test::probeMovie(*again)->frames, 3);
}

TEST_F(ReelweaverTest, FrameAsSource) {
  const std::string recent = ws.PictureFile;
  Bitmap32 frame(64, 48, 0xFF102030);
  ASSERT_TRUE(CopyFrameToSource(ws, frame));
  // The frame goes through a fixed file name in the pictures folder, so a later frame takes the
  // place of an earlier one.
  EXPECT_EQ(ws.PictureFile, ws.folders.PicturesFolder + "/temp~.bmp");
  ASSERT_EQ(ws.SourceBitmap.width(), 64);
  // The pixel comes back exactly, so the way through the file changes no colour.
  EXPECT_EQ(ws.SourceBitmap.pixel(5, 5), 0xFF102030u);
}

}  // namespace
}  // namespace rw
