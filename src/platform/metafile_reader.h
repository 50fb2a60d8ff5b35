// Windows metafiles as pictures: enhanced metafiles (EMF) through libemf2svg and the older
// Windows metafiles (WMF, placeable or not) through libwmf, both turned into SVG and drawn
// by librsvg on white paper, as metafile viewers show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bitmap32.h"
#include "platform/result.h"

namespace rw {

// The longer side of a metafile's picture; larger frames are drawn scaled down to it.
inline constexpr int kMaxMetafileSide = 8192;
// A frame side beyond this (over 26 m at 96 dpi) marks a broken or hostile file.
inline constexpr std::int64_t kAbsurdMetafileSide = 100'000;

// The raster for a frame of frameWidth x frameHeight pixels at 96 dpi: the frame itself,
// or scaled down (aspect kept) so that its longer side is kMaxMetafileSide. Refuses a
// frame without area or with a side beyond kAbsurdMetafileSide.
Result<std::pair<int, int>> metafileRasterSize(double frameWidth, double frameHeight,
                                               const std::string& name);

// The whole file's bytes; `name` labels the messages. Each checks the record structure
// before the converting library sees the file: records that run past the end, sizes that
// do not add up and a missing end record are refused with a message.
Result<Bitmap32> decodeEmfPicture(std::string_view bytes, const std::string& name);
Result<Bitmap32> decodeWmfPicture(std::string_view bytes, const std::string& name);

// What the first bytes announce (an EMF needs 44 of them to be told).
bool looksLikeEmf(const std::uint8_t* magic, std::size_t size);
bool looksLikeWmf(const std::uint8_t* magic, std::size_t size);

}  // namespace rw
