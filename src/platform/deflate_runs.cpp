#include "platform/deflate_runs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace rw {
namespace {

constexpr int kLiteralLengthSymbols = 286;
constexpr int kEndOfBlock = 256;
constexpr int kMaxRun = 258;
constexpr int kMinRun = 3;
// Tokens are taken in segments; a segment joins the block before it unless codes of its own
// (with the cost of their tables) code it shorter, so blocks follow the picture's changes.
constexpr int kSegmentTokens = 1 << 13;
constexpr int kBlockTokens = 1 << 16;
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

struct LengthCode {
  std::uint16_t symbol = 0;
  std::uint8_t extraBits = 0;
  std::uint16_t extra = 0;
};

// The length symbol and extra bits of every run length 3..258.
const std::array<LengthCode, kMaxRun + 1>& lengthCodes() {
  static const auto table = [] {
    constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int bits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, kMaxRun + 1> t{};
    for (int code = 0; code < 29; ++code) {
      const int last = code == 28 ? 258 : std::min(base[code] + (1 << bits[code]) - 1, 257);
      for (int len = base[code]; len <= last; ++len) {
        t[len] = {static_cast<std::uint16_t>(257 + code), static_cast<std::uint8_t>(bits[code]),
                  static_cast<std::uint16_t>(len - base[code])};
      }
    }
    return t;
  }();
  return table;
}

// Moffat and Katajainen's in-place minimum-redundancy code: `a` holds the weights in
// ascending order and receives the code lengths (the heaviest last, shortest).
void minimumRedundancyLengths(std::uint32_t* a, int n) {
  if (n == 1) {
    a[0] = 1;
    return;
  }
  a[0] += a[1];
  int root = 0, leaf = 2;
  for (int next = 1; next < n - 1; ++next) {
    if (leaf >= n || a[root] < a[leaf]) {
      a[next] = a[root];
      a[root++] = static_cast<std::uint32_t>(next);
    } else {
      a[next] = a[leaf++];
    }
    if (leaf >= n || (root < next && a[root] < a[leaf])) {
      a[next] += a[root];
      a[root++] = static_cast<std::uint32_t>(next);
    } else {
      a[next] += a[leaf++];
    }
  }
  a[n - 2] = 0;
  for (int next = n - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
  int available = 1, used = 0, depth = 0;
  root = n - 2;
  int next = n - 1;
  while (available > 0) {
    while (root >= 0 && static_cast<int>(a[root]) == depth) {
      ++used;
      --root;
    }
    while (available > used) {
      a[next--] = static_cast<std::uint32_t>(depth);
      --available;
    }
    available = 2 * used;
    ++depth;
    used = 0;
  }
}

// Huffman code lengths, at most `limit` bits, for symbols with these frequencies. At least
// two symbols get a code, so that every code is complete, as inflaters want.
void codeLengths(const std::uint32_t* freq, int n, int limit, std::uint8_t* lengths) {
  // (weight, symbol) packed in one word, so that sorting them is sorting integers.
  std::array<std::uint64_t, kLiteralLengthSymbols> used;
  int count = 0;
  for (int s = 0; s < n; ++s) {
    if (freq[s] != 0) used[count++] = (std::uint64_t{freq[s]} << 16) | static_cast<unsigned>(s);
  }
  for (int s = 0; count < 2; ++s) {
    if (freq[s] == 0) used[count++] = (std::uint64_t{1} << 16) | static_cast<unsigned>(s);
  }
  std::sort(used.begin(), used.begin() + count);  // lightest first
  std::array<std::uint32_t, kLiteralLengthSymbols> a;
  for (int i = 0; i < count; ++i) a[i] = static_cast<std::uint32_t>(used[i] >> 16);
  minimumRedundancyLengths(a.data(), count);

  // Too long codes: move them up to the limit, then lengthen shorter ones until the code
  // is complete again (Kraft sum exactly 1).
  std::array<int, 64> perLength{};
  for (int i = 0; i < count; ++i) ++perLength[std::min<std::uint32_t>(a[i], 63)];
  for (int l = limit + 1; l < 64; ++l) {
    perLength[limit] += perLength[l];
    perLength[l] = 0;
  }
  std::uint64_t kraft = 0;
  for (int l = 1; l <= limit; ++l) kraft += static_cast<std::uint64_t>(perLength[l]) << (limit - l);
  while (kraft > (std::uint64_t{1} << limit)) {
    --perLength[limit];
    for (int l = limit - 1; l > 0; --l) {
      if (perLength[l] != 0) {
        --perLength[l];
        perLength[l + 1] += 2;
        break;
      }
    }
    --kraft;
  }
  std::fill(lengths, lengths + n, std::uint8_t{0});
  int i = 0;  // the lightest symbols take the longest codes
  for (int l = limit; l >= 1; --l) {
    for (int k = 0; k < perLength[l]; ++k) lengths[used[i++] & 0xFFFF] = static_cast<std::uint8_t>(l);
  }
}

// Canonical codes for the lengths, bit-reversed for deflate's least-significant-first order.
void canonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
  std::array<int, 16> perLength{};
  for (int s = 0; s < n; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  std::array<int, 16> next{};
  int code = 0;
  for (int l = 1; l < 16; ++l) {
    code = (code + perLength[l - 1]) << 1;
    next[l] = code;
  }
  for (int s = 0; s < n; ++s) {
    const int l = lengths[s];
    if (l == 0) continue;
    int c = next[l]++, reversed = 0;
    for (int b = 0; b < l; ++b) reversed |= ((c >> b) & 1) << (l - 1 - b);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
}

// One block's Huffman codes and the run-length coded tables that describe them.
struct BlockCode {
  std::array<std::uint8_t, kLiteralLengthSymbols> litLengths{};
  std::array<std::uint16_t, kLiteralLengthSymbols> litCodes{};
  int literalCodes = 257;
  struct LengthItem {
    std::uint8_t symbol, extraBits, extra;
  };
  std::vector<LengthItem> items;
  std::array<std::uint8_t, 19> lengthLengths{};
  std::array<std::uint16_t, 19> lengthCodes{};
  int orderCount = 19;

  static constexpr int kDistanceCodes = 2;
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

  // Codes for these frequencies (the end-of-block symbol must be counted).
  explicit BlockCode(const std::uint32_t* freq) {
    codeLengths(freq, kLiteralLengthSymbols, 15, litLengths.data());
    literalCodes = kLiteralLengthSymbols;
    while (literalCodes > 257 && litLengths[literalCodes - 1] == 0) --literalCodes;

    // The code lengths of both alphabets, run-length coded with the symbols 16, 17 and 18.
    // Every match is at distance 1: distance code 0; two one-bit codes keep it complete.
    std::vector<std::uint8_t> all(litLengths.begin(), litLengths.begin() + literalCodes);
    all.insert(all.end(), kDistanceCodes, 1);
    for (std::size_t i = 0; i < all.size();) {
      const std::uint8_t v = all[i];
      std::size_t run = 1;
      while (i + run < all.size() && all[i + run] == v) ++run;
      i += run;
      if (v == 0) {
        while (run >= 11) {
          const std::size_t r = std::min<std::size_t>(run, 138);
          items.push_back({18, 7, static_cast<std::uint8_t>(r - 11)});
          run -= r;
        }
        if (run >= 3) {
          items.push_back({17, 3, static_cast<std::uint8_t>(run - 3)});
          run = 0;
        }
      } else {
        items.push_back({v, 0, 0});
        --run;
        while (run >= 3) {
          const std::size_t r = std::min<std::size_t>(run, 6);
          items.push_back({16, 2, static_cast<std::uint8_t>(r - 3)});
          run -= r;
        }
      }
      for (; run > 0; --run) items.push_back({v, 0, 0});
    }
    std::array<std::uint32_t, 19> lengthFreq{};
    for (const LengthItem& item : items) ++lengthFreq[item.symbol];
    codeLengths(lengthFreq.data(), 19, 7, lengthLengths.data());
    while (orderCount > 4 && lengthLengths[kOrder[orderCount - 1]] == 0) --orderCount;
    canonicalCodes(litLengths.data(), kLiteralLengthSymbols, litCodes.data());
    canonicalCodes(lengthLengths.data(), 19, lengthCodes.data());
  }

};

// About the bits a block of these frequencies takes under codes of its own, tables
// included, but for the extra and distance bits, which are the same however the tokens are
// split. Only the choice of where blocks end rests on it, and it is made for every segment:
// the entropy with a table cost per symbol used stands in for building the codes.
double blockBits(const std::uint32_t* freq) {
  double total = 0, weighted = 0;
  int used = 0;
  for (int s = 0; s < kLiteralLengthSymbols; ++s) {
    const std::uint32_t f = freq[s];
    if (f == 0) continue;
    ++used;
    const double d = f;
    total += d;
    weighted += d * std::log2(d);
  }
  constexpr double kTableBits = 40, kBitsPerCodeLength = 3;
  return total * std::log2(total) - weighted + kTableBits + kBitsPerCodeLength * used;
}

// Moves 32 bits from the bit buffer to the output once it holds that many.
inline void emitFullWord(std::uint64_t& buffer, int& filled, std::uint8_t*& out) {
  if (filled < 32) return;
  const auto word = static_cast<std::uint32_t>(buffer);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16),
                                 static_cast<std::uint8_t>(word >> 24)};
  std::memcpy(out, bytes, 4);
  out += 4;
  buffer >>= 32;
  filled -= 32;
}

}  // namespace

