// Bicubic resampling through FFmpeg's scaler, as movie frames of a still picture need.
#pragma once

#include "platform/bitmap32.h"

namespace rw {

// `source` resampled to width x height into `destination`; false when a size is empty.
bool resampleBicubic(const Bitmap32& source, Bitmap32& destination, int width, int height);

}  // namespace rw
