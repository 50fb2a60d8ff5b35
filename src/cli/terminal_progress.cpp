/*
 * Draws one progress line on stderr and redraws it in place. The setters share draw, which skips
 * the output while the percentage is unchanged; a new maximum or status resets shownPercent_ to -1
 * to force a redraw. The destructor clears the line if one was drawn.
 */
#include "cli/terminal_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace rw {

TerminalProgress::TerminalProgress() : enabled_(isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress() {
  if (enabled_ && drawn_) std::fputs("\r\033[K", stderr);
}

void TerminalProgress::setMaximum(int maximum) {
  maximum_ = maximum;
  shownPercent_ = -1;
  draw();
}

void TerminalProgress::setPosition(int position) {
  position_ = position;
  draw();
}

void TerminalProgress::setStatus(const std::string& status) {
  status_ = status;
  shownPercent_ = -1;
  draw();
}

void TerminalProgress::draw() {
  if (!enabled_) return;
  // The product is 64 bits wide so that large positions do not overflow; position 3 of 8 gives 37
  // percent and 11 filled cells.
  const int percent =
      maximum_ > 0 ? std::clamp(static_cast<int>(100LL * position_ / maximum_), 0, 100) : 0;
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  constexpr int kWidth = 30;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r\033[K[%.*s%*s] %3d%%  %s", filled, "##############################",
               kWidth - filled, "", percent, status_.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace rw
