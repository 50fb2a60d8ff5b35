/*
 * Keeps the workspace's record of the open source movie and hands single frames over as pictures.
 * OpenMovieSource stores the path and media facts but not the reader, which is gone on return, so
 * reading frames means opening the path again. CopyFrameToSource goes through saveFrameForSource,
 * which writes a BMP file that OpenPicture then loads.
 */
#include "movie/movie_source.h"

#include <limits>

#include "platform/image_io.h"
#include "platform/video_reader.h"
#include "sources/picture_source.h"

namespace rw {

Status OpenMovieSource(Workspace& ws, const std::string& path) {
  // Clearing first means a failed open leaves no source, not the previous one.
  closeMovieSource(ws);
  Result<std::unique_ptr<VideoReader>> reader = VideoReader::open(path);
  if (!reader) return reader.status();
  const MediaInfo& info = (*reader)->info();
  // Checked before the count is narrowed to int below.
  if (info.frameCount > std::numeric_limits<int>::max()) {
    return Status::error("The movie '" + path + "' has too many frames.");
  }
  MovieState& m = ws.movie;
  m.SourceFile = path;
  m.MovieFrameRate = info.frameRate;
  m.MovieFrameCount = static_cast<int>(info.frameCount);
  m.MovieWidth = info.width;
  m.MovieHeight = info.height;
  m.MovieFrameDuration = (*reader)->frameDuration();
  m.MovieDurationSeconds = info.durationSeconds;
  ws.panel.setValue("SpinRate", spinRateFor(info.frameRate));
  ws.panel.setText("LastEdit", std::to_string(info.frameCount));
  return Status::ok();
}

// Resets the movie record only; SpinRate and LastEdit on the panel keep their values.
void closeMovieSource(Workspace& ws) {
  MovieState& m = ws.movie;
  m.SourceFile.clear();
  m.MovieFrameRate = 0.0;
  m.MovieFrameCount = 0;
  m.MovieWidth = m.MovieHeight = 0;
  m.MovieFrameDuration = 0.0;
  m.MovieDurationSeconds = 0.0;
}

MediaReadouts sourceReadouts(const Workspace& ws) {
  const MovieState& m = ws.movie;
  return movieReadouts(ws.LanguageText, m.MovieFrameRate, m.MovieDurationSeconds, m.MovieFrameCount,
                       m.MovieWidth, m.MovieHeight);
}

Result<std::string> saveFrameForSource(const Workspace& ws, const Bitmap32& frame) {
  if (frame.empty()) return Status::error("There is no frame to take.");
  if (Status s = createFolderWithParents(ws.folders.PicturesFolder); !s) return s;
  // The name is fixed, so successive frames share one file.
  const std::string path = ws.folders.PicturesFolder + "/temp~.bmp";
  if (Status s = writeBmp24(frame, path); !s) return s;
  return path;
}

Status CopyFrameToSource(Workspace& ws, const Bitmap32& frame) {
  Result<std::string> path = saveFrameForSource(ws, frame);
  if (!path) return path.status();
  const bool ready = ws.InterfaceReady;
  // InterfaceReady is off only while the picture opens; its earlier value comes back even when
  // OpenPicture returns an error.
  ws.InterfaceReady = false;
  Status opened = OpenPicture(ws, *path);
  ws.InterfaceReady = ready;
  return opened;
}

}  // namespace rw
