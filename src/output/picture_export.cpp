/*
 * Settles where a raster is to be saved and writes it there as an image file. A name typed by the
 * user goes through pathForSaveFilter for its extension and ResolveSaveFolder for an existing
 * folder; SavePicture then hands the picture to the encoder of the chosen format. SavePicture
 * checks neither name nor folder itself, so both steps belong before it. Nothing is kept between
 * calls.
 */
#include "output/picture_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/image_io.h"
#include "platform/tiff_io.h"
#include "platform/system_folders.h"

namespace fs = std::filesystem;

namespace rw {
namespace {

std::string lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for the negative values that
  // bytes above 127 become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

constexpr int kExportDpi = 300;
constexpr int kExportJpegQuality = 95;

}  // namespace

const char* formatExtension(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return ".jpg";
    case PictureFormat::Bmp: return ".bmp";
    case PictureFormat::Png: return ".png";
    case PictureFormat::Tiff: return ".tiff";
  }
  return "";
}

std::optional<PictureFormat> formatFromExtension(const std::string& path) {
  const std::string ext = lower(fs::path(path).extension().string());
  if (ext == ".jpg" || ext == ".jpeg") return PictureFormat::Jpeg;
  if (ext == ".bmp") return PictureFormat::Bmp;
  if (ext == ".png") return PictureFormat::Png;
  if (ext == ".tif" || ext == ".tiff") return PictureFormat::Tiff;
  return std::nullopt;
}

// Formats are compared, not spellings, so "a.JPEG" stays as it is for Jpeg. For Png, "v1.2"
// becomes "v1.2.png", "cat." becomes "cat.png" and "a.jpg" becomes "a.jpg.png".
std::string pathForSaveFilter(const std::string& path, PictureFormat format) {
  if (formatFromExtension(path) == format) return path;
  // A bare point at the end is the start of the extension the user left out.
  const bool endsInPoint = !path.empty() && path.back() == '.';
  return (endsInPoint ? path.substr(0, path.size() - 1) : path) + formatExtension(format);
}

std::optional<std::string> libraryFolder(const std::string& name) {
  static constexpr std::pair<const char*, const char*> kLibraries[] = {
      {"documents", "DOCUMENTS"}, {"pictures", "PICTURES"}, {"music", "MUSIC"}, {"videos", "VIDEOS"}};
  const std::string key = lower(name);
  for (const auto& [library, xdgKind] : kLibraries) {
    if (key == library) return xdgUserDir(xdgKind);
  }
  return std::nullopt;
}

Result<std::string> ResolveSaveFolder(const std::string& path, const LanguageTexts& texts) {
  fs::path target(path);
  std::error_code ec;
  const fs::path folder = target.parent_path();
  // A name without a folder means the current directory, hence ".". An existing folder wins over a
  // library of the same name, and the whole folder part must match: "Music/a.png" can be
  // redirected, "x/Music/a.png" cannot.
  if (!fs::is_directory(folder.empty() ? fs::path(".") : folder, ec)) {
    if (auto library = libraryFolder(folder.string())) {
      target = fs::path(*library) / target.filename();
    }
  }
  const fs::path finalFolder = target.parent_path();
  // Tested again because the library's folder may be missing too; the error_code form reports a
  // failed lookup as no directory instead of throwing.
  if (fs::is_directory(finalFolder.empty() ? fs::path(".") : finalFolder, ec)) {
    return target.string();
  }
  return Status::error(texts[325] + " " + texts[326] + "\r" + texts[327]);
}

Status SavePicture(const Bitmap32& picture, const std::string& path, PictureFormat format) {
  if (picture.empty()) return Status::error("There is no picture to save yet.");
  switch (format) {
    case PictureFormat::Jpeg: return writeJpeg(picture, path, kExportJpegQuality, kExportDpi);
    case PictureFormat::Bmp: return writeBmp24(picture, path, kExportDpi);
    case PictureFormat::Png: return writePng(picture, path, kExportDpi, kFastPngCompression, false);
    case PictureFormat::Tiff: return writeTiff(picture, path, kExportDpi);
  }
  return Status::error("Unknown picture format.");
}

}  // namespace rw
