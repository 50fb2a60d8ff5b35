#include <gtest/gtest.h>

#include "movie/movie_readouts.h"
#include "platform/video_reader.h"
#include "platform/video_writer.h"
#include "support/files.h"
#include "support/movies.h"
#include "support/test_home.h"

namespace rw {
namespace {

class VideoIoTest : public test::HomeTest {
 protected:
  std::string file(const std::string& name) const { return (home.path() / name).string(); }
};

TEST_F(VideoIoTest, MediaInformationOfCommonRates) {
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
    EXPECT_NEAR(info.frameRate, c.fps, 0.001) << c.rate;
    EXPECT_EQ(info.frameCount, 20) << c.rate;
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_NEAR(info.durationSeconds, 20 / c.fps, 0.01) << c.rate;
    EXPECT_EQ(movieReadouts(texts, info.frameRate, info.durationSeconds, info.frameCount, 64, 48).frameRate,
              texts[57] + c.readout);
    EXPECT_EQ(spinRateFor(info.frameRate), c.spin) << c.rate;
  }
}

TEST_F(VideoIoTest, EveryFrameInOrderAndExactSeeking) {
  const std::string path = file("steps.mp4");
  ASSERT_TRUE(test::makeTestMovie(path, "25", 60, "64x48", "-c:v libx264 -g 50 -pix_fmt yuv420p"));
  Result<std::unique_ptr<VideoReader>> opened = VideoReader::open(path);
  ASSERT_TRUE(opened) << opened.message();
  VideoReader& reader = **opened;
  const double duration = reader.frameDuration();
  EXPECT_NEAR(duration, 400'000.0, 1.0);
  Bitmap32 frame;
  std::vector<Bitmap32> frames;
  for (Result<bool> got = reader.readFrame(frame); got && *got; got = reader.readFrame(frame)) {
    EXPECT_EQ(frameNumberAt(reader.position(), duration), static_cast<int>(frames.size()));
    frames.push_back(frame);
  }
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_EQ(alphaOf(frames[0].pixel(3, 3)), 255);
  // A frame between key frames, then a step back: the very frames decoded in order.
  for (int target : {37, 12, 0, 59}) {
    ASSERT_TRUE(reader.seek(positionOfFrame(target, duration)));
    Result<bool> got = reader.readFrame(frame);
    ASSERT_TRUE(got && *got) << target;
    EXPECT_EQ(frameNumberAt(reader.position(), duration), target);
    EXPECT_TRUE(std::equal(frame.data(), frame.data() + frame.pixelCount(), frames[target].data()))
        << "frame " << target;
  }
  // Past the end nothing is left to read, and that is no error.
  ASSERT_TRUE(reader.seek(positionOfFrame(67, duration)));
  Result<bool> after = reader.readFrame(frame);
  ASSERT_TRUE(after);
  EXPECT_FALSE(*after);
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
  if (cut) {
    Bitmap32 frame;
    int frames = 0;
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
    ASSERT_TRUE((*writer)->close()) << codec.handler;
    const std::optional<test::ProbedMovie> probed = test::probeMovie(path);
    ASSERT_TRUE(probed) << codec.handler;
    EXPECT_EQ(probed->frames, 5) << codec.handler;
    EXPECT_NEAR(probed->frameRate, 15.0, 1e-6) << codec.handler;
  }
}

TEST_F(VideoIoTest, WriterRefusesOddSizesAndWrongFrames) {
  VideoWriterSettings settings;
  settings.path = file("odd.avi");
  settings.encoder = "mjpeg";
  settings.width = 63;
  settings.height = 48;
  EXPECT_FALSE(VideoWriter::create(settings));
  settings.width = 64;
  Result<std::unique_ptr<VideoWriter>> writer = VideoWriter::create(settings);
  ASSERT_TRUE(writer);
  EXPECT_FALSE((*writer)->append(Bitmap32(32, 32, 0xFF000000)));
}

}  // namespace
}  // namespace rw
