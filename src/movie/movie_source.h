// Opening a source movie: its media information into the movie state and the Video page's
// controls (SpinRate, End); and taking a frame of it as the source picture.
#pragma once

#include <string>

#include "app/workspace.h"
#include "movie/movie_readouts.h"
#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// The media information of `path` into ws.movie; SpinRate takes the movie's rate (held to
// 10..30) and LastEdit its frame count. On failure the movie state is left without a movie.
Status OpenMovieSource(Workspace& ws, const std::string& path);
// Forgets the source movie: renderings then repeat the still picture.
void closeMovieSource(Workspace& ws);
// The read-outs of the open movie.
MediaReadouts sourceReadouts(const Workspace& ws);

// Writes `frame` as PicturesFolder/temp~.bmp, the file "Frame as source" opens; its path.
Result<std::string> saveFrameForSource(const Workspace& ws, const Bitmap32& frame);
// CopyFrameToSource: that file opened as the source picture, without touching the
// recent-picture list.
Status CopyFrameToSource(Workspace& ws, const Bitmap32& frame);

}  // namespace rw