struct RunDeflater::Block {
  std::array<std::uint16_t, kBlockTokens> tokens;  // a literal byte, or 256 + run length
  int count = 0;
  int segmentStart = 0;  // tokens before it make up the block so far
  std::array<std::uint32_t, kLiteralLengthSymbols> freq{};         // of the block so far
  std::array<std::uint32_t, kLiteralLengthSymbols> segmentFreq{};  // of the open segment
  double bits = 0;  // estimated size of the block so far
};

RunDeflater::RunDeflater() : block_(std::make_unique<Block>()) {}
RunDeflater::~RunDeflater() = default;

void RunDeflater::add(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const auto& lengths = lengthCodes();
  Block& b = *block_;
  const std::uint8_t* p = data;
  const std::uint8_t* const end = data + size;
  std::uint32_t* const freq = b.segmentFreq.data();
  b.tokens[b.count++] = *p;  // the first byte has nothing before it to repeat
  ++freq[*p++];
  if (b.count - b.segmentStart == kSegmentTokens) endSegment();
  while (p < end) {
    // Every token takes at least one byte, so the segment cannot fill up inside this pass.
    std::uint16_t* t = b.tokens.data() + b.count;
    std::uint16_t* const segmentEnd = b.tokens.data() + b.segmentStart + kSegmentTokens;
    const std::uint8_t* const passEnd =
        p + std::min<std::size_t>(static_cast<std::size_t>(end - p),
                                  static_cast<std::size_t>(segmentEnd - t));
    while (p < passEnd) {
      const std::uint8_t previous = p[-1];
      if (*p != previous) {
        *t++ = *p;
        ++freq[*p++];
        continue;
      }
      const std::size_t most = std::min<std::size_t>(kMaxRun, static_cast<std::size_t>(end - p));
      std::size_t run = 0;
      const std::uint64_t pattern = previous * 0x0101010101010101ull;
      bool ended = false;  // the byte after the run found within a word
      while (run + 8 <= most && !ended) {
        std::uint64_t word;
        std::memcpy(&word, p + run, 8);
        if (const std::uint64_t differs = word ^ pattern; differs != 0) {
          // The equal bytes before the first that differs, in memory order.
          run += static_cast<std::size_t>(std::endian::native == std::endian::little
                                              ? std::countr_zero(differs)
                                              : std::countl_zero(differs)) / 8;
          ended = true;
        } else {
          run += 8;
        }
      }
      while (!ended && run < most && p[run] == previous) ++run;
      if (run < kMinRun) {
        *t++ = *p;
        ++freq[*p++];
        continue;
      }
      *t++ = static_cast<std::uint16_t>(256 + run);
      ++freq[lengths[run].symbol];
      p += run;
    }
    b.count = static_cast<int>(t - b.tokens.data());
    if (b.count - b.segmentStart == kSegmentTokens) endSegment();
  }
}

