#include "engines/color_map.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/helper_thread.h"

namespace rw {

namespace {
// Below this many pixels read and made, the whole map takes about as long as starting a
// thread (a few tenths of a millisecond).
constexpr std::size_t kAheadFromPixels = std::size_t{1} << 17;
}  // namespace

// Makes rows: for the reader, or ahead of it on a thread of its own. The resampler keeps
// state between rows, so it is used under the lock; a made row is published once, by the
// pointer to it.
struct ColorMap::Maker {
  Maker(const Bitmap32& picture, int width, int height, PixelCorrection correct)
      : width(width),
        work(picture.pixelCount() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
        resampled(picture, width, height), correct(std::move(correct)),
        slabRow(static_cast<std::size_t>(height), -1), made(static_cast<std::size_t>(height)),
        planned(static_cast<std::size_t>(height), false) {}

  ~Maker() {
    stop.store(true);
    if (ahead.joinable()) ahead.join();
  }

  const Color32* make(int y, std::atomic<const Color32*>& slot) {
    std::lock_guard lock(mutex);
    if (const Color32* done = slot.load(std::memory_order_acquire)) return done;
    Color32* out = nullptr;
    if (const int at = slabRow[static_cast<std::size_t>(y)]; at >= 0) {
      out = slab.get() + static_cast<std::size_t>(at) * static_cast<std::size_t>(width);
    } else {
      auto row = std::make_unique_for_overwrite<Color32[]>(static_cast<std::size_t>(width));
      out = row.get();
      made[static_cast<std::size_t>(y)] = std::move(row);
    }
    resampled.makeRow(y, out);
    if (correct) correct(out, static_cast<std::size_t>(width));
    slot.store(out, std::memory_order_release);
    return out;
  }

  // The planned rows share one block, in large pages where it is large: thousands of rows
  // of their own would each take fresh small pages, which cost more than making them.
  void plan(const std::vector<int>& rows) {
    try {
      slab.reset(static_cast<Color32*>(
          allocatePresentRasterMemory(rows.size() * static_cast<std::size_t>(width) * sizeof(Color32))));
    } catch (const std::bad_alloc&) {
      return;  // each row is then taken on its own
    }
    for (std::size_t i = 0; i < rows.size(); ++i) slabRow[static_cast<std::size_t>(rows[i])] = static_cast<int>(i);
  }

  void makeAll(const std::vector<int>& rows, std::atomic<const Color32*>* slots) {
    try {
      for (const int y : rows) {
        if (stop.load(std::memory_order_relaxed)) break;
        make(y, slots[y]);
        progress.fetch_add(1, std::memory_order_release);
        progress.notify_all();
      }
    } catch (const std::bad_alloc&) {
      // The reader makes what is left itself, and meets the shortage there.
    }
    finished.store(true, std::memory_order_release);
    progress.fetch_add(1, std::memory_order_release);
    progress.notify_all();
  }

  int width;
  std::size_t work;  // pixels read and made, about
  LanczosRows resampled;
  PixelCorrection correct;
  std::unique_ptr<Color32, RasterMemoryFree> slab;
  std::vector<int> slabRow;  // each row's place in the slab, -1 for rows made on their own
  std::vector<std::unique_ptr<Color32[]>> made;
  std::vector<bool> planned;  // rows the thread ahead will make; fixed before it starts
  std::mutex mutex;
  HelperThread ahead;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::atomic<unsigned> progress{0};
};

ColorMap::ColorMap(const Bitmap32& picture)
    : width_(picture.width()), height_(picture.height()),
      rows_(std::make_unique<std::atomic<const Color32*>[]>(static_cast<std::size_t>(height_))) {
  for (int y = 0; y < height_; ++y) rows_[static_cast<std::size_t>(y)].store(picture.row(y));
}

ColorMap::ColorMap(const Bitmap32& picture, int width, int height, PixelCorrection correct)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      rows_(std::make_unique<std::atomic<const Color32*>[]>(static_cast<std::size_t>(height_))) {
  for (int y = 0; y < height_; ++y) rows_[static_cast<std::size_t>(y)].store(nullptr);
  if (!empty()) maker_ = std::make_unique<Maker>(picture, width_, height_, std::move(correct));
}

ColorMap::~ColorMap() = default;

void ColorMap::makeAhead(std::vector<int> rows) {
  if (!maker_ || maker_->ahead.joinable() || maker_->work < kAheadFromPixels) return;
  std::erase_if(rows, [this](int y) { return y < 0 || y >= height_; });
  if (rows.empty()) return;
  for (const int y : rows) maker_->planned[static_cast<std::size_t>(y)] = true;
  maker_->plan(rows);
  try {
    maker_->ahead = HelperThread([maker = maker_.get(), slots = rows_.get(), plan = std::move(rows)] {
      maker->makeAll(plan, slots);
    });
  } catch (const std::system_error&) {
    std::fill(maker_->planned.begin(), maker_->planned.end(), false);
  }
}

const Color32* ColorMap::rowNotYetMade(int y) const {
  std::atomic<const Color32*>& slot = rows_[static_cast<std::size_t>(y)];
  if (maker_->planned[static_cast<std::size_t>(y)]) {
    // Wait for the thread ahead rather than make the row twice.
    for (unsigned seen = maker_->progress.load(std::memory_order_acquire);;) {
      if (const Color32* done = slot.load(std::memory_order_acquire)) return done;
      if (maker_->finished.load(std::memory_order_acquire)) break;
      maker_->progress.wait(seen, std::memory_order_acquire);
      seen = maker_->progress.load(std::memory_order_acquire);
    }
  }
  return maker_->make(y, slot);
}

}  // namespace rw
