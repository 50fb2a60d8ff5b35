// The steps of the self-test's movie tester (bound to it at program start, see
// bindMovieTester). Each run writes a short clip of a random size (odd widths
// too), pixel format and container into the output folder, renders a random range of it as a
// text mosaic or as ASCII art with a random codec, and reads the movie back: it must hold
// exactly the frames of that range, at the clip's size trimmed to even.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

void randomizeMovie(Workspace& ws, TextRenderer& text);
std::vector<std::string> describeMovie(const Workspace& ws, int run);
Status checkMovie(Workspace& ws);

}  // namespace rw