void RunDeflater::finish(bool last) {
  endSegment();
  if (last) {
    flushBlock(true);
  } else {
    if (block_->count > 0) flushBlock(false);
    reserveOutput(16);
    putBits(0, 3);  // an empty stored block: not final, then LEN 0 and NLEN 0xFFFF
    alignToByte();
    for (const std::uint8_t byte : {0x00, 0x00, 0xFF, 0xFF}) putBits(byte, 8);
  }
  alignToByte();
  if (!pieces_.empty()) pieces_.back().size = static_cast<std::size_t>(out_ - pieces_.back().bytes.get());
}

void RunDeflater::endSegment() {
  Block& b = *block_;
  if (b.count == b.segmentStart) return;
  b.segmentFreq[kEndOfBlock] = 1;
  b.freq[kEndOfBlock] = 1;
  const double segmentBits = blockBits(b.segmentFreq.data());
  if (b.segmentStart == 0) {
    b.bits = segmentBits;
  } else {
    std::array<std::uint32_t, kLiteralLengthSymbols> joined{};
    for (int s = 0; s < kLiteralLengthSymbols; ++s) joined[s] = b.freq[s] + b.segmentFreq[s];
    const double joinedBits = blockBits(joined.data());
    if (joinedBits > b.bits + segmentBits || b.count + kSegmentTokens > kBlockTokens) {
      // The block ends before the segment, which starts the next one.
      const int from = b.segmentStart, segmentTokens = b.count - from;
      b.count = from;
      flushBlock(false);
      std::copy(b.tokens.begin() + from, b.tokens.begin() + from + segmentTokens, b.tokens.begin());
      b.count = segmentTokens;
      b.bits = segmentBits;
    } else {
      b.bits = joinedBits;
    }
  }
  for (int s = 0; s < kLiteralLengthSymbols; ++s) b.freq[s] += b.segmentFreq[s];
  b.freq[kEndOfBlock] = 1;
  b.segmentFreq.fill(0);
  b.segmentStart = b.count;
}

