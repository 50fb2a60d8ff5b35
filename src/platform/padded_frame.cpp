/*
 * Keeps one FFmpeg frame as a reusable BGRA buffer between Bitmap32 rasters and code that takes
 * plane pointers and strides. copyFrom sizes and fills it, and copyTo reads it back; planes,
 * strides and copyTo need an earlier resize that succeeded.
 */
#include "platform/padded_frame.h"

#include <algorithm>

#include "platform/ffmpeg_library.h"

namespace rw {

namespace {

// Wide enough for the widest vector registers libswscale uses.
constexpr int kRowAlignment = 64;

}  // namespace

// Callers have loaded FFmpeg before they make one.
PaddedFrame::PaddedFrame() : frame_(av_frame_alloc()) {}

PaddedFrame::~PaddedFrame() { av_frame_free(&frame_); }

bool PaddedFrame::resize(int width, int height) {
  if (frame_ == nullptr) return false;
  if (frame_->data[0] != nullptr && frame_->width == width && frame_->height == height) return true;
  // Unref frees the old buffer and resets the fields, so format and size are set after it and
  // before av_frame_get_buffer, which reads them.
  av_frame_unref(frame_);
  frame_->format = AV_PIX_FMT_BGRA;
  frame_->width = width;
  frame_->height = height;
  return av_frame_get_buffer(frame_, kRowAlignment) == 0;
}

std::uint8_t* const* PaddedFrame::planes() const { return frame_->data; }

const int* PaddedFrame::strides() const { return frame_->linesize; }

bool PaddedFrame::copyFrom(const Bitmap32& raster) {
  if (!resize(raster.width(), raster.height())) return false;
  for (int y = 0; y < raster.height(); ++y) {
    const Color32* row = raster.row(y);
    // Rows start linesize[0] bytes apart, which may exceed 4 * width, so each is copied by itself.
    std::copy_n(
        row, raster.width(),
        reinterpret_cast<Color32*>(frame_->data[0] + std::ptrdiff_t{y} * frame_->linesize[0]));
  }
  return true;
}

void PaddedFrame::copyTo(Bitmap32& raster) const {
  raster.setSizeUnfilled(frame_->width, frame_->height);
  for (int y = 0; y < frame_->height; ++y) {
    const auto* row =
        reinterpret_cast<const Color32*>(frame_->data[0] + std::ptrdiff_t{y} * frame_->linesize[0]);
    std::copy_n(row, frame_->width, raster.row(y));
  }
}

}  // namespace rw
