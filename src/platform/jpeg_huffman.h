// Baseline JPEG Huffman decoding that can start anywhere in a scan's data: a decoder that
// knows its exact bit position, so that two decoders, one started part-way, can tell when
// they have fallen into step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rw {

// One Huffman table of a scan: a code of up to kFastBits bits decodes by one lookup, a
// longer one canonically. AC tables also resolve a short code together with its value bits,
// and, for blocks whose AC values are not kept, a run of whole codes with their value bits
// in kRunBits bits at once.
class JpegHuffmanTable {
 public:
  static constexpr int kFastBits = 9;
  static constexpr int kRunBits = 11;
  // `counts[l]` codes of length l (1..16) for `symbols` in order. False for a table libjpeg
  // would refuse as well (over-full code space, a DC size above 15).
  bool build(const std::uint8_t counts[17], const std::uint8_t symbols[256], bool dc);

 private:
  // The symbol whose code starts `bits` (kRunBits of them, first highest) at bit `at`, and
  // the code's length; length 0 when the code does not end within them.
  int symbolWithin(std::uint32_t bits, int at, int& length) const;
  void buildRuns();

  friend class JpegHuffmanDecoder;
  std::array<std::uint16_t, 1 << kFastBits> fast_{};  // (length << 8) | symbol; 0: longer code
  std::array<std::int32_t, 1 << kFastBits> fastAc_{};  // (value << 16) | (run << 8) | bits
  // (ends with EOB << 15) | (coefficients advanced << 8) | bits; 0: not one whole code
  std::array<std::uint16_t, 1 << kRunBits> run_{};
  std::array<std::int32_t, 18> maxCode_{};              // largest code of each length, or -1
  std::array<std::int32_t, 17> valueOffset_{};
  std::array<std::uint8_t, 256> symbols_{};
};

// The blocks of one MCU in the order they are coded.
struct JpegMcuLayout {
  static constexpr int kMaxBlocks = 10;
  int blocks = 0;
  std::array<std::uint8_t, kMaxBlocks> component{};  // index in the scan, for DC prediction
  std::array<const JpegHuffmanTable*, kMaxBlocks> dc{};
  std::array<const JpegHuffmanTable*, kMaxBlocks> ac{};
  // The AC coefficients kept, a bit for each position in natural order: none for a block
  // decoded at 1/8 of its size, which needs only DC, and at 1/4 only those its transform reads.
  std::array<std::uint64_t, kMaxBlocks> keptAc{};
};

// Coefficients are kept as 32-bit words: per block the DC value (the running sum of the
// differences, wrapping as libjpeg's does), then, if the block keeps any, one word per kept
// non-zero AC coefficient, (position in natural order << 16) | 16-bit value, and a 0.

// Decodes MCUs from entropy-coded bytes (stuffed 0xFF 0x00 pairs and all), starting at
// `start` and running to `end`. The data stops at the first marker or at `end`; bits needed
// beyond it read as zeros and are reported by overran().
class JpegHuffmanDecoder {
 public:
  // `startBit` numbers the bits of data (stuffing removed) before `start`, so that positions
  // of decoders started at different bytes compare.
  JpegHuffmanDecoder(const std::uint8_t* start, const std::uint8_t* end, std::uint64_t startBit,
                     const JpegMcuLayout& layout);

  // Appends one MCU's words at `out`, advancing it, and updates the DC predictions. False on
  // data no encoder writes (a code that is none of the table's, a coefficient past the 64th);
  // the MCU is then only partly written, but decoding can go on from where it stopped.
  bool decodeMcu(std::uint32_t*& out);
  // The position of the next unread bit of data.
  std::uint64_t position() const {
    return (state_.dataBytes + state_.paddedBytes) * 8 - static_cast<std::uint64_t>(state_.available);
  }
  bool overran() const { return state_.paddedBytes * 8 > static_cast<std::uint64_t>(state_.available); }
  // The next byte not yet taken into the bits at hand.
  const std::uint8_t* nextByte() const { return state_.next; }

  // The reader's state, copied into locals while an MCU is decoded so that it stays in
  // registers (the words written could otherwise alias it).
  struct Bits {
    std::uint64_t bits;  // the next bits, first bit highest
    int available;       // how many of them are data
    const std::uint8_t* next;
    const std::uint8_t* end;
    std::uint64_t dataBytes;
    std::uint64_t paddedBytes;
  };

 private:
  static int decodeSymbol(Bits& s, const JpegHuffmanTable& table);
  template <bool kKeepAc>
  static bool decodeBlock(Bits& s, const JpegHuffmanTable& dc, const JpegHuffmanTable& ac,
                          std::uint64_t kept, std::uint32_t& prediction, std::uint32_t*& out);

  Bits state_;
  const JpegMcuLayout& layout_;
  std::array<std::uint32_t, JpegMcuLayout::kMaxBlocks> prediction_{};
};

}  // namespace rw
