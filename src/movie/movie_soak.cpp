/*
 * Tests movie rendering on clips it makes itself. randomizeMovie writes a clip, opens it as the
 * source and sets the panel at random; describeMovie puts those settings into words; checkMovie
 * decodes the result and compares it with the panel's range and the source's size. The rendering
 * has to happen before checkMovie, which reads ws.movie.RenderedFile. The steps pass everything
 * through the workspace, so FirstEdit and LastEdit must stay as set until the check.
 */
#include "movie/movie_soak.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "app/utilities.h"
#include "movie/movie_source.h"
#include "platform/video_reader.h"
#include "platform/video_writer.h"

namespace rw {
namespace {

// One way to write a test clip; where anySize is false, randomizeMovie rounds both sides up to
// even.
struct ClipKind {
  const char* pixelFormat;
  const char* encoder;
  MovieContainer container;
  bool anySize;
};

// Pixel formats as cameras, phones and editing programs write them; FFV1 keeps any size.
constexpr std::array kClipKinds = {
    ClipKind{"yuv420p", "ffv1", MovieContainer::Avi, true},
    ClipKind{"yuv422p", "ffv1", MovieContainer::Avi, true},
    ClipKind{"yuv444p", "ffv1", MovieContainer::Avi, true},
    ClipKind{"gray", "ffv1", MovieContainer::Avi, true},
    ClipKind{"yuv420p10le", "ffv1", MovieContainer::Avi, true},
    ClipKind{"rgb24", "huffyuv", MovieContainer::Avi, false},
    ClipKind{"yuv420p", "libx264", MovieContainer::Mp4, false},
};

bool hasEncoder(const char* encoder) {
  const std::vector<VideoCodec>& codecs = availableVideoCodecs();
  return std::any_of(codecs.begin(), codecs.end(), [encoder](const VideoCodec& c) { return c.encoder == encoder; });
}

// A frame that changes from frame to frame: a diagonal gradient with a box moving across.
Bitmap32 clipFrame(int width, int height, int frame) {
  Bitmap32 picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The box centre moves a sixteenth of the width per frame: at width 160, frame 8 puts it at
      // 80, covering x from 61 to 99.
      const bool box = std::abs(x - frame * width / 16) < width / 8 && std::abs(y - height / 2) < height / 4;
      picture.setPixel(x, y, box ? 0xFF102030u : argb(255, x * 255 / width, y * 255 / height, (x + y + 40 * frame) & 255));
    }
  }
  return picture;
}

std::string clipFolder(const Workspace& ws) {
  // The runner points the projects folder into its output folder for the soak.
  return std::filesystem::path(ws.folders.ProjectsFolder).parent_path().string();
}

// Throws on a failed step. The close is checked too, so a clip that could not be finished is not
// used as a source.
void writeClip(const std::string& path, const ClipKind& kind, int width, int height, int frames) {
  VideoWriterSettings settings;
  settings.path = path;
  settings.container = kind.container;
  settings.encoder = kind.encoder;
  settings.pixelFormat = kind.pixelFormat;
  settings.width = width;
  settings.height = height;
  settings.frameRate = 25;
  Result<std::unique_ptr<VideoWriter>> writer = VideoWriter::create(settings);
  if (!writer) throw std::runtime_error(writer.message());
  for (int f = 0; f < frames; ++f) {
    if (Status s = (*writer)->append(clipFrame(width, height, f)); !s) throw std::runtime_error(s.message());
  }
  if (Status s = (*writer)->close(); !s) throw std::runtime_error(s.message());
}

}  // namespace

