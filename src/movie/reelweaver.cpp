/*
 * Turns the panel's settings into a rendered movie. StartReelweaver guards the run; runReelweaver
 * checks the frame range and codec, opens a frame source, builds one renderer per thread and hands
 * them to renderFrames. Finished frames come back through a callback into MovieOutput, which opens
 * the writer at the first frame and moves the file into place in finish. The output fields of
 * ws.movie are set only after finish has succeeded with at least one frame, so a failed run leaves
 * the earlier ones alone.
 */
#include "movie/reelweaver.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>

#include "engines/colors.h"
#include "engines/engine.h"
#include "movie/codec_list.h"
#include "movie/frame_sources.h"
#include "movie/movie_readouts.h"
#include "movie/render_pipeline.h"
#include "platform/image_io.h"
#include "platform/parallel.h"
#include "platform/video_scale.h"
#include "platform/video_writer.h"

namespace rw {

namespace {

using Clock = std::chrono::steady_clock;

// The still picture at a size a multiple of 4 on both sides, resampled bicubic.
Result<Bitmap32> stillPicture(const Workspace& ws) {
  // StillFile goes before PictureFile; with neither set there is nothing to render.
  const std::string& path = ws.movie.StillFile.empty() ? ws.PictureFile : ws.movie.StillFile;
  if (path.empty()) return Status::error("Open a movie or a picture first.");
  Result<Bitmap32> picture = readImageFile(path);
  if (!picture) return picture;
  // Integer division drops the remainder: 643 x 482 becomes 640 x 480, and a side under 4 becomes
  // 0, which is refused below. The whole picture is then resampled to that size, not cropped.
  const int width = picture->width() / 4 * 4;
  const int height = picture->height() / 4 * 4;
  if (width == 0 || height == 0) return Status::error("The picture is too small for a movie.");
  if (width == picture->width() && height == picture->height()) return picture;
  Bitmap32 sized;
  if (!resampleBicubic(*picture, sized, width, height)) return Status::error("Cannot resize the picture.");
  return sized;
}

// A frame whose engine result is not the movie's size (an odd side) is cut or padded to it.
Bitmap32 fitted(Bitmap32&& picture, int width, int height, Color32 background) {
  if (picture.width() == width && picture.height() == height) return std::move(picture);
  // The copy starts at the top-left corner, so padding in the background colour falls on the right
  // and at the bottom.
  Bitmap32 out(width, height, background);
  const int w = std::min(width, picture.width()), h = std::min(height, picture.height());
  for (int y = 0; y < h; ++y) std::copy_n(picture.row(y), w, out.row(y));
  return out;
}

// Appends rendered frames to the movie, opened at the first frame's size. With `viaPart` the
// frames go to "<path>.part", which replaces the movie only when it is finished: the output
// player may still be reading the last one.
class MovieOutput {
 public:
  // target_ is read from settings_ because the parameter has been moved from by then; this needs
  // settings_ declared before target_. The suffix is added afterwards, so target_ keeps the final
  // name.
  MovieOutput(VideoWriterSettings settings, Color32 background, bool viaPart)
      : settings_(std::move(settings)), target_(settings_.path), background_(background) {
    if (viaPart) settings_.path += ".part";
  }
  // Removes a part file that finish did not put in place. A file written directly under its final
  // name is left alone, even when unfinished.
  ~MovieOutput() {
    std::error_code ec;
    if (!finished_ && settings_.path != target_) std::filesystem::remove(settings_.path, ec);
  }

