// Paints glyph images onto one raster on a thread of its own, in the order they were given,
// while the thread that gives them goes on measuring and laying out the next ones.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/bitmap32.h"
#include "platform/glyph_image.h"
#include "platform/parallel.h"

namespace rw {

class BlitWorker {
 public:
  // Needs parallel::threads() of 2 or more, as its painter waits for work on a thread of its
  // own; throws std::system_error when no thread can be started. With `fillAhead`, the target's
  // pixels are not set yet: its rows are filled with that colour just before the first
  // image that reaches them is painted, while they are still in the cache, and finishing
  // fills the rest.
  BlitWorker(Bitmap32& target, std::optional<Color32> fillAhead);
  ~BlitWorker();  // paints everything given first, and fills the rest
  BlitWorker(const BlitWorker&) = delete;
  BlitWorker& operator=(const BlitWorker&) = delete;

  Bitmap32& target() const { return target_; }

  // paintCoverage(target, image, x0, y0, color), later. The image must stay unchanged until
  // it is painted.
  void paint(const GlyphImage& image, int x0, int y0, Color32 color) {
    pending_.push_back({&image, x0, y0, color});
    if (pending_.size() == kBatch) hand();
  }
  // Returns once everything given so far is on the raster and all of it is filled.
  void finish();

 private:
  struct Job {
    const GlyphImage* image;
    int x0, y0;
    Color32 color;
  };
  static constexpr std::size_t kBatch = 256;

  void hand();
  void run();
  void paintNow(const Job& job);
  // Fills the rows above `end` that are not filled yet.
  void fillRowsTo(int end);

  Bitmap32& target_;
  std::optional<Color32> fill_;
  int filledRows_ = 0;  // rows [0, filledRows_) are filled; taken by whichever thread paints
  std::vector<Job> pending_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::vector<Job>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  parallel::Beside thread_;
};

}  // namespace rw
