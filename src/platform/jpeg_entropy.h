// A baseline JPEG's Huffman data decoded on two cores ahead of libjpeg, which then takes the
// coefficients in place of its own serial entropy decoding. The transforms, upsampling and
// colour conversion stay libjpeg's, but for pictures read at 1/4 without chroma subsampling,
// which are made here in libjpeg-turbo's own arithmetic: either way the pixels are exactly
// those libjpeg alone gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "platform/bitmap32.h"
#include "platform/jpeg_huffman.h"

namespace rw {

class JpegCoefficients;

// What a libjpeg decoder fed from a JpegCoefficients needs of its own.
struct JpegCoefficientFeed {
  const JpegCoefficients* coefficients = nullptr;
  JDIMENSION row = ~JDIMENSION{0};
  JDIMENSION column = 0;
};

class JpegCoefficients {
 public:
  // Whether libjpeg's decoder `cinfo`, its header read, has a scan this can decode: one
  // interleaved baseline scan of 8-bit Huffman data without restart markers.
  static bool suits(const jpeg_decompress_struct& cinfo);

  // Decodes the scan in `data` (from the end of the SOS segment to the end of the file) for
  // `cinfo` at its output scale. A second decoder starts at byte `secondStart` (0: half-way
  // through what the first has left when the second starts) and its work counts from where
  // the first falls into step with it; `inStep` tells whether that happened. Null when the data is not plain (damaged, cut short, a marker inside) or
  // memory or a thread is lacking: libjpeg's own decoding then handles the file as before.
  static std::unique_ptr<JpegCoefficients> decode(const jpeg_decompress_struct& cinfo,
                                                  const std::uint8_t* data, std::size_t size,
                                                  std::size_t secondStart, bool* inStep);

  // Makes `cinfo`, on the same file and scale and just past jpeg_start_decompress, take its
  // coefficients from here through `feed`, which must outlive the decoding. False, with
  // nothing changed, when its MCUs are not laid out as these.
  bool feed(j_decompress_ptr cinfo, JpegCoefficientFeed& feed) const;

  // Writes MCU `index` into `blocks`, which libjpeg has zeroed.
  void fill(std::uint64_t index, JBLOCKROW* blocks) const;

  // Whether writeQuarter makes the pixels of `cinfo` (its header read, its output scale
  // set): a YCbCr picture without chroma subsampling, read at 1/4 into BGRA, where every
  // MCU is one 8 x 8 block of each component and gives 2 x 2 pixels.
  static bool writesQuarter(const jpeg_decompress_struct& cinfo);
  // Writes the pixels of MCU rows [first, last) into `out`, which has the output size:
  // the 2 x 2 inverse transform and the colour conversion worked out here in the integer
  // arithmetic of libjpeg-turbo's x86-64 code for them, so that every pixel is libjpeg's,
  // without the per-block work of feeding it. Rows may be written on two threads at once.
  void writeQuarter(const jpeg_decompress_struct& cinfo, Bitmap32& out, int first, int last) const;

  std::uint64_t mcusPerRow() const { return mcusPerRow_; }

 private:
  // Whether this build has the vector instructions writeQuarter is written in.
  static bool canWriteQuarter();
  // The words of MCU `index`, and the shifts of its DC values by component.
  const std::uint32_t* mcuWords(std::uint64_t index, std::array<std::uint32_t, 4>& dcShift) const;
  JpegCoefficients() = default;
  bool makeLayout(const jpeg_decompress_struct& cinfo);
  bool allocate(std::size_t dataBits);

  std::array<JpegHuffmanTable, 4> dcTables_;
  std::array<JpegHuffmanTable, 4> acTables_;
  JpegMcuLayout layout_;
  std::uint64_t mcusPerRow_ = 0;
  std::uint64_t mcus_ = 0;

  // One block of memory for both decoders' words, where each MCU starts in them, and the
  // second decoder's bit position at each of its first MCUs, where the first meets it.
  std::unique_ptr<std::uint8_t[], RasterMemoryFree> slab_;
  std::uint32_t* firstWords_ = nullptr;
  std::uint32_t* secondWords_ = nullptr;
  std::size_t wordCapacity_ = 0;
  std::uint32_t* firstStarts_ = nullptr;
  std::uint32_t* secondStarts_ = nullptr;
  std::uint64_t* secondPositions_ = nullptr;

  // MCUs [0, fromFirst_) come from the first decoder; MCU m after them is the second
  // decoder's MCU secondFirst_ + m - fromFirst_, its DC values shifted by dcShift_.
  std::uint64_t fromFirst_ = 0;
  std::uint64_t secondFirst_ = 0;
  std::array<std::uint32_t, 4> dcShift_{};
};

}  // namespace rw