void randomizeMovie(Workspace& ws, TextRenderer& /*text*/) {
  // The draws share the workspace's generator, so their order matters: adding or moving one
  // changes what is drawn after it from the same seed.
  RandomGenerator& r = ws.random;
  std::vector<const ClipKind*> kinds;
  for (const ClipKind& kind : kClipKinds) {
    if (hasEncoder(kind.encoder)) kinds.push_back(&kind);
  }
  if (kinds.empty()) throw std::runtime_error("This FFmpeg has no encoder for test clips.");
  const ClipKind& kind = *kinds[static_cast<std::size_t>(r(static_cast<int>(kinds.size())))];
  // Widths run from 16 to 1000 and heights from 16 to 200, as r(n) stays below n.
  int width = 16 + r(985);
  int height = 16 + r(185);
  if (!kind.anySize) {
    width += width % 2;
    height += height % 2;
  }
  const int frames = 8 + r(9);
  const std::string clip = clipFolder(ws) + "/" +
                           formatted("MovieClip_%dx%d_%s_%s.%s", width, height, kind.pixelFormat,
                                     kind.encoder, kind.container == MovieContainer::Mp4 ? "mp4" : "avi");
  writeClip(clip, kind, width, height, frames);
  // Opening writes the frame count into LastEdit, so the random range can be set only afterwards.
  if (Status s = OpenMovieSource(ws, clip); !s) throw std::runtime_error(s.message());

  Panel& p = ws.panel;
  const int first = r(frames / 2);
  // Frame numbers start at 0, so last stays at or below frames - 1: with 10 frames and first at 4,
  // it is 4 to 9.
  const int last = first + r(frames - first);
  p.setText("FirstEdit", std::to_string(first));
  p.setText("LastEdit", std::to_string(last));
  p.setValue(r(2) == 1 ? "VidRadio2" : "VidRadio1", 1);
  p.setValue("BlokBox", r(4) == 0);
  // The codec list cannot be empty here, since the clip's encoder was found in it.
  p.setValue("CodecBox", r(static_cast<int>(availableVideoCodecs().size())));
  // Without libx264 the r(4) draw is skipped, which shifts the seed drawn next.
  ws.movie.Mp4Output = hasEncoder("libx264") && r(4) == 0;
  ws.movie.Seed = static_cast<std::uint64_t>(r(1000000));
}

std::vector<std::string> describeMovie(const Workspace& ws, int run) {
  const Panel& p = ws.panel;
  return {formatted("Movie index = %d", run),
          "  * " + std::filesystem::path(ws.movie.SourceFile).filename().string(),
          formatted("  * frames %s to %s, %s%s, codec %d%s", p.text("FirstEdit").c_str(),
                    p.text("LastEdit").c_str(), p.checked("VidRadio2") ? "ASCII art" : "text mosaic",
                    p.checked("BlokBox") ? " in blocks" : "", p.value("CodecBox"),
                    ws.movie.Mp4Output ? ", MP4" : "")};
}

Status checkMovie(Workspace& ws) {
  // Both ends count: 3 to 7 makes 5 frames.
  const int wanted = std::stoi(ws.panel.text("LastEdit")) - std::stoi(ws.panel.text("FirstEdit")) + 1;
  Result<std::unique_ptr<VideoReader>> source = VideoReader::open(ws.movie.SourceFile);
  Result<std::unique_ptr<VideoReader>> made = VideoReader::open(ws.movie.RenderedFile);
  if (!source || !made) return Status::error(!source ? source.message() : made.message());
  const MediaInfo& in = (*source)->info();
  const MediaInfo& out = (*made)->info();
  // ASCII blocks lay whole 8 x 16 cells over the frame: their movie has the size of that grid.
  const bool blocks = ws.panel.checked("VidRadio2") && ws.panel.checked("BlokBox");
  // Each side is rounded down to even, so a source 101 wide must give a movie 100 wide.
  if (!blocks && (out.width != in.width / 2 * 2 || out.height != in.height / 2 * 2)) {
    return Status::error(formatted("The movie is %d x %d, its source %d x %d.", out.width, out.height,
                                   in.width, in.height));
  }
  // Frames are counted by decoding to the end, not taken from the file's stated frame count.
  int frames = 0;
  Bitmap32 frame;
  for (;;) {
    Result<bool> got = (*made)->readFrame(frame);
    if (!got) return got.status();
    if (!*got) break;
    ++frames;
  }
  if (frames != wanted) {
    return Status::error(formatted("The movie holds %d frames of the %d rendered.", frames, wanted));
  }
  return Status::ok();
}

}  // namespace rw
