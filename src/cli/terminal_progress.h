// A progress bar on stderr for the command line; silent when stderr is not a terminal.
#pragma once

#include <string>

#include "app/run_context.h"

namespace rw {

class TerminalProgress : public RunContext {
 public:
  TerminalProgress();
  ~TerminalProgress() override;

  void setMaximum(int maximum) override;
  void setPosition(int position) override;
  void setStatus(const std::string& status) override;

 private:
  void draw();

  bool enabled_;
  int maximum_ = 0;
  int position_ = 0;
  int shownPercent_ = -1;
  std::string status_;
  bool drawn_ = false;
};

}  // namespace rw
