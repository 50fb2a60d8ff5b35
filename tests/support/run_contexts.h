// Run contexts that tests hand to an engine: one that records what the engine reports, and
// ones that cancel at a chosen point as the Cancel button would.
#pragma once

#include <string>
#include <vector>

#include "app/run_context.h"

namespace rw::test {

// Keeps every maximum, position and status the engine reports, in order.
class RecordingRun : public RunContext {
 public:
  void setMaximum(int maximum) override { maxima.push_back(maximum); }
  void setPosition(int position) override { positions.push_back(position); }
  void setStatus(const std::string& status) override { statuses.push_back(status); }

  std::vector<int> maxima;
  std::vector<int> positions;
  std::vector<std::string> statuses;
};

// Cancels as soon as a reported position reaches `position`; the default cancels after the
// first row.
class CancelAtPosition : public RecordingRun {
 public:
  explicit CancelAtPosition(int position = 1) : position_(position) {}
  void setPosition(int position) override {
    RecordingRun::setPosition(position);
    if (position >= position_) cancel();
  }

 private:
  int position_;
};

// Cancels while the owner processes events for the `event`-th time, which is where a
// single-threaded window would see the Cancel click.
class CancelAtEvent : public RecordingRun {
 public:
  explicit CancelAtEvent(int event = 1) : event_(event) {}
  void processEvents() override {
    if (++events_ == event_) cancel();
  }

 private:
  int event_;
  int events_ = 0;
};

}  // namespace rw::test
