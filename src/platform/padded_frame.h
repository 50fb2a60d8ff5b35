// A 0xAARRGGBB picture in rows padded and aligned as libswscale expects of the buffers it
// reads and writes: its vector code may run past a row's last pixel, and past a buffer's end.
#pragma once

#include <cstdint>

#include "platform/bitmap32.h"

struct AVFrame;

namespace rw {

class PaddedFrame {
 public:
  PaddedFrame();
  ~PaddedFrame();
  PaddedFrame(const PaddedFrame&) = delete;
  PaddedFrame& operator=(const PaddedFrame&) = delete;

  // Room for width x height pixels (kept when the size is the same); false without memory.
  bool resize(int width, int height);
  // The buffer as sws_scale takes it.
  std::uint8_t* const* planes() const;
  const int* strides() const;

  // The raster's pixels into the frame, resized to it; false without memory.
  bool copyFrom(const Bitmap32& raster);
  // The frame's pixels into `raster`, sized to the frame.
  void copyTo(Bitmap32& raster) const;

 private:
  AVFrame* frame_;
};

}  // namespace rw
