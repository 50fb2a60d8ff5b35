/*
 * Works on one shared order, that of availableVideoCodecs(): BuildCodecList copies it into the
 * workspace's two lists, codecForNumber turns an index into a codec, and codecNumberFor turns a
 * name into an index. A number therefore means something only against that list.
 */
#include "movie/codec_list.h"

#include <algorithm>
#include <cctype>

namespace rw {

namespace {

// Drops white space as well as case, so "Motion JPEG" equals "motionjpeg". The unsigned char
// parameters matter: isspace and tolower are undefined for other negative values than EOF.
std::string folded(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

void BuildCodecList(Workspace& ws) {
  ws.movie.CodecHandlers.clear();
  ws.movie.CodecNames.clear();
  for (const VideoCodec& codec : availableVideoCodecs()) {
    ws.movie.CodecHandlers.push_back(codec.handler);
    ws.movie.CodecNames.push_back(codec.name.substr(0, 128));
  }
}

Result<VideoCodec> codecForNumber(int number, std::string& note) {
  const std::vector<VideoCodec>& codecs = availableVideoCodecs();
  if (codecs.empty()) return Status::error("This FFmpeg has no encoder that can write an AVI movie.");
  if (number >= 0 && number < static_cast<int>(codecs.size())) return codecs[number];
  // note is written only on this fallback; otherwise it keeps what the caller had in it.
  note = "Codec number " + std::to_string(number) + " is not in the list of " +
         std::to_string(codecs.size()) + " codecs; the movie is written with " +
         codecs.front().name + ".";
  return codecs.front();
}

Result<int> codecNumberFor(const std::string& name) {
  const std::vector<VideoCodec>& codecs = availableVideoCodecs();
  const std::string wanted = folded(name);
  std::string choices;
  for (std::size_t i = 0; i < codecs.size(); ++i) {
    const VideoCodec& c = codecs[i];
    if (wanted == folded(c.handler) || wanted == folded(c.encoder) || wanted == folded(c.name)) {
      return static_cast<int>(i);
    }
    choices += (i > 0 ? ", " : "") + folded(c.handler);
  }
  return Status::error("No codec '" + name + "'; this FFmpeg offers: " + choices + ".");
}

}  // namespace rw
