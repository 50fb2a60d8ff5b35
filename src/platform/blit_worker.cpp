/*
 * The giving thread gathers jobs in pending_ without locking, and hand() moves them in batches to
 * queue_ under the mutex. The painter thread in run() takes the batches in order and paints them
 * unlocked. finish() waits for it to go idle; the destructor stops it once the queue is empty.
 */
#include "platform/blit_worker.h"

#include <algorithm>
#include <new>
#include <utility>

namespace rw {

BlitWorker::BlitWorker(Bitmap32& target, std::optional<Color32> fillAhead)
    : target_(target), fill_(fillAhead) {
  pending_.reserve(kBatch);
  thread_ = parallel::Beside([this] { run(); });
}

BlitWorker::~BlitWorker() {
  try {
    hand();
  } catch (const std::bad_alloc&) {
    // What could not be handed over is painted here, after the rest.
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.wait();
  for (const Job& job : pending_) paintNow(job);
  fillRowsTo(target_.height());
}

void BlitWorker::paintNow(const Job& job) {
  // An image of height 12 at y0 = 10 needs rows 0 to 21 filled first. Since filledRows_ only
  // grows, a later fill never covers painted rows.
  fillRowsTo(std::min(target_.height(), job.y0 + job.image->height));
  paintCoverage(target_, *job.image, job.x0, job.y0, job.color);
}

void BlitWorker::fillRowsTo(int end) {
  if (!fill_ || end <= filledRows_) return;
  std::fill(target_.row(filledRows_), target_.row(end - 1) + target_.width(), *fill_);
  filledRows_ = end;
}

void BlitWorker::hand() {
  if (pending_.empty()) return;
  std::vector<Job> batch;
  batch.reserve(kBatch);
  batch.swap(pending_);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(batch));
  }
  wake_.notify_one();
}

void BlitWorker::finish() {
  hand();
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  fillRowsTo(target_.height());  // the painter waits for work meanwhile
}

void BlitWorker::run() {
  for (;;) {
    std::vector<Job> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, with nothing left
      batch = std::move(queue_.front());
      queue_.pop_front();
      // Set under the same lock as the pop, so finish() cannot see an empty queue while this batch
      // is still unpainted.
      busy_ = true;
    }
    for (const Job& job : batch) paintNow(job);
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace rw