void RunDeflater::flushBlock(bool final) {
  Block& b = *block_;
  b.freq[kEndOfBlock] = 1;
  BlockCode code(b.freq.data());
  const auto& litLengths = code.litLengths;
  const auto& litCodes = code.litCodes;

  // Header and tables: at most a few hundred bytes; every token at most 21 bits; the token
  // loop stores eight bytes where fewer may be kept.
  reserveOutput(1024 + static_cast<std::size_t>(b.count) * 3);
  putBits(final ? 1 : 0, 1);
  putBits(2, 2);  // dynamic Huffman codes
  putBits(static_cast<std::uint64_t>(code.literalCodes - 257), 5);
  putBits(BlockCode::kDistanceCodes - 1, 5);
  putBits(static_cast<std::uint64_t>(code.orderCount - 4), 4);
  for (int i = 0; i < code.orderCount; ++i) putBits(code.lengthLengths[BlockCode::kOrder[i]], 3);
  for (const BlockCode::LengthItem& item : code.items) {
    putBits(code.lengthCodes[item.symbol], code.lengthLengths[item.symbol]);
    if (item.extraBits != 0) putBits(item.extra, item.extraBits);
  }

  // Every token's bits in one table: a literal is its code; a run is its length code, the
  // length's extra bits and the one-bit distance code 0.
  const auto& lengths = lengthCodes();
  std::array<std::uint32_t, 256 + kMaxRun + 1> tokenBits{};
  std::array<std::uint8_t, 256 + kMaxRun + 1> tokenBitCount{};
  for (int t = 0; t < 256; ++t) {
    tokenBits[t] = litCodes[t];
    tokenBitCount[t] = litLengths[t];
  }
  for (int len = kMinRun; len <= kMaxRun; ++len) {
    const LengthCode& lc = lengths[len];
    const int codeLength = litLengths[lc.symbol];
    if (codeLength == 0) continue;
    tokenBits[256 + len] = litCodes[lc.symbol] | (static_cast<std::uint32_t>(lc.extra) << codeLength);
    tokenBitCount[256 + len] = static_cast<std::uint8_t>(codeLength + lc.extraBits + 1);
  }
  // The bit buffer is kept in locals here: the output bytes could alias the members.
  std::uint64_t buffer = bitBuffer_;
  int filled = bitCount_;
  std::uint8_t* out = out_;
  // Every whole byte goes out at once: eight bytes are stored and as many kept as are full,
  // so the loop has no branch on the bit count. With at most 7 bits left at hand, two tokens
  // (at most 42 bits) fit before the next store.
  const auto take = [&](std::uint16_t t) {
    buffer |= static_cast<std::uint64_t>(tokenBits[t]) << filled;
    filled += tokenBitCount[t];
  };
  const auto emitWholeBytes = [&] {
    for (int k = 0; k < 8; ++k) out[k] = static_cast<std::uint8_t>(buffer >> (8 * k));  // one store
    out += filled >> 3;
    buffer >>= filled & ~7;
    filled &= 7;
  };
  emitWholeBytes();
  int i = 0;
  for (; i + 1 < b.count; i += 2) {
    take(b.tokens[i]);
    take(b.tokens[i + 1]);
    emitWholeBytes();
  }
  if (i < b.count) {
    take(b.tokens[i]);
    emitWholeBytes();
  }
  bitBuffer_ = buffer;
  bitCount_ = filled;
  out_ = out;
  putBits(litCodes[kEndOfBlock], litLengths[kEndOfBlock]);
  b.count = 0;
  b.segmentStart = 0;
  b.freq.fill(0);
}

