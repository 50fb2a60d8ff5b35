// Renders movie frames through the engine table: each renderer owns a workspace made from
// the user's (panel, text, fonts, colours) and a text renderer, so several can work at once.
#pragma once

#include <cstdint>

#include "app/run_context.h"
#include "app/workspace.h"
#include "platform/bitmap32.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

// The seed of one frame: the same for a frame number whichever run or machine renders it.
std::uint64_t frameSeed(std::uint64_t movieSeed, int frame);

class FrameRenderer {
 public:
  // Copies what the engines read from `ws`; the effects are applied only when `applyFx`.
  FrameRenderer(const Workspace& ws, std::uint64_t movieSeed, bool applyFx);

  // RenderMovieFrame: the picture of frame `frame` as the text mosaic or the ASCII art of the
  // Video page makes it. A frame is always rendered whole.
  Result<Bitmap32> RenderMovieFrame(int frame, Bitmap32&& picture);

 private:
  Workspace ws_;
  TextRenderer text_;
  RunContext run_;  // never cancelled: a frame in hand is finished
  std::uint64_t movieSeed_;
  bool applyFx_;
};

}  // namespace rw
