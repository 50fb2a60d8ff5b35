/*
 * Runs ffmpeg and ffprobe through shell command lines, to write synthetic movies or to turn the
 * tools' output into values that tests can compare. The writers judge success by the exit status
 * alone. The readers parse captured text or raw bytes, and return nullopt or an empty list when
 * the tool gives no output to parse.
 */
#include "support/movies.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/external_tools.h"

namespace rw::test {

bool makeTestMovie(const std::string& path, const std::string& rate, int frames,
                   const std::string& size, const std::string& extra) {
  return makeMovieFromGraph(path, "testsrc=size=" + size + ":rate=" + rate, frames, extra);
}

bool makeMovieFromGraph(const std::string& path, const std::string& graph, int frames,
                        const std::string& extra) {
  // `extra` stays unquoted so that it can hold several arguments, and follows the graph input so
  // that it can add a second input or output options.
  const std::string command = "ffmpeg -v error -y -f lavfi -i " + shellQuoted(graph) + " " + extra +
                              " -frames:v " + std::to_string(frames) + " " + shellQuoted(path) +
                              " < /dev/null";
  return std::system(command.c_str()) == 0;
}

std::optional<ProbedMovie> probeMovie(const std::string& path) {
  const std::optional<std::string> video = runTool(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames,r_frame_rate,width,height,codec_name -of default=nw=1 " +
      shellQuoted(path));
  if (!video) return std::nullopt;
  ProbedMovie probed;
  std::istringstream lines(*video);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "nb_read_frames") probed.frames = std::atoi(value.c_str());
    if (key == "width") probed.width = std::atoi(value.c_str());
    if (key == "height") probed.height = std::atoi(value.c_str());
    if (key == "codec_name") probed.codec = value;
    if (key == "r_frame_rate") {
      // The rate comes as a fraction: "30000/1001" gives about 29.97, a value without a slash is
      // divided by 1, and "0/0" gives 0.
      const auto slash = value.find('/');
      const double num = std::atof(value.substr(0, slash).c_str());
      const double den = slash == std::string::npos ? 1.0 : std::atof(value.substr(slash + 1).c_str());
      probed.frameRate = den > 0 ? num / den : 0.0;
    }
  }
  const std::optional<std::string> audio = runTool(
      "ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 " + shellQuoted(path));
  // ffprobe prints one index per audio stream, so empty output means there is none.
  probed.hasAudio = audio && !audio->empty();
  return probed;
}

std::optional<Bitmap32> firstFrameByFfmpeg(const std::string& path, int width, int height) {
  const std::optional<std::string> bytes =
      runTool("ffmpeg -v error -i " + shellQuoted(path) +
              " -frames:v 1 -f rawvideo -pix_fmt bgra - < /dev/null");
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The copy below needs exactly four bytes per pixel, 12288 for 64x48, so any other size is
  // rejected first.
  if (!bytes || bytes->size() != pixels * 4) return std::nullopt;
  Bitmap32 frame(width, height);
  std::memcpy(frame.data(), bytes->data(), bytes->size());
  return frame;
}

std::vector<std::string> frameChecksums(const std::string& path) {
  std::vector<std::string> sums;
  const std::optional<std::string> out =
      runTool("ffmpeg -v error -i " + shellQuoted(path) + " -map 0:v -f framemd5 - < /dev/null");
  if (!out) return sums;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The checksum is the last comma-separated field; without a comma, npos + 1 wraps to 0 and the
    // whole line is kept.
    sums.push_back(line.substr(line.rfind(',') + 1));
  }
  return sums;
}

}  // namespace rw::test
