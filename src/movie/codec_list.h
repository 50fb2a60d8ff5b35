// The codecs a rendering can write with, as CodecHandlers and CodecNames, and the choice of
// one by CodecNumber (the CodecBox entry).
#pragma once

#include <string>

#include "app/workspace.h"
#include "platform/result.h"
#include "platform/video_writer.h"

namespace rw {

// Fills CodecHandlers and CodecNames from this FFmpeg's encoders.
void BuildCodecList(Workspace& ws);

// The codec of entry `number`; a number outside the list falls back to the first entry and
// says so in `note`. An empty list is an error.
Result<VideoCodec> codecForNumber(int number, std::string& note);

// The entry of a codec named by its handler code ("MJPG"), its encoder ("mjpeg") or its
// description, without regard to case; an error naming the choices when none matches.
Result<int> codecNumberFor(const std::string& name);

}  // namespace rw