  Status write(Bitmap32&& frame) {
    if (!writer_) {
      // Sides are rounded down to even, so a first frame of 641 x 481 opens a movie of 640 x 480.
      // Later frames are fitted to this size, whatever their own.
      settings_.width = frame.width() / 2 * 2;
      settings_.height = frame.height() / 2 * 2;
      Result<std::unique_ptr<VideoWriter>> made = VideoWriter::create(settings_);
      if (!made) return made.status();
      writer_ = std::move(*made);
    }
    return writer_->append(fitted(std::move(frame), settings_.width, settings_.height, background_));
  }
  // Closes the movie and puts it in place.
  Status finish() {
    // No frame came, so no file was opened and an earlier movie at target_ stays.
    if (!writer_) return Status::ok();
    if (Status s = writer_->close(); !s) return s;
    std::error_code ec;
    if (settings_.path != target_) std::filesystem::rename(settings_.path, target_, ec);
    if (ec) return Status::error("Cannot write the movie '" + target_ + "': " + ec.message());
    // Set only after the rename, so that a failed one leaves the part file to the destructor.
    finished_ = true;
    return Status::ok();
  }
  std::string audioNote() const { return writer_ ? writer_->audioNote() : std::string(); }

 private:
  VideoWriterSettings settings_;
  std::string target_;
  Color32 background_;
  std::unique_ptr<VideoWriter> writer_;
  bool finished_ = false;
};

std::string joined(const std::string& a, const std::string& b) {
  return a.empty() ? b : b.empty() ? a : a + " " + b;
}

Result<EngineRun> runReelweaver(Workspace& ws, RunContext& run) {
  ws.ActiveEngine = Engine::Movie;
  Result<int> first = nonNegativeNumber(ws.panel.text("FirstEdit"), "Begin");
  if (!first) return first.status();
  Result<int> last = nonNegativeNumber(ws.panel.text("LastEdit"), "End");
  if (!last) return last.status();
  if (*last < *first) return Status::error("End comes before Begin: nothing to render.");
  std::string note;
  Result<VideoCodec> codec = codecForNumber(ws.panel.value("CodecBox"), note);
  if (!codec) return codec.status();

  VideoWriterSettings settings;
  settings.path = reelTempFile(ws);
  if (ws.movie.ReelTempFile.empty()) {
    if (Status s = createFolderWithParents(ws.folders.PicturesFolder); !s) return s;
  }
  settings.container = ws.movie.Mp4Output ? MovieContainer::Mp4 : MovieContainer::Avi;
  settings.encoder = codec->encoder;
  settings.frameRate = ws.panel.value("SpinRate");

  std::unique_ptr<FrameSource> source;
  int total = 0;
  if (!ws.movie.SourceFile.empty()) {
    Result<std::unique_ptr<VideoReader>> reader = VideoReader::open(ws.movie.SourceFile);
    if (!reader) return reader.status();
    const VideoReader& r = **reader;
    if (r.info().hasAudio) {
      // The sound runs from the start of frame Begin to the start of the frame after End: for 10
      // to 19 that is ten frame lengths. The 64-bit sum keeps End + 1 from overflowing at the
      // largest int.
      settings.audio = AudioCarry{ws.movie.SourceFile, positionOfFrame(*first, r.frameDuration()),
                                  positionOfFrame(std::int64_t{*last} + 1, r.frameDuration())};
    }
    // End may lie past the movie: with 300 frames, Begin 0 and End 500 this counts min(500, 299) -
    // 0 + 1 = 300. A Begin past the end gives 0 or less, raised to 1 below; the total only serves
    // the progress display.
    total = static_cast<int>(std::min<std::int64_t>(*last, r.info().frameCount - 1)) - *first + 1;
    source = std::make_unique<MovieFrames>(std::move(*reader), *first, *last);
  } else {
    if (*last <= 0) return Status::error("Set End to the number of frames the picture makes.");
    Result<Bitmap32> still = stillPicture(ws);
    if (!still) return still.status();
    ws.movie.MovieWidth = still->width();
    ws.movie.MovieHeight = still->height();
    // Still frames count from 1, so Begin 0 and Begin 1 give the same: End 25 makes 25 frames,
    // while Begin 5 makes 21.
    ws.movie.MovieFrameCount = *last - std::max(*first, 1) + 1;
    total = ws.movie.MovieFrameCount;
    source = std::make_unique<StillFrames>(std::move(*still), *first, *last);
  }
  total = std::max(total, 1);

  // Without a set Seed one is drawn for the run. The renderers all get the same value, since
  // thread timing decides which of them draws a frame.
  const std::uint64_t seed = ws.movie.Seed.value_or(
      (static_cast<std::uint64_t>(ws.random(1 << 30)) << 30) ^ static_cast<std::uint64_t>(ws.random(1 << 30)));
  std::vector<std::unique_ptr<FrameRenderer>> renderers;
  const bool applyFx = ws.panel.checked("ApplyFXBox");
  for (int i = 0; i < parallel::threads(); ++i) {
    renderers.push_back(std::make_unique<FrameRenderer>(ws, seed, applyFx));
  }

  run.setMaximum(total);
  run.setPosition(0);
  run.setStatus(ws.LanguageText[230]);
  // A file the command line staged is already a file of its own.
  MovieOutput output(settings, ColorToColor32(ws.BackgroundColor()), ws.movie.ReelTempFile.empty());
  const Clock::time_point started = Clock::now();
  Clock::time_point shown = started;
  int written = 0;
  // Called in frame order on the calling thread, so no two calls overlap. The preview takes a copy
  // because the picture is then moved into the output.
  const auto write = [&](int /*frame*/, Bitmap32&& picture) {
    // The window previews the result raster while a run goes on: the frame just written.
    ws.ResultBitmap = picture;
    if (Status s = output.write(std::move(picture)); !s) return s;
    ++written;
    run.setPosition(written);
    run.processEvents();
    const Clock::time_point now = Clock::now();
    // The estimate is refreshed at most once a second: 40 of 100 frames after 20 seconds asks for
    // remainingRenderSeconds(20, 40, 100).
    if (now - shown >= std::chrono::seconds(1)) {
      shown = now;
      const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - started).count());
      run.setStatus(remainingTimeText(ws.LanguageText, remainingRenderSeconds(elapsed, written, total)));
    }
    return Status::ok();
  };
  Result<PipelineOutcome> outcome = renderFrames(*source, renderers, write, run);
  if (!outcome) return outcome.status();
  // A cancelled run is finished too: after 30 written frames the movie of those 30 is put in place
  // and the run is reported as not completed.
  if (Status s = output.finish(); !s) return s;
  if (outcome->written == 0) {
    return Status::error(outcome->cancelled ? "The rendering was cancelled before its first frame."
                                            : "Begin lies past the end of the movie: no frame was rendered.");
  }
  ws.movie.OutputFrameCount = outcome->written;
  ws.movie.OutputFrameDuration = double(kMediaTimePerSecond) / settings.frameRate;
  // settings still holds the final name, since MovieOutput added its suffix to a copy of its own.
  ws.movie.RenderedFile = settings.path;
  ws.result(Engine::Movie) = EngineResult();
  ws.ReleaseMemory();
  ws.ResultMade = true;
  EngineRun result;
  result.completed = !outcome->cancelled;
  result.warning = joined(note, output.audioNote());
  return result;
}

}  // namespace

// The whole text must be one number in int range: from_chars stops at the "a" of "12a", so end
// falls short, and it takes neither a leading space nor a plus sign. "-3" parses and is then
// refused by the sign test.
Result<int> nonNegativeNumber(const std::string& text, const std::string& what) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) {
    return Status::error(what + " must be a whole number from 0, not '" + text + "'.");
  }
  return value;
}

// SaveReelwovenMovie compares against this path to decide whether the rendered file may be
// deleted, so both must get it from here.
std::string reelTempFile(const Workspace& ws) {
  return ws.movie.ReelTempFile.empty() ? ws.folders.PicturesFolder + "/temp~.avi" : ws.movie.ReelTempFile;
}

// The text renderer and outputs belong to the signature the engine table binds and are not used
// here.
Result<EngineRun> StartReelweaver(Workspace& ws, RunContext& run, TextRenderer& /*text*/,
                                  const EngineOutputs& /*outputs*/) {
  return runExclusively(ws, Result<EngineRun>(busyRefusal()),
                        "Not enough memory for this movie; choose a smaller size multiplier.",
                        [&] { return runReelweaver(ws, run); });
}

void bindMovieEngine() { bindEngineStart(Engine::Movie, &StartReelweaver); }

}  // namespace rw
