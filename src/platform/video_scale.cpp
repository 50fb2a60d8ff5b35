/*
 * Resamples a picture with FFmpeg's bicubic scaler, working on padded copies of both rasters. The
 * destination is touched only by the final copy, so an earlier failure leaves it as it was; the
 * scaler context lives for one call.
 */
#include "platform/video_scale.h"

#include "platform/ffmpeg_library.h"
#include "platform/ffmpeg_util.h"
#include "platform/padded_frame.h"

namespace rw {

bool resampleBicubic(const Bitmap32& source, Bitmap32& destination, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0 || !loadFfmpeg()) return false;
  PaddedFrame in, out;
  if (!in.copyFrom(source) || !out.resize(width, height)) return false;
  SwsContext* scaler = sws_getContext(source.width(), source.height(), AV_PIX_FMT_BGRA, width,
                                      height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (scaler == nullptr) return false;
  sws_scale(scaler, in.planes(), in.strides(), 0, source.height(), out.planes(), out.strides());
  sws_freeContext(scaler);
  out.copyTo(destination);
  return true;
}

}  // namespace rw
