#include "engines/engine_run.h"

#include "platform/file_io.h"
#include "platform/image_io.h"
#include "platform/result_lines.h"

namespace rw {

void keepResult(Workspace& ws, Engine id, Bitmap32&& picture) {
  EngineResult& result = ws.result(id);
  result.picture = std::move(picture);
  result.placed = std::move(ws.placed);
  ws.placed.clear();
}

void RunFiles::note(const Status& s) {
  if (!s && warning_.empty()) warning_ = s.message();
}

void RunFiles::picture(const Bitmap32& raster, const std::optional<std::string>& path) {
  if (!path || raster.empty()) return;
  // The untextured copy in the temporary folder replaces whatever has its name: a link
  // there is replaced, never written through.
  removeIfLink(*path);
  note(writeBmp32(raster, *path));
}

void RunFiles::lines(const std::vector<std::string>& lines, const std::optional<std::string>& path) {
  if (path) note(writeResultLines(*path, lines));
}

void RunFiles::bytes(const std::string& content, const std::optional<std::string>& path) {
  if (path) note(writeFileAtomically(*path, content));
}

}  // namespace rw
