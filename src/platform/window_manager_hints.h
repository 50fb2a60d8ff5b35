// Window-manager hints for X11 windows that the toolkit cannot express: a title bar and a
// border but no minimise, maximise or close button.
#pragma once

#include <cstdint>

namespace rw {

// `connection` is the X server connection (an xcb_connection_t*), `window` the X window id.
// A resizable window keeps its resize handles. Returns false when the hint could not be set.
bool requestTitleWithoutButtons(void* connection, std::uint32_t window, bool resizable);

}  // namespace rw
