#include "platform/bitmap32.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include "platform/parallel.h"

namespace rw {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kHugeThreshold = 1u << 20;
constexpr std::size_t kWorthAPopulateCall = 4 * 4096;

// The whole pages inside a block: the rest of its first and last page may be in use.
std::pair<std::uintptr_t, std::uintptr_t> wholePages(void* p, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  return {(reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1),
          (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kPage - 1)};
}

}  // namespace

void* allocateRasterMemory(std::size_t bytes) {
  if (bytes < kHugeThreshold) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
  madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

void* allocatePresentRasterMemory(std::size_t bytes) {
  void* p = allocateRasterMemory(bytes);
  const auto [begin, end] = wholePages(p, bytes);
  // Without MADV_POPULATE_WRITE (Linux before 5.14) the pages come on first touch as before.
  // The system clears every page it hands out, most of the cost of a fresh raster: pieces
  // of it are made present on every core at once.
  if (end > begin && end - begin >= kWorthAPopulateCall) {
    parallel::forChunks(end - begin, kHugePage * 4, [begin](std::size_t from, std::size_t to) {
      madvise(reinterpret_cast<void*>(begin + from), to - from, MADV_POPULATE_WRITE);
    });
  }
  return p;
}

void freeRasterMemory(void* p, std::size_t) { std::free(p); }

Bitmap32::Bitmap32(int width, int height, Color32 fill) { setSize(width, height, fill); }

void Bitmap32::setSize(int width, int height, Color32 fill) {
  setSizeUnfilled(width, height);
  clear(fill);
}

void Bitmap32::setSizeUnfilled(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.clear();
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  if (pixels_.capacity() > pixels_.size() * 2 + 1024) pixels_.shrink_to_fit();
}

void Bitmap32::setSizeWhile(int width, int height, std::optional<Color32> fill,
                            const std::function<void()>& meanwhile) {
  // Making the pages present is most of the work: it goes beside the caller's.
  parallel::Beside sizing([this, width, height, fill] {
    setSizeUnfilled(width, height);
    if (fill) clear(*fill);
  });
  try {
    meanwhile();
  } catch (...) {
    sizing.wait();
    throw;
  }
  sizing.wait();
}

void Bitmap32::clear(Color32 fill) {
  // The first write to fresh memory costs a page fault per page, which is most of a fill:
  // a large raster is filled in pieces on every core, so the faults are taken on all of them.
  constexpr std::size_t kPiecePixels = std::size_t{2} << 20;
  Color32* begin = pixels_.data();
  parallel::forChunks(pixels_.size(), kPiecePixels, [begin, fill](std::size_t from, std::size_t to) {
    std::fill(begin + from, begin + to, fill);
  });
}
void Bitmap32::release() {
  width_ = height_ = 0;
  decltype(pixels_)().swap(pixels_);
}

}  // namespace rw
