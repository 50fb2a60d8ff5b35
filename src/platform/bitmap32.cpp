#include "platform/bitmap32.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/helper_thread.h"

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

// Makes the pages of memory from allocateRasterMemory present while another thread may be
// writing it from the top: from the end, without writing, and giving way between pieces.
void makePagesPresentBeside(void* p, std::size_t bytes) {
  const auto [begin, end] = wholePages(p, bytes);
  if (end <= begin || end - begin < kWorthAPopulateCall) return;
  for (std::uintptr_t at = end; at > begin;) {
    const std::uintptr_t from = at - std::min<std::uintptr_t>(kHugePage, at - begin);
    madvise(reinterpret_cast<void*>(from), at - from, MADV_POPULATE_WRITE);
    at = from;
    // Each call holds the memory map, and a thread waiting to change it would otherwise wait
    // until the last piece: a moment's pause lets it in.
    std::this_thread::sleep_for(std::chrono::microseconds(1));
  }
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
  if (bytes >= kHugeThreshold) {
    // A write to each large page brings it in by a page fault, which holds only that part of
    // the memory map; the call below holds all of it, and every other thread's request for
    // memory waits meanwhile. Where large pages were had, it then finds little left to do.
    auto* bytesAt = static_cast<volatile std::uint8_t*>(p);
    for (std::size_t at = 0; at < bytes; at += kHugePage) bytesAt[at] = 0;
  }
  const auto [begin, end] = wholePages(p, bytes);
  // Without MADV_POPULATE_WRITE (Linux before 5.14) the pages come on first touch as before.
  if (end > begin && end - begin >= kWorthAPopulateCall)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  return p;
}

void freeRasterMemory(void* p, std::size_t) { std::free(p); }

Bitmap32::Bitmap32(int width, int height, Color32 fill) { setSize(width, height, fill); }

void Bitmap32::setSize(int width, int height, Color32 fill) {
  setSizeUnfilled(width, height);
  clear(fill);
}

void Bitmap32::setSizeUnfilled(int width, int height) {
  resizeUnfilled(width, height, RasterPages::Present);
}

void Bitmap32::resizeUnfilled(int width, int height, RasterPages pages) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  if (pixels_.get_allocator().pages != pages) {
    pixels_ = decltype(pixels_)(RasterAllocator<Color32>(pages));
  } else {
    pixels_.clear();
  }
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  if (pixels_.capacity() > pixels_.size() * 2 + 1024) pixels_.shrink_to_fit();
}

PagesInBackground Bitmap32::setSizePagesLater(int width, int height) {
  resizeUnfilled(width, height, RasterPages::Later);
  try {
    return PagesInBackground(HelperThread([p = pixels_.data(), bytes = pixels_.size() * sizeof(Color32)] {
      makePagesPresentBeside(p, bytes);
    }));
  } catch (const std::system_error&) {
    return {};  // no helper: the pages come as the raster is written
  }
}

void Bitmap32::setSizeWhile(int width, int height, std::optional<Color32> fill,
                            const std::function<void()>& meanwhile) {
  const auto size = [this, width, height, fill] {
    setSizeUnfilled(width, height);
    if (fill) clear(*fill);
  };
  std::exception_ptr failed;
  HelperThread sizing;
  try {
    // Making the pages present is most of the work: it goes to the helper as well.
    sizing = HelperThread([&size, &failed] {
      try {
        size();
      } catch (...) {
        failed = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    size();
  }
  meanwhile();
  sizing.join();
  if (failed) std::rethrow_exception(failed);
}

void Bitmap32::clear(Color32 fill) {
  // The first write to fresh memory costs a page fault per page, which is most of a fill:
  // a large raster is filled in two halves at once, so the faults are taken on two cores.
  constexpr std::size_t kSplitPixels = std::size_t{4} << 20;
  Color32* begin = pixels_.data();
  Color32* end = begin + pixels_.size();
  if (pixels_.size() < kSplitPixels) {
    std::fill(begin, end, fill);
    return;
  }
  Color32* middle = begin + pixels_.size() / 2;
  HelperThread other;
  try {
    other = HelperThread([=] { std::fill(middle, end, fill); });
  } catch (const std::system_error&) {
    std::fill(middle, end, fill);
  }
  std::fill(begin, middle, fill);
}

void Bitmap32::release() {
  width_ = height_ = 0;
  decltype(pixels_)().swap(pixels_);
}

}  // namespace rw
