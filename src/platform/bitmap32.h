// Bitmap32: the 32-bit raster every engine draws on. Pixels are 0xAARRGGBB, not
// premultiplied; alpha 255 is opaque. Aliased text drawing marks its pixels with
// alpha 0, which the blend pass reads back, so the raster keeps alpha exactly as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>


namespace rw {

using Color32 = std::uint32_t;   // 0xAARRGGBB
using WinColor = std::uint32_t;  // 0x00BBGGRR, red in the lowest byte

constexpr std::uint8_t alphaOf(Color32 c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t redOf(Color32 c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t greenOf(Color32 c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blueOf(Color32 c) { return static_cast<std::uint8_t>(c); }
constexpr Color32 argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (Color32(a & 255) << 24) | (Color32(r & 255) << 16) | (Color32(g & 255) << 8) |
         Color32(b & 255);
}

// Large rasters are allocated on huge-page boundaries and advised as such: the engines walk
// glyph-sized windows across many rows, and 4 KB pages make that a string of TLB misses.
template <typename T>
struct RasterAllocator {
  using value_type = T;
  // Every one frees alike, so a container may keep its memory whatever allocator it is given.
  using is_always_equal = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  RasterAllocator() = default;
  template <typename U>
  RasterAllocator(const RasterAllocator<U>&) {}  // NOLINT: rebinding
  RasterAllocator select_on_container_copy_construction() const { return {}; }
  T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t n);
  template <typename U>
  bool operator==(const RasterAllocator<U>&) const { return true; }
  // A value-less construction leaves a pixel unset, so a decoder that writes every pixel
  // does not pay for a fill first; setSize fills explicitly.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Memory whose pages come on first touch, for stores of which only a part may be written.
void* allocateRasterMemory(std::size_t bytes);
// Memory about to be written whole, its pages made present at once where the system can: one
// call instead of a page fault per page (bench/sources_bench's RasterMemory measures both).
void* allocatePresentRasterMemory(std::size_t bytes);
void freeRasterMemory(void* p, std::size_t bytes);
// For a unique_ptr that owns memory from allocateRasterMemory.
struct RasterMemoryFree {
  void operator()(void* p) const { freeRasterMemory(p, 0); }
};

template <typename T>
T* RasterAllocator<T>::allocate(std::size_t n) {
  return static_cast<T*>(allocatePresentRasterMemory(n * sizeof(T)));
}
template <typename T>
void RasterAllocator<T>::deallocate(T* p, std::size_t n) {
  freeRasterMemory(p, n * sizeof(T));
}

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height, Color32 fill = 0);

  // Resizes and fills every pixel with `fill`; a negative size counts as 0.
  void setSize(int width, int height, Color32 fill = 0);
  // Resizes and leaves the pixels unset, for writers that set every one of them.
  void setSizeUnfilled(int width, int height);
  // setSize with `meanwhile` run on the calling thread during it: sizing and filling a large
  // fresh raster is mostly the system handing out pages, and other setup can go on beside.
  // `meanwhile` must not use this raster. Without a fill, the pixels are left unset.
  void setSizeWhile(int width, int height, std::optional<Color32> fill,
                    const std::function<void()>& meanwhile);
  void clear(Color32 fill);
  // Frees the pixel memory as well as forgetting the size.
  void release();

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  bool contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }

  // Unchecked access for hot loops; callers test bounds first.
  Color32 pixel(int x, int y) const { return pixels_[index(x, y)]; }
  void setPixel(int x, int y, Color32 c) { pixels_[index(x, y)] = c; }
  Color32* row(int y) { return pixels_.data() + index(0, y); }
  const Color32* row(int y) const { return pixels_.data() + index(0, y); }
  Color32* data() { return pixels_.data(); }
  const Color32* data() const { return pixels_.data(); }
  std::size_t pixelCount() const { return pixels_.size(); }

  // Checked access: reads outside give `outside`, writes outside are skipped.
  Color32 pixelOr(int x, int y, Color32 outside) const {
    return contains(x, y) ? pixel(x, y) : outside;
  }
  void setPixelChecked(int x, int y, Color32 c) {
    if (contains(x, y)) setPixel(x, y, c);
  }

  bool operator==(const Bitmap32&) const = default;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Color32, RasterAllocator<Color32>> pixels_;
};

}  // namespace rw
