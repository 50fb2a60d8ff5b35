/*
 * Runs the frame loop, inline for one renderer and as a pipeline of threads for several. In the
 * pipeline, decode numbers the frames into inbox_, the renderers move them to done_ in whatever
 * order they finish, and write takes them out again by that number. One mutex and one condition
 * variable serve all the stages, so each change of shared state is followed by notify_all. The
 * slow work (decoding, rendering, encoding) is done with the lock released.
 */
#include "movie/render_pipeline.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <functional>
#include <optional>

#include "platform/parallel.h"

namespace rw {

namespace {

struct Frame {
  int number = 0;
  Bitmap32 picture;
};

// Cancel is looked at only between frames, so a frame once taken is rendered and written. Leaving
// the loop by its condition means cancelled; the end of the source returns from inside.
Result<PipelineOutcome> renderInline(FrameSource& source, FrameRenderer& renderer,
                                     const std::function<Status(int, Bitmap32&&)>& write,
                                     RunContext& run) {
  PipelineOutcome outcome;
  Frame frame;
  while (run.continueFlag()) {
    Result<bool> got = source.next(frame.number, frame.picture);
    if (!got) return got.status();
    if (!*got) return outcome;
    Result<Bitmap32> picture = renderer.RenderMovieFrame(frame.number, std::move(frame.picture));
    if (!picture) return picture.status();
    if (Status s = write(frame.number, std::move(*picture)); !s) return s;
    ++outcome.written;
  }
  outcome.cancelled = true;
  return outcome;
}

// The shared state of the threaded loop; one lock guards all of it.
class Pipeline {
 public:
  // Two frames per renderer: with 4 renderers at most 8 frames are decoded but not yet written.
  Pipeline(FrameSource& source, std::size_t renderers, RunContext& run)
      : source_(source), capacity_(static_cast<int>(renderers) * 2), run_(run) {}

  void decode() {
    for (;;) {
      Frame frame;
      {
        std::unique_lock lock(mutex_);
        // Frames decoded but not yet written stay few, however slow the encoder is.
        changed_.wait(lock, [&] { return stop_ || nextIn_ - written_ < capacity_; });
        if (stop_) break;
      }
      // Asked again after the wait, since Cancel may have come while the decoder stood waiting for
      // room.
      if (!run_.continueFlag()) break;
      Result<bool> got = source_.next(frame.number, frame.picture);
      std::lock_guard lock(mutex_);
      if (!got) {
        fail(got.status());
        break;
      }
      if (!*got) break;
      // The sequence number counts from 0 whatever number the source gave the frame, so the writer
      // can wait for 0, 1, 2 without knowing where the range begins.
      inbox_.push_back({nextIn_++, std::move(frame)});
      changed_.notify_all();
    }
    // The breaks above leave the scope of their own lock first, so taking it again here cannot
    // deadlock. decoded_ is set on every normal way out; without it the renderers would wait on an
    // empty inbox.
    std::lock_guard lock(mutex_);
    decoded_ = true;
    changed_.notify_all();
  }

  void render(FrameRenderer& renderer) {
    for (;;) {
      std::pair<int, Frame> job;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || !inbox_.empty() || decoded_; });
        // After Cancel no new frame is taken; the frames in hand are finished.
        if (stop_ || inbox_.empty() || !run_.continueFlag()) break;
        // Jobs are taken from the front under the lock, so the frames taken are a run without gaps
        // even after Cancel, and the writer finds each of them in turn.
        job = std::move(inbox_.front());
        inbox_.pop_front();
        changed_.notify_all();
      }
      Result<Bitmap32> picture = renderer.RenderMovieFrame(job.second.number, std::move(job.second.picture));
      std::lock_guard lock(mutex_);
      if (!picture) fail(picture.status());
      else done_.emplace(job.first, std::make_pair(job.second.number, std::move(*picture)));
      changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    // The writer takes a missing frame for the end only when this count reaches the number of
    // renderers; until then a slow one may still deliver it.
    ++finishedRenderers_;
    changed_.notify_all();
  }

  // Writes the rendered frames in order on the calling thread.
  Result<PipelineOutcome> write(const std::function<Status(int, Bitmap32&&)>& writeFrame,
                                std::size_t renderers) {
    PipelineOutcome outcome;
    for (int sequence = 0;; ++sequence) {
      std::pair<int, Bitmap32> frame;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          return stop_ || done_.count(sequence) > 0 || finishedRenderers_ == renderers;
        });
        if (failure_) return *failure_;
        const auto it = done_.find(sequence);
        // Nothing more will come: either all renderers are finished or another stage stopped the
        // loop without a recorded failure.
        if (it == done_.end()) break;
        frame = std::move(it->second);
        done_.erase(it);
      }
      // Encoding runs without the lock, so the renderers go on meanwhile.
      if (Status s = writeFrame(frame.first, std::move(frame.second)); !s) {
        std::lock_guard lock(mutex_);
        fail(s);
        return s;
      }
      ++outcome.written;
      std::lock_guard lock(mutex_);
      // Raising written_ is what makes room for the decoder.
      written_ = outcome.written;
      changed_.notify_all();
    }
    outcome.cancelled = !run_.continueFlag();
    return outcome;
  }

  // Takes the lock itself, so it must not be called with the lock held; fail is for that case.
  void stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  // The caller holds the lock. The first failure is kept, and later ones that follow from it are
  // dropped.
  void fail(Status s) {
    if (!failure_) failure_ = std::move(s);
    stop_ = true;
    changed_.notify_all();
  }

  FrameSource& source_;
  const int capacity_;
  RunContext& run_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<int, Frame>> inbox_;
  // Rendered frames by sequence number, each with the source's frame number.
  std::map<int, std::pair<int, Bitmap32>> done_;
  std::optional<Status> failure_;
  // nextIn_ - written_ is the number of frames in flight, which decode holds to capacity_.
  int nextIn_ = 0;
  int written_ = 0;
  std::size_t finishedRenderers_ = 0;
  bool decoded_ = false;
  bool stop_ = false;
};

}  // namespace

Result<PipelineOutcome> renderFrames(FrameSource& source,
                                     std::vector<std::unique_ptr<FrameRenderer>>& renderers,
                                     const std::function<Status(int frame, Bitmap32&&)>& write,
                                     RunContext& run) {
  if (renderers.empty()) return Status::error("No frame renderer.");
  if (renderers.size() == 1) return renderInline(source, *renderers.front(), write, run);
  Pipeline pipeline(source, renderers.size(), run);
  std::optional<Result<PipelineOutcome>> outcome;
  // A stage that throws stops the others, which would otherwise wait for it for ever.
  const auto stage = [&pipeline](std::function<void()> work) {
    return [&pipeline, work = std::move(work)] {
      try {
        work();
      } catch (...) {
        pipeline.stop();
        throw;
      }
    };
  };
  // The writer is the caller's stage: it ends the others when it stops.
  std::vector<std::function<void()>> stages{stage([&] {
    outcome.emplace(pipeline.write(write, renderers.size()));
    // Needed after Cancel: the renderers may leave frames in the inbox, and a decoder waiting for
    // room would then never be woken to end.
    pipeline.stop();
  })};
  stages.push_back(stage([&] { pipeline.decode(); }));
  for (auto& renderer : renderers) stages.push_back(stage([&pipeline, r = renderer.get()] { pipeline.render(*r); }));
  parallel::together(stages);
  return std::move(*outcome);
}

}  // namespace rw
