#include "platform/jpeg_huffman.h"

#include <cstring>

namespace rw {

namespace {

// Zig-zag order to natural order.
constexpr std::array<std::uint8_t, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The value of `size` bits as coded: the upper half positive, the lower half negative.
inline int extend(std::uint32_t bits, int size) {
  return bits < (1u << (size - 1)) ? static_cast<int>(bits) - (1 << size) + 1 : static_cast<int>(bits);
}

inline bool hasByteFF(std::uint64_t v) {
  const std::uint64_t inverted = ~v;
  return ((inverted - 0x0101010101010101ull) & v & 0x8080808080808080ull) != 0;
}

}  // namespace

bool JpegHuffmanTable::build(const std::uint8_t counts[17], const std::uint8_t symbols[256], bool dc) {
  int total = 0;
  for (int l = 1; l <= 16; ++l) total += counts[l];
  if (total > 256) return false;
  std::memcpy(symbols_.data(), symbols, 256);
  if (dc) {
    for (int i = 0; i < total; ++i)
      if (symbols[i] > 15) return false;
  }
  fast_.fill(0);
  fastAc_.fill(0);
  std::int32_t code = 0;
  int index = 0;
  for (int l = 1; l <= 16; ++l) {
    if (counts[l] == 0) {
      maxCode_[l] = -1;
    } else {
      valueOffset_[l] = index - code;
      for (int i = 0; i < counts[l]; ++i, ++index, ++code) {
        if (l > kFastBits) continue;
        const int shift = kFastBits - l;
        for (int fill = 0; fill < (1 << shift); ++fill)
          fast_[static_cast<std::size_t>((code << shift) | fill)] =
              static_cast<std::uint16_t>((l << 8) | symbols[index]);
      }
      maxCode_[l] = code - 1;
    }
    // Like libjpeg, a code space filled to the last all-ones code is refused.
    if (code >= (1 << l)) return false;
    code <<= 1;
  }
  maxCode_[17] = 0x7fffffff;
  if (dc) return true;
  for (int look = 0; look < (1 << kFastBits); ++look) {
    const int entry = fast_[static_cast<std::size_t>(look)];
    if (entry == 0) continue;
    const int length = entry >> 8, run = (entry >> 4) & 15, size = entry & 15;
    if (size == 0 || length + size > kFastBits) continue;
    const auto bits = static_cast<std::uint32_t>(look >> (kFastBits - length - size)) & ((1u << size) - 1);
    fastAc_[static_cast<std::size_t>(look)] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(extend(bits, size)) << 16) |
        (run << 8) | (length + size);
  }
  buildRuns();
  return true;
}

int JpegHuffmanTable::symbolWithin(std::uint32_t bits, int at, int& length) const {
  for (length = 1; at + length <= kRunBits && length <= 16; ++length) {
    const auto code = static_cast<std::int32_t>((bits >> (kRunBits - at - length)) & ((1u << length) - 1));
    if (code <= maxCode_[static_cast<std::size_t>(length)])
      return symbols_[static_cast<std::size_t>((code + valueOffset_[static_cast<std::size_t>(length)]) & 255)];
  }
  length = 0;
  return 0;
}

// A run holds AC coefficients, each code whole with its value bits, and may end with an
// EOB; a ZRL ends it unread, as that takes the block's own rules on where it stops.
void JpegHuffmanTable::buildRuns() {
  for (std::uint32_t look = 0; look < (1u << kRunBits); ++look) {
    int at = 0, advance = 0;
    bool endOfBlock = false;
    for (;;) {
      int length = 0;
      const int symbol = symbolWithin(look, at, length);
      if (length == 0) break;
      const int run = symbol >> 4, size = symbol & 15;
      if (size == 0) {
        if (run != 15) {
          at += length;
          endOfBlock = true;
        }
        break;
      }
      if (at + length + size > kRunBits) break;
      at += length + size;
      advance += run + 1;
    }
    run_[look] = static_cast<std::uint16_t>(at == 0 ? 0 : (endOfBlock ? 0x8000 : 0) | (advance << 8) | at);
  }
}

JpegHuffmanDecoder::JpegHuffmanDecoder(const std::uint8_t* start, const std::uint8_t* end,
                                       std::uint64_t startBit, const JpegMcuLayout& layout)
    : state_{0, 0, start, end, startBit / 8, 0}, layout_(layout) {}