void RunDeflater::putBits(std::uint64_t bits, int count) {
  bitBuffer_ |= bits << bitCount_;
  bitCount_ += count;
  emitFullWord(bitBuffer_, bitCount_, out_);
}

void RunDeflater::alignToByte() {
  const int pad = (8 - bitCount_ % 8) % 8;
  bitCount_ += pad;
  while (bitCount_ > 0) {
    *out_++ = static_cast<std::uint8_t>(bitBuffer_);
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
  }
  bitBuffer_ = 0;
  bitCount_ = 0;
}

void RunDeflater::reserveOutput(std::size_t bytes) {
  if (out_ != nullptr && static_cast<std::size_t>(outEnd_ - out_) >= bytes) return;
  if (!pieces_.empty()) pieces_.back().size = static_cast<std::size_t>(out_ - pieces_.back().bytes.get());
  // Bytes still in the bit buffer are written to the new piece: the stream just goes on there.
  const std::size_t size = std::max(kPieceBytes, bytes);
  Piece piece;
  // Pieces are megabytes written once: in large pages they take a fault per 2 MB instead of
  // one per 4 kB, which costs more than the deflating on some virtual machines.
  piece.bytes.reset(static_cast<std::uint8_t*>(allocatePresentRasterMemory(size)));
  out_ = piece.bytes.get();
  outEnd_ = out_ + size;
  pieces_.push_back(std::move(piece));
}

}  // namespace rw
