/*
 * Runs real movie files through VideoReader and VideoWriter and compares the outcome with known
 * frame counts, rates and pixels. Most tests make a movie in the test's home folder, open it, and
 * call readFrame until it reports an error or a plain false at the end. Both endings stop such a
 * loop alike, so the frame count checked afterwards is what exposes an early stop. The writer
 * tests go the other way: create, append, close, and then probe the finished file. Paths come from
 * the fixture's file(), and several tests reuse one name for each of their cases.
 */
#include <gtest/gtest.h>

#include "movie/movie_readouts.h"
#include "platform/video_reader.h"
#include "platform/video_writer.h"
#include "support/files.h"
#include "support/movies.h"
#include "support/pixels.h"
#include "support/test_home.h"

namespace rw {
namespace {

class VideoIoTest : public test::HomeTest {
 protected:
  std::string file(const std::string& name) const { return (home.path() / name).string(); }
};

TEST_F(VideoIoTest, MediaInformationOfCommonRates) {
  // The spin values fit rounding to a whole number held within 10 to 30: 29.97 gives 30, 12.5
  // gives 12, 60 is cut to 30 and 8 is raised to 10.
  const struct {
    const char* rate;
    double fps;
    const char* readout;
    int spin;
  } cases[] = {{"30000/1001", 29.97, ": 29.97 fps", 30},
               {"12.5", 12.5, ": 12.50 fps", 12},
               {"60", 60.0, ": 60.00 fps", 30},
               {"8", 8.0, ": 8.00 fps", 10}};
  const LanguageTexts texts;
  for (const auto& c : cases) {
    const std::string path = file("rate.avi");
    ASSERT_TRUE(test::makeTestMovie(path, c.rate, 20));
    Result<std::unique_ptr<VideoReader>> reader = VideoReader::open(path);
    ASSERT_TRUE(reader) << reader.message();
    const MediaInfo& info = (*reader)->info();
    // 30000/1001 is 29.97003, so the tolerance must cover the rounded 29.97 in the table.
    EXPECT_NEAR(info.frameRate, c.fps, 0.001) << c.rate;
    EXPECT_EQ(info.frameCount, 20) << c.rate;
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    // Twenty frames at 12.5 fps last 1.6 seconds, and at 8 fps they last 2.5.
    EXPECT_NEAR(info.durationSeconds, 20 / c.fps, 0.01) << c.rate;
    EXPECT_EQ(movieReadouts(texts, info.frameRate, info.durationSeconds, info.frameCount, 64, 48).frameRate,
              texts[57] + c.readout);
    EXPECT_EQ(spinRateFor(info.frameRate), c.spin) << c.rate;
  }
}

TEST_F(VideoIoTest, EveryFrameInOrderAndExactSeeking) {
  // Program and transport streams start at a time other than 0 and have no index; the
  // transport stream's one key frame is its first.
  const struct {
    const char* name;
    const char* codec;
  } cases[] = {{"steps.mp4", "-c:v libx264 -g 50 -pix_fmt yuv420p"},
               {"steps.mpg", "-c:v mpeg2video"},
               {"steps.ts", "-c:v libx264 -pix_fmt yuv420p"}};
  for (const auto& c : cases) {
    const std::string path = file(c.name);
    ASSERT_TRUE(test::makeTestMovie(path, "25", 60, "64x48", c.codec));
    Result<std::unique_ptr<VideoReader>> opened = VideoReader::open(path);
    ASSERT_TRUE(opened) << c.name << ": " << opened.message();
    // The reference points into the object owned by `opened`, so `opened` has to outlive its use.
    VideoReader& reader = **opened;
    EXPECT_EQ(reader.info().frameCount, 60) << c.name;
    const double duration = reader.frameDuration();
    // One frame at 25 fps lasts 0.04 seconds; 400,000 for it means that positions count in units
    // of 100 nanoseconds.
    EXPECT_NEAR(duration, 400'000.0, 1.0) << c.name;
    Bitmap32 frame;
    std::vector<Bitmap32> frames;
    // After a read, position() belongs to the frame just delivered. Its number therefore equals
    // frames.size() before the push: 0 for the first frame, 59 for the last.
    for (Result<bool> got = reader.readFrame(frame); got && *got; got = reader.readFrame(frame)) {
      EXPECT_EQ(frameNumberAt(reader.position(), duration), static_cast<int>(frames.size()))
          << c.name;
      // Stores a copy, because the next readFrame reuses `frame`. The seeking part below needs all
      // sixty pictures as its reference.
      frames.push_back(frame);
    }
    // Must stop the test on a mismatch, as the seek targets index `frames` up to 59.
    ASSERT_EQ(frames.size(), 60u) << c.name;
    EXPECT_EQ(alphaOf(frames[0].pixel(3, 3)), 255);
    // A frame between key frames, then steps back: the very frames decoded in order.
    for (int target : {37, 12, 0, 59, 1}) {
      // The targets go to the middle, back, to the first frame, to the last, and back again, so
      // the reader cannot pass by decoding forwards alone.
      ASSERT_TRUE(reader.seek(positionOfFrame(target, duration)));
      Result<bool> got = reader.readFrame(frame);
      ASSERT_TRUE(got && *got) << c.name << " frame " << target;
      EXPECT_EQ(frameNumberAt(reader.position(), duration), target) << c.name;
      // The match must be exact to the bit. Frames of one movie share one size, so the pixel count
      // of `frame` is also valid for the stored picture.
      EXPECT_TRUE(
          std::equal(frame.data(), frame.data() + frame.pixelCount(), frames[target].data()))
          << c.name << " frame " << target;
    }
    // Past the end nothing is left to read, and that is no error.
    ASSERT_TRUE(reader.seek(positionOfFrame(67, duration)));
    // Two answers are told apart here: the Result itself is true because nothing failed, and the
    // value inside it is false because frame 67 lies beyond the last one, 59.
    Result<bool> after = reader.readFrame(frame);
    ASSERT_TRUE(after) << c.name;
    EXPECT_FALSE(*after) << c.name;
  }
}

TEST_F(VideoIoTest, EveryFrameSizeAndPixelFormatDecodes) {
  // The scaler writes and reads whole vectors: widths that are no multiple of its vector
  // width, odd ones included, once ran past the end of the frame's memory.
  const struct {
    int width;
    int height;
    const char* codec;
  } cases[] = {
      {600, 400, "-c:v libx264 -pix_fmt yuv420p"}, {16, 64, "-c:v ffv1 -pix_fmt yuv420p"},
      {17, 64, "-c:v ffv1 -pix_fmt yuv422p"},      {38, 64, "-c:v ffv1 -pix_fmt yuv444p"},
      {63, 31, "-c:v png -pix_fmt rgb24"},         {100, 64, "-c:v ffv1 -pix_fmt gray"},
      {127, 64, "-c:v ffv1 -pix_fmt yuv420p10le"}, {328, 64, "-c:v ffv1 -pix_fmt yuv420p"},
      {424, 64, "-c:v ffv1 -pix_fmt yuv422p"},     {584, 64, "-c:v ffv1 -pix_fmt yuv444p"},
      {601, 65, "-c:v png -pix_fmt rgb24"},        {604, 64, "-c:v ffv1 -pix_fmt gray"},
      {616, 64, "-c:v ffv1 -pix_fmt yuv420p10le"}, {620, 64, "-c:v libx264 -pix_fmt yuv420p"},
      {999, 64, "-c:v ffv1 -pix_fmt yuv444p"},     {1000, 64, "-c:v ffv1 -pix_fmt yuv420p10le"}};
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string what = size + " " + c.codec;
    const std::string path = file("size.mkv");
    ASSERT_TRUE(test::makeTestMovie(path, "25", 3, size, c.codec)) << what;
    Result<std::unique_ptr<VideoReader>> reader = VideoReader::open(path);
    ASSERT_TRUE(reader) << what << ": " << reader.message();
    Bitmap32 frame;
    int frames = 0;
    for (Result<bool> got = (*reader)->readFrame(frame); got && *got;
         got = (*reader)->readFrame(frame)) {
      // Pixels are compared for the first frame only; the others are just counted. `continue`
      // still runs the loop's step, so the next frame is read.
      if (frames++ > 0) continue;
      ASSERT_EQ(frame.width(), c.width) << what;
      ASSERT_EQ(frame.height(), c.height) << what;
      // The reference picture is decoded from the same file by ffmpeg instead of VideoReader, so
      // an error in the reader's own conversion shows up as a difference.
      const std::optional<Bitmap32> expected = test::firstFrameByFfmpeg(path, c.width, c.height);
      ASSERT_TRUE(expected) << what;
      // A channel may be off by up to 2 levels, which leaves room for rounding in the conversion
      // to RGB.
      EXPECT_LE(test::maxChannelDifference(frame, *expected), 2) << what;
    }
    EXPECT_EQ(frames, 3) << what;
  }
}

TEST_F(VideoIoTest, BrokenFilesAreErrorsNotCrashes) {
  const std::string garbage = file("garbage.avi");
  test::writeFile(garbage, std::string(4096, '\x55'));
  Result<std::unique_ptr<VideoReader>> reader = VideoReader::open(garbage);
  ASSERT_FALSE(reader);
  EXPECT_NE(reader.message().find("Cannot open the movie"), std::string::npos);
  EXPECT_FALSE(VideoReader::open(file("missing.avi")));
  // A real movie cut short: what is there decodes, the rest is simply missing.
  const std::string whole = file("whole.avi");
  ASSERT_TRUE(test::makeTestMovie(whole, "25", 30, "64x48", "-c:v mjpeg"));
  std::string bytes = test::readFile(whole);
  test::writeFile(file("cut.avi"), bytes.substr(0, bytes.size() / 2));
  Result<std::unique_ptr<VideoReader>> cut = VideoReader::open(file("cut.avi"));
  // Both outcomes are accepted: the half file may be refused on opening, or it may open and
  // deliver some frames. What it must not do is yield all 30.
  if (cut) {
    Bitmap32 frame;
    int frames = 0;
    // An error in the middle ends the loop just as the end of the file does, and either is fine
    // here.
    for (Result<bool> got = (*cut)->readFrame(frame); got && *got; got = (*cut)->readFrame(frame)) ++frames;
    EXPECT_LT(frames, 30);
  }
}

TEST_F(VideoIoTest, CodecListStartsWithMjpegAndEveryEntryWrites) {
  const std::vector<VideoCodec>& codecs = availableVideoCodecs();
  ASSERT_FALSE(codecs.empty());
  EXPECT_EQ(codecs.front().handler, "MJPG");
  Bitmap32 frame(64, 48, 0xFF336699);
  for (const VideoCodec& codec : codecs) {
    const std::string path = file("codec.avi");
    VideoWriterSettings settings;
    settings.path = path;
    settings.encoder = codec.encoder;
    settings.width = 64;
    settings.height = 48;
    settings.frameRate = 15;
    Result<std::unique_ptr<VideoWriter>> writer = VideoWriter::create(settings);
    ASSERT_TRUE(writer) << codec.handler << ": " << writer.message();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE((*writer)->append(frame)) << codec.handler;
    // The writer has to be closed before the file is probed, since the probe reads the finished
    // movie from disk.
    ASSERT_TRUE((*writer)->close()) << codec.handler;
    const std::optional<test::ProbedMovie> probed = test::probeMovie(path);
    ASSERT_TRUE(probed) << codec.handler;
    EXPECT_EQ(probed->frames, 5) << codec.handler;
    // The tolerance is tight because 15 fps is a whole number that the file can hold exactly.
    EXPECT_NEAR(probed->frameRate, 15.0, 1e-6) << codec.handler;
  }
}

TEST_F(VideoIoTest, WriterRefusesOddSizesAndWrongFrames) {
  VideoWriterSettings settings;
  settings.path = file("odd.avi");
  settings.encoder = "mjpeg";
  settings.width = 63;
  settings.height = 48;
  // Only the odd width can be the reason for this refusal: the same settings are accepted once 63
  // becomes 64.
  EXPECT_FALSE(VideoWriter::create(settings));
  settings.width = 64;
  Result<std::unique_ptr<VideoWriter>> writer = VideoWriter::create(settings);
  ASSERT_TRUE(writer);
  // The writer was made for 64x48, so a 32x32 frame is refused by append and not scaled.
  EXPECT_FALSE((*writer)->append(Bitmap32(32, 32, 0xFF000000)));
}

}  // namespace
}  // namespace rw
