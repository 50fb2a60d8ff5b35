#include "engines/color_map.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/parallel.h"

namespace rw {

namespace {
// Below this many pixels read and made, the whole map takes about as long as starting a
// thread (a few tenths of a millisecond).
constexpr std::size_t kAheadFromPixels = std::size_t{1} << 17;
}  // namespace

// Makes rows for the reader, and ahead of it on a thread of its own. Each maker keeps its
// own resampler, whose ring holds the source rows it last resampled. The planned rows are
// taken in chunks, in order, by whichever maker comes first: the thread ahead, or the reader
// when it would otherwise wait. A made row is published once, by the pointer to it.
struct ColorMap::Maker {
  // Planned rows taken at a time: few enough that the reader's share stays short, enough
  // that the source rows a chunk's first rows need again (the ring starts empty) stay few.
  static constexpr std::size_t kChunkRows = 24;

  Maker(const Bitmap32& picture, int width, int height, PixelCorrection correct)
      : width(width),
        work(picture.pixelCount() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
        readerRows(picture, width, height), correct(std::move(correct)),
        slabRow(static_cast<std::size_t>(height), -1), made(static_cast<std::size_t>(height)) {}

  ~Maker() {
    stop.store(true);
    try {
      ahead.wait();
    } catch (const std::exception&) {
      // the rows it failed to make are not needed any more
    }
  }

  // Makes row y with `rows` into its place. Planned rows go to their place in the slab; any
  // other row only the reader makes.
  const Color32* make(LanczosRows& rows, int y, std::atomic<const Color32*>& slot) {
    Color32* out = nullptr;
    if (const int at = slabRow[static_cast<std::size_t>(y)]; at >= 0) {
      out = slab.get() + static_cast<std::size_t>(at) * static_cast<std::size_t>(width);
    } else {
      auto row = std::make_unique_for_overwrite<Color32[]>(static_cast<std::size_t>(width));
      out = row.get();
      made[static_cast<std::size_t>(y)] = std::move(row);
    }
    rows.makeRow(y, out);
    if (correct) correct(out, static_cast<std::size_t>(width));
    slot.store(out, std::memory_order_release);
    return out;
  }

  // The planned rows share one block, in large pages where it is large: thousands of rows
  // of their own would each take fresh small pages, which cost more than making them.
  void plan(std::vector<int> rows) {
    try {
      slab.reset(static_cast<Color32*>(
          allocatePresentRasterMemory(rows.size() * static_cast<std::size_t>(width) * sizeof(Color32))));
    } catch (const std::bad_alloc&) {
      return;  // the reader makes every row itself
    }
    for (std::size_t i = 0; i < rows.size(); ++i) slabRow[static_cast<std::size_t>(rows[i])] = static_cast<int>(i);
    planRows = std::move(rows);
  }

  // Takes the next chunk of the plan and makes it with `rows`; false when none is left.
  bool makeNextChunk(LanczosRows& rows, std::atomic<const Color32*>* slots) {
    const std::size_t first = nextChunk.fetch_add(1, std::memory_order_relaxed) * kChunkRows;
    if (first >= planRows.size()) return false;
    const std::size_t end = std::min(planRows.size(), first + kChunkRows);
    for (std::size_t i = first; i < end && !stop.load(std::memory_order_relaxed); ++i) {
      const int y = planRows[i];
      make(rows, y, slots[y]);
      if (aheadStarted) {
        { std::lock_guard lock(mutex); }
        madeOne.notify_all();
      }
    }
    return true;
  }

  void makeAhead(std::atomic<const Color32*>* slots) {
    try {
      LanczosRows rows(readerRows);
      while (!stop.load(std::memory_order_relaxed) && makeNextChunk(rows, slots)) {
      }
    } catch (const std::bad_alloc&) {
      // The reader makes what is left itself, and meets the shortage there.
    }
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    madeOne.notify_all();
  }

  // Waits until `slot` holds its row or the thread ahead has stopped.
  void waitFor(const std::atomic<const Color32*>& slot) {
    std::unique_lock lock(mutex);
    madeOne.wait(lock, [&] { return finished || slot.load(std::memory_order_acquire) != nullptr; });
  }

  int width;
  std::size_t work;  // pixels read and made, about
  LanczosRows readerRows;
  PixelCorrection correct;
  std::unique_ptr<Color32, RasterMemoryFree> slab;
  // Each planned row's place in the slab, -1 for rows made on their own; fixed before the
  // thread ahead starts.
  std::vector<int> slabRow;
  std::vector<std::unique_ptr<Color32[]>> made;
  std::vector<int> planRows;  // ascending
  std::atomic<std::size_t> nextChunk{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable madeOne;  // a row was made, or the thread ahead stopped
  bool finished = false;            // under `mutex`
  bool aheadStarted = false;        // set before the thread ahead starts, and not changed after
  parallel::Beside ahead;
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
  if (!maker_ || maker_->aheadStarted || maker_->work < kAheadFromPixels || parallel::threads() < 2)
    return;
  std::erase_if(rows, [this](int y) { return y < 0 || y >= height_; });
  if (rows.empty()) return;
  maker_->plan(std::move(rows));
  if (maker_->planRows.empty()) return;
  maker_->aheadStarted = true;
  try {
    maker_->ahead = parallel::Beside([maker = maker_.get(), slots = rows_.get()] { maker->makeAhead(slots); });
  } catch (const std::system_error&) {
    // The reader makes the planned rows itself, chunk by chunk.
    maker_->aheadStarted = false;
  }
}

const Color32* ColorMap::rowNotYetMade(int y) const {
  std::atomic<const Color32*>& slot = rows_[static_cast<std::size_t>(y)];
  if (maker_->slabRow[static_cast<std::size_t>(y)] >= 0) {
    // Rather than wait for the thread ahead, make the next chunk of the plan here; wait
    // only when the row's chunk is the one being made.
    while (maker_->makeNextChunk(maker_->readerRows, rows_.get())) {
      if (const Color32* done = slot.load(std::memory_order_acquire)) return done;
    }
    if (const Color32* done = slot.load(std::memory_order_acquire)) return done;
    if (maker_->aheadStarted) {
      maker_->waitFor(slot);
      if (const Color32* done = slot.load(std::memory_order_acquire)) return done;
    }
  }
  return maker_->make(maker_->readerRows, y, slot);
}

}  // namespace rw
