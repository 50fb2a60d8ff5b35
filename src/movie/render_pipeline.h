// The frame loop of a rendering: frames are decoded, rendered and written on separate
// threads when there are several renderers, yet every frame is rendered exactly once and
// written in order, so the movie is the same as with one renderer.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/run_context.h"
#include "movie/frame_renderer.h"
#include "movie/frame_sources.h"
#include "platform/result.h"

namespace rw {

struct PipelineOutcome {
  int written = 0;
  bool cancelled = false;
};

// Takes frames from `source` until it ends or the run is cancelled; frames already being
// rendered when Cancel comes are still finished and written. `write` gets each rendered
// frame in order; the first failure anywhere ends the loop and is returned.
Result<PipelineOutcome> renderFrames(FrameSource& source,
                                     std::vector<std::unique_ptr<FrameRenderer>>& renderers,
                                     const std::function<Status(int frame, Bitmap32&&)>& write,
                                     RunContext& run);

}  // namespace rw
