#include "platform/video_scale.h"

#include "platform/ffmpeg_library.h"
#include "platform/ffmpeg_util.h"

namespace rw {

bool resampleBicubic(const Bitmap32& source, Bitmap32& destination, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0 || !loadFfmpeg()) return false;
  SwsContext* scaler = sws_getContext(source.width(), source.height(), AV_PIX_FMT_BGRA, width,
                                      height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (scaler == nullptr) return false;
  destination.setSizeUnfilled(width, height);
  const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(source.data())};
  const int inStride[1] = {source.width() * 4};
  std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(destination.data())};
  const int outStride[1] = {width * 4};
  sws_scale(scaler, in, inStride, 0, source.height(), out, outStride);
  sws_freeContext(scaler);
  return true;
}

}  // namespace rw
