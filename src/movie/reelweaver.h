// The movie mosaic's Start command: every frame of the source movie (or the still picture
// repeated) rendered through the Video page's engine and written to the temporary movie.
#pragma once

#include <string>

#include "app/run_context.h"
#include "app/workspace.h"
#include "engines/engine_run.h"
#include "platform/font.h"
#include "platform/result.h"

namespace rw {

// Renders frames FirstEdit to LastEdit of ws.movie.SourceFile, or, without a movie, the
// still picture as frames 1 to LastEdit (from FirstEdit when it is above 1), into
// ReelTempFile. The picture of the Movie result stays empty: the movie is the result.
Result<EngineRun> StartReelweaver(Workspace& ws, RunContext& run, TextRenderer& text,
                                  const EngineOutputs& outputs);

// Puts StartReelweaver into the engine table's Movie row; both programs call it first.
void bindMovieEngine();

// A frame number or count typed by the user: a whole number from 0; `what` names the field
// in the message.
Result<int> nonNegativeNumber(const std::string& text, const std::string& what);

// Where a rendering writes when no other place is set: PicturesFolder + "/temp~.avi".
std::string reelTempFile(const Workspace& ws);

}  // namespace rw
