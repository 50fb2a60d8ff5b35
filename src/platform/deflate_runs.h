// A deflate encoder for filtered raster rows. A run of one repeated byte becomes a match at
// distance 1 and every other byte a literal (the tokens of zlib's run-length strategy); each
// block gets Huffman codes made for its own tokens. Filtered art is mostly long runs of zero,
// which this finds with word-wide compares, several times faster than a general deflater.
//
// The output can be one piece of a longer deflate stream: a piece that is not the last ends
// on a byte boundary with an empty stored block, so the pieces that encoders on several cores
// make for consecutive parts of the data simply follow each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap32.h"

namespace rw {

class RunDeflater {
 public:
  RunDeflater();
  ~RunDeflater();
  RunDeflater(const RunDeflater&) = delete;
  RunDeflater& operator=(const RunDeflater&) = delete;

  // Encodes the next bytes of the data. Runs do not reach back across calls, so one call per
  // filtered row (whose filter byte breaks runs anyway) loses nothing.
  void add(const std::uint8_t* data, std::size_t size);
  // Ends the piece: with `last` its final block closes the stream, else an empty stored
  // block aligns it to a byte. Nothing may be added afterwards.
  void finish(bool last);

  // The encoded bytes, in order, as pieces of at most a few megabytes each.
  struct Piece {
    std::unique_ptr<std::uint8_t[], RasterMemoryFree> bytes;
    std::size_t size = 0;
  };
  const std::vector<Piece>& pieces() const { return pieces_; }

 private:
  struct Block;
  void endSegment();
  void flushBlock(bool final);
  void putBits(std::uint64_t bits, int count);
  void alignToByte();
  void reserveOutput(std::size_t bytes);

  std::unique_ptr<Block> block_;
  std::vector<Piece> pieces_;
  std::uint8_t* out_ = nullptr;  // next free byte of the last piece
  std::uint8_t* outEnd_ = nullptr;
  std::uint64_t bitBuffer_ = 0;
  int bitCount_ = 0;
};

}  // namespace rw
