#include "platform/jpeg_entropy.h"

#include <jerror.h>
#include <jpegint.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "platform/helper_thread.h"

namespace rw {

namespace {

int scaledBlockSize(const jpeg_component_info& component) {
#if JPEG_LIB_VERSION >= 70
  return component.DCT_h_scaled_size;
#else
  return component.DCT_scaled_size;
#endif
}

std::uint64_t ceilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The AC coefficients libjpeg's inverse transform for a block of this output size reads: at
// 1 x 1 none, at 2 x 2 those in rows and columns 0, 1, 3, 5 and 7, otherwise all.
std::uint64_t acRead(const jpeg_component_info& component) {
  const int size = scaledBlockSize(component);
  if (size == 1) return 0;
  if (size > 2) return ~std::uint64_t{1};
  std::uint64_t mask = 0;
  for (int row : {0, 1, 3, 5, 7})
    for (int column : {0, 1, 3, 5, 7}) mask |= std::uint64_t{1} << (row * 8 + column);
  return mask & ~std::uint64_t{1};
}

// Counts the stuffed bytes before `end`; false when a marker comes first, so that the data
// ends there.
bool countStuffing(const std::uint8_t* data, std::size_t end, std::size_t& stuffed) {
  stuffed = 0;
  for (const std::uint8_t* p = data; (p = static_cast<const std::uint8_t*>(
                                          std::memchr(p, 0xFF, static_cast<std::size_t>(data + end - p)))) != nullptr;) {
    if (p[1] != 0) return false;  // `end` lies before the data's last byte, so p[1] exists
    ++stuffed;
    p += 2;
    if (p >= data + end) break;
  }
  return true;
}

// The first decoder meets the second within the second's first MCUs or not at all: a
// decoder started on the wrong bit falls into step within a few codes.
constexpr std::size_t kStepWindow = 4096;

// The second decoder: from a byte part-way, as if an MCU started there, to the end of the
// data. Its starting bit and its first MCU starts are published as it goes, for the first
// decoder to meet.
struct SecondRun {
  std::atomic<std::uint64_t> startBit{0};  // 0 until known
  std::atomic<std::uint64_t> published{0};
  std::atomic<bool> done{false};
  std::uint64_t complete = 0;  // MCUs decoded whole, within the data
  std::int64_t lastBad = -1;   // the last MCU with data no encoder writes
  // Where the first decoder has got to in the data, so that a second decoder that starts
  // late still takes half of what is left.
  alignas(64) std::atomic<std::size_t> firstProgress{0};
};

// Where the second decoder starts, and the number of its first bit: on a byte that is not
// the stuffed zero after an 0xFF. Zero when the data ends before.
std::uint64_t secondStartBit(const std::uint8_t* data, std::size_t size, std::size_t& start) {
  start = std::clamp<std::size_t>(start, 1, size - 1);
  while (start < size - 1 && data[start - 1] == 0xFF) ++start;
  std::size_t stuffed = 0;
  if (!countStuffing(data, start, stuffed)) return 0;
  return (start - stuffed) * std::uint64_t{8};
}

// Tells the coefficient words of one MCU apart block by block, for comparing two decoders'.
const std::uint32_t* skipBlock(const std::uint32_t* p, std::uint64_t keptAc) {
  ++p;
  if (keptAc != 0)
    while (*p++ != 0) {
    }
  return p;
}

boolean feedMcu(j_decompress_ptr cinfo, JBLOCKROW* blocks) {
  auto& feed = *static_cast<JpegCoefficientFeed*>(cinfo->client_data);
  if (cinfo->input_iMCU_row != feed.row) {
    feed.row = cinfo->input_iMCU_row;
    feed.column = 0;
  }
  if (feed.column >= cinfo->MCUs_per_row) ERREXIT(cinfo, JERR_BAD_MCU_SIZE);
  const std::uint64_t index = feed.row * feed.coefficients->mcusPerRow() + feed.column++;
  if (blocks != nullptr) feed.coefficients->fill(index, blocks);
  return TRUE;
}

// libjpeg reads no more of the scan's data; at the end of the scan it reads on to the next
// marker, which is made the end of the file.
const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

}  // namespace

bool JpegCoefficients::suits(const jpeg_decompress_struct& cinfo) {
  if (cinfo.progressive_mode || cinfo.arith_code || cinfo.buffered_image || cinfo.data_precision != 8 ||
      cinfo.restart_interval != 0 || cinfo.comps_in_scan != cinfo.num_components ||
      cinfo.comps_in_scan < 1 || cinfo.comps_in_scan > 4 || cinfo.Ss != 0 || cinfo.Se != 63 ||
      cinfo.Ah != 0 || cinfo.Al != 0)
    return false;
  int blocks = 0;
  for (int i = 0; i < cinfo.comps_in_scan; ++i) {
    const jpeg_component_info* c = cinfo.cur_comp_info[i];
    if (c == nullptr || c->dc_tbl_no < 0 || c->dc_tbl_no > 3 || c->ac_tbl_no < 0 || c->ac_tbl_no > 3 ||
        cinfo.dc_huff_tbl_ptrs[c->dc_tbl_no] == nullptr || cinfo.ac_huff_tbl_ptrs[c->ac_tbl_no] == nullptr)
      return false;
    blocks += c->h_samp_factor * c->v_samp_factor;
  }
  // A lone component is coded block by block whatever its sampling; only 1 x 1 is taken.
  if (cinfo.comps_in_scan == 1)
    return cinfo.cur_comp_info[0]->h_samp_factor == 1 && cinfo.cur_comp_info[0]->v_samp_factor == 1;
  return blocks <= JpegMcuLayout::kMaxBlocks;
}

bool JpegCoefficients::makeLayout(const jpeg_decompress_struct& cinfo) {
  int maxH = 1, maxV = 1;
  for (int i = 0; i < cinfo.comps_in_scan; ++i) {
    const jpeg_component_info& c = *cinfo.cur_comp_info[i];
    if (!dcTables_[static_cast<std::size_t>(c.dc_tbl_no)].build(
            cinfo.dc_huff_tbl_ptrs[c.dc_tbl_no]->bits, cinfo.dc_huff_tbl_ptrs[c.dc_tbl_no]->huffval, true) ||
        !acTables_[static_cast<std::size_t>(c.ac_tbl_no)].build(
            cinfo.ac_huff_tbl_ptrs[c.ac_tbl_no]->bits, cinfo.ac_huff_tbl_ptrs[c.ac_tbl_no]->huffval, false))
      return false;
    maxH = std::max(maxH, c.h_samp_factor);
    maxV = std::max(maxV, c.v_samp_factor);
    for (int n = 0; n < c.h_samp_factor * c.v_samp_factor; ++n) {
      const auto b = static_cast<std::size_t>(layout_.blocks++);
      layout_.component[b] = static_cast<std::uint8_t>(i);
      layout_.dc[b] = &dcTables_[static_cast<std::size_t>(c.dc_tbl_no)];
      layout_.ac[b] = &acTables_[static_cast<std::size_t>(c.ac_tbl_no)];
      layout_.keptAc[b] = acRead(c);
    }
  }
  mcusPerRow_ = ceilDiv(cinfo.image_width, 8u * static_cast<unsigned>(maxH));
  mcus_ = mcusPerRow_ * ceilDiv(cinfo.image_height, 8u * static_cast<unsigned>(maxV));
  return mcus_ > 0;
}

// Every coefficient word costs at least one bit of data (a DC code, an EOB code, or an AC
// code with its value bits for the word and a terminator), so the words of a decoder fit in
// its bits, plus one MCU decoded from the zeros past the end, plus the three words past a
// block's last that writeQuarter reads with it. Only the pages written are ever touched:
// the small arrays share the first decoder's first pages, and the second decoder's words
// start on a page of their own.
bool JpegCoefficients::allocate(std::size_t dataBits) {
  constexpr std::size_t kPage = 2u << 20;
  wordCapacity_ = dataBits + 65u * JpegMcuLayout::kMaxBlocks + 3;
  if (wordCapacity_ > 0xffffffffu) return false;
  const std::size_t starts = static_cast<std::size_t>(mcus_) + 1;
  const std::size_t firstBytes = kStepWindow * 8 + 2 * starts * 4 + wordCapacity_ * 4;
  const std::size_t secondOffset = (firstBytes + kPage - 1) / kPage * kPage;
  try {
    slab_.reset(static_cast<std::uint8_t*>(allocateRasterMemory(secondOffset + wordCapacity_ * 4)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  secondPositions_ = reinterpret_cast<std::uint64_t*>(slab_.get());
  firstStarts_ = reinterpret_cast<std::uint32_t*>(secondPositions_ + kStepWindow);
  secondStarts_ = firstStarts_ + starts;
  firstWords_ = secondStarts_ + starts;
  secondWords_ = reinterpret_cast<std::uint32_t*>(slab_.get() + secondOffset);
  return true;
}

std::unique_ptr<JpegCoefficients> JpegCoefficients::decode(const jpeg_decompress_struct& cinfo,
                                                           const std::uint8_t* data, std::size_t size,
                                                           std::size_t secondStart, bool* inStep) {
  if (inStep != nullptr) *inStep = false;
  if (!suits(cinfo) || size < 2) return nullptr;
  std::unique_ptr<JpegCoefficients> made(new (std::nothrow) JpegCoefficients);
  if (!made || !made->makeLayout(cinfo) || !made->allocate(size * 8)) return nullptr;
  JpegCoefficients& k = *made;
  SecondRun second;
  auto runSecond = [&] {
    std::size_t start = secondStart;
    if (start == 0) {
      const std::size_t first = second.firstProgress.load(std::memory_order_relaxed);
      start = first + (size - std::min(first, size)) / 2;
    }
    const std::uint64_t startBit = secondStartBit(data, size, start);
    if (startBit == 0) {
      second.done.store(true, std::memory_order_release);
      return;
    }
    second.startBit.store(startBit, std::memory_order_release);
    JpegHuffmanDecoder decoder(data + start, data + size, startBit, k.layout_);
    std::uint32_t* out = k.secondWords_;
    std::uint64_t j = 0;
    for (; j <= k.mcus_; ++j) {
      if (j < kStepWindow) {
        k.secondPositions_[j] = decoder.position();
        second.published.store(j + 1, std::memory_order_release);
      }
      k.secondStarts_[j] = static_cast<std::uint32_t>(out - k.secondWords_);
      const bool ok = decoder.decodeMcu(out);
      if (decoder.overran()) break;
      if (!ok) second.lastBad = static_cast<std::int64_t>(j);
    }
    second.complete = j;
    second.done.store(true, std::memory_order_release);
  };
  HelperThread other;
  try {
    other = HelperThread(runSecond);
  } catch (const std::system_error&) {
    return nullptr;
  }
  // A start given by the caller is met for sure: the first decoder lets the second get past
  // its window of MCU starts before it begins.
  if (secondStart != 0) {
    while (second.published.load(std::memory_order_acquire) < kStepWindow &&
           !second.done.load(std::memory_order_acquire))
      std::this_thread::yield();
  }

  JpegHuffmanDecoder decoder(data, data + size, 0, k.layout_);
  std::uint32_t* out = k.firstWords_;
  std::uint64_t cursor = 0, startBit = 0;
  bool failed = false, met = false;
  std::uint64_t m = 0;
  for (; m < k.mcus_; ++m) {
    second.firstProgress.store(static_cast<std::size_t>(decoder.nextByte() - data), std::memory_order_relaxed);
    const std::uint64_t position = decoder.position();
    k.firstStarts_[m] = static_cast<std::uint32_t>(out - k.firstWords_);
    if (startBit == 0) startBit = second.startBit.load(std::memory_order_acquire);
    if (startBit != 0 && position >= startBit && cursor < kStepWindow) {
      const std::uint64_t published = second.published.load(std::memory_order_acquire);
      while (cursor < published && k.secondPositions_[cursor] < position) ++cursor;
      met = cursor < published && k.secondPositions_[cursor] == position;
    }
    const bool ok = decoder.decodeMcu(out);
    if (!ok || decoder.overran()) {
      failed = true;
      break;
    }
    if (met) break;  // this MCU, decoded by both, gives the second decoder's DC offsets
  }
  other.join();
  if (failed) return nullptr;
  if (!met) {
    k.fromFirst_ = k.mcus_;
    return made;
  }
  k.fromFirst_ = m;
  k.secondFirst_ = cursor;
  if (second.lastBad >= static_cast<std::int64_t>(cursor) || second.complete < cursor + (k.mcus_ - m))
    return nullptr;
  // Both decoded MCU m from the same bit on: the words agree but for DC offsets.
  const std::uint32_t* a = k.firstWords_ + k.firstStarts_[m];
  const std::uint32_t* b = k.secondWords_ + k.secondStarts_[cursor];
  std::array<bool, 4> seen{};
  for (int n = 0; n < k.layout_.blocks; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const std::size_t c = k.layout_.component[i];
    if (!seen[c]) k.dcShift_[c] = *a - *b;
    seen[c] = true;
    const std::uint32_t* aEnd = skipBlock(a, k.layout_.keptAc[i]);
    if (*a != *b + k.dcShift_[c] || !std::equal(a + 1, aEnd, b + 1)) return nullptr;
    a = aEnd;
    b = skipBlock(b, k.layout_.keptAc[i]);
  }
  if (inStep != nullptr) *inStep = true;
  return made;
}

const std::uint32_t* JpegCoefficients::mcuWords(std::uint64_t index, std::array<std::uint32_t, 4>& dcShift) const {
  if (index < fromFirst_) {
    dcShift = {};
    return firstWords_ + firstStarts_[index];
  }
  dcShift = dcShift_;
  return secondWords_ + secondStarts_[secondFirst_ + index - fromFirst_];
}

void JpegCoefficients::fill(std::uint64_t index, JBLOCKROW* blocks) const {
  std::array<std::uint32_t, 4> shift;
  const std::uint32_t* p = mcuWords(index, shift);
  for (int n = 0; n < layout_.blocks; ++n) {
    const auto i = static_cast<std::size_t>(n);
    JCOEF* block = *blocks[n];
    block[0] = static_cast<JCOEF>(*p++ + shift[layout_.component[i]]);
    if (layout_.keptAc[i] == 0) continue;
    for (std::uint32_t w; (w = *p++) != 0;) block[w >> 16] = static_cast<JCOEF>(w & 0xffff);
  }
}

bool JpegCoefficients::writesQuarter(const jpeg_decompress_struct& cinfo) {
  if (!canWriteQuarter() || cinfo.num_components != 3 || cinfo.comps_in_scan != 3 || cinfo.jpeg_color_space != JCS_YCbCr ||
      cinfo.out_color_space != JCS_EXT_BGRA || cinfo.dct_method != JDCT_ISLOW || cinfo.quantize_colors ||
      cinfo.raw_data_out)
    return false;
  for (int i = 0; i < 3; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    if (cinfo.cur_comp_info[i] != &cinfo.comp_info[i] || c.h_samp_factor != 1 || c.v_samp_factor != 1 ||
        scaledBlockSize(c) != 2 || c.quant_tbl_no < 0 || c.quant_tbl_no >= NUM_QUANT_TBLS ||
        cinfo.quant_tbl_ptrs[c.quant_tbl_no] == nullptr)
      return false;
  }
  return true;
}

bool JpegCoefficients::feed(j_decompress_ptr cinfo, JpegCoefficientFeed& feed) const {
  if (cinfo->MCUs_per_row != mcusPerRow_ || cinfo->blocks_in_MCU != layout_.blocks ||
      static_cast<std::uint64_t>(cinfo->total_iMCU_rows) * mcusPerRow_ != mcus_ || cinfo->entropy == nullptr)
    return false;
  for (int n = 0; n < layout_.blocks; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const jpeg_component_info* c = cinfo->cur_comp_info[cinfo->MCU_membership[n]];
    if (cinfo->MCU_membership[n] != layout_.component[i] || acRead(*c) != layout_.keptAc[i])
      return false;
  }
  feed = JpegCoefficientFeed{};
  feed.coefficients = this;
  cinfo->client_data = &feed;
  cinfo->entropy->decode_mcu = feedMcu;
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
  return true;
}

}  // namespace rw
