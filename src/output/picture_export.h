// Picture export: the result raster as JPEG, BMP, PNG or TIFF at 300 dots per inch, and the
// folder check every save command runs first.
#pragma once

#include <optional>
#include <string>

#include "app/language_texts.h"
#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

enum class PictureFormat { Jpeg, Bmp, Png, Tiff };

// The extension each format writes: ".jpg", ".bmp", ".png", ".tiff".
const char* formatExtension(PictureFormat format);
// The format a file name asks for by its extension (.jpg .jpeg .bmp .png .tif .tiff).
std::optional<PictureFormat> formatFromExtension(const std::string& path);
// The file a name typed in the save dialog becomes when `format`'s filter is selected: a
// name that already ends with one of the format's extensions (any case) stays, any other
// gets the format's extension appended, so no file carries another format's extension and
// no part of a name with a point in it is lost.
std::string pathForSaveFilter(const std::string& path, PictureFormat format);

// Desktop folders that stand for the user libraries Documents, Pictures, Music and Videos
// (names compared without case); empty when the name is none of them.
std::optional<std::string> libraryFolder(const std::string& name);

// The folder check: when the folder of `path` is missing but names a library, the path is
// moved into that library's folder. Gives the path to write, or the error message made of
// language texts 325, 326 and 327.
Result<std::string> ResolveSaveFolder(const std::string& path, const LanguageTexts& texts);

// Writes `picture` to exactly `path`: colour channels only (alpha dropped), 300 dpi, JPEG
// quality 95. The file is written whole or not at all.
Status SavePicture(const Bitmap32& picture, const std::string& path, PictureFormat format);

}  // namespace rw