namespace {

using Bits = JpegHuffmanDecoder::Bits;

// Byte by byte: stuffing, a marker that ends the data, or zeros past the end.
// Takes and gives the state by value, so that the caller's copy can live in registers.
[[gnu::noinline]] Bits refillSlowly(Bits s) {
  while (s.available <= 56) {
    std::uint64_t byte = 0;
    if (s.next >= s.end) {
      ++s.paddedBytes;
    } else if (*s.next != 0xFF) {
      byte = *s.next++;
      ++s.dataBytes;
    } else if (s.end - s.next >= 2 && s.next[1] == 0) {
      byte = 0xFF;
      s.next += 2;
      ++s.dataBytes;
    } else {
      s.end = s.next;  // a marker ends the data
      ++s.paddedBytes;
    }
    s.bits |= byte << (56 - s.available);
    s.available += 8;
  }
  return s;
}

// Keeps at least 32 bits at hand: a code and its value bits. Eight bytes without 0xFF are
// taken whole; the whole-byte count goes up and the bits of a byte only partly taken are
// taken again, identically, by the next refill.
[[gnu::always_inline]] inline void refill(Bits& s) {
  if (s.available >= 32) return;
  if (s.end - s.next >= 8) {
    std::uint64_t v;
    std::memcpy(&v, s.next, 8);
    v = __builtin_bswap64(v);
    if (!hasByteFF(v)) {
      s.bits |= v >> s.available;
      const int taken = (63 - s.available) >> 3;
      s.next += taken;
      s.dataBytes += static_cast<std::uint64_t>(taken);
      s.available |= 56;
      return;
    }
  }
  s = refillSlowly(s);
}

[[gnu::always_inline]] inline std::uint32_t take(Bits& s, int count) {
  const auto bits = static_cast<std::uint32_t>(s.bits >> (64 - count));
  s.bits <<= count;
  s.available -= count;
  return bits;
}

}  // namespace

// -1 for a code the table does not hold; its 16 bits are passed over.
[[gnu::always_inline]] inline int JpegHuffmanDecoder::decodeSymbol(Bits& s, const JpegHuffmanTable& table) {
  const int entry = table.fast_[static_cast<std::size_t>(s.bits >> (64 - JpegHuffmanTable::kFastBits))];
  if (entry != 0) {
    take(s, entry >> 8);
    return entry & 255;
  }
  const auto code16 = static_cast<std::int32_t>(s.bits >> 48);
  int length = JpegHuffmanTable::kFastBits + 1;
  while ((code16 >> (16 - length)) > table.maxCode_[static_cast<std::size_t>(length)]) ++length;
  if (length > 16) {
    take(s, 16);
    return -1;
  }
  take(s, length);
  const int code = code16 >> (16 - length);
  return table.symbols_[static_cast<std::size_t>((code + table.valueOffset_[static_cast<std::size_t>(length)]) & 255)];
}

template <bool kKeepAc>
[[gnu::always_inline]] inline bool JpegHuffmanDecoder::decodeBlock(Bits& s, const JpegHuffmanTable& dc,
                                                                   const JpegHuffmanTable& ac, std::uint64_t kept,
                                                                   std::uint32_t& prediction, std::uint32_t*& out) {
  refill(s);
  const int dcSize = decodeSymbol(s, dc);
  if (dcSize < 0) return false;
  if (dcSize != 0) prediction += static_cast<std::uint32_t>(extend(take(s, dcSize), dcSize));
  *out++ = prediction;
  for (int k = 1; k < 64;) {
    refill(s);
    if constexpr (!kKeepAc) {
      // A whole run is taken when all its coefficients fall within the block, and, if it
      // ends with an EOB, when the block is still open to read one.
      const int run = ac.run_[static_cast<std::size_t>(s.bits >> (64 - JpegHuffmanTable::kRunBits))];
      if (run != 0) {
        const int next = k + ((run >> 8) & 127);
        const bool endOfBlock = (run & 0x8000) != 0;
        if (next <= (endOfBlock ? 63 : 64)) {
          take(s, run & 31);
          if (endOfBlock) break;
          k = next;
          continue;
        }
      }
    }
    const std::int32_t quick = ac.fastAc_[static_cast<std::size_t>(s.bits >> (64 - JpegHuffmanTable::kFastBits))];
    int value;
    if (quick != 0) {
      k += (quick >> 8) & 15;
      take(s, quick & 255);
      value = quick >> 16;
    } else {
      const int symbol = decodeSymbol(s, ac);
      if (symbol < 0) return false;
      const int run = symbol >> 4, size = symbol & 15;
      if (size == 0) {
        if (run != 15) break;
        k += 16;
        continue;
      }
      k += run;
      value = extend(take(s, size), size);
    }
    if (k > 63) return false;
    if constexpr (kKeepAc) {
      const std::uint32_t position = kNaturalOrder[static_cast<std::size_t>(k)];
      *out = (position << 16) | static_cast<std::uint16_t>(value);
      out += (kept >> position) & 1;
    }
    ++k;
  }
  if constexpr (kKeepAc) *out++ = 0;
  return true;
}

bool JpegHuffmanDecoder::decodeMcu(std::uint32_t*& words) {
  Bits s = state_;
  std::uint32_t* out = words;
  bool ok = true;
  for (int b = 0; b < layout_.blocks && ok; ++b) {
    const auto i = static_cast<std::size_t>(b);
    std::uint32_t& prediction = prediction_[layout_.component[i]];
    const std::uint64_t kept = layout_.keptAc[i];
    ok = kept != 0 ? decodeBlock<true>(s, *layout_.dc[i], *layout_.ac[i], kept, prediction, out)
                   : decodeBlock<false>(s, *layout_.dc[i], *layout_.ac[i], kept, prediction, out);
  }
  state_ = s;
  words = out;
  return ok;
}

}  // namespace rw
