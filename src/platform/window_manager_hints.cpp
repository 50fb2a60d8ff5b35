#include "platform/window_manager_hints.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace rw {

namespace {

// The Motif window-manager hints, which every common X11 window manager reads.
constexpr std::uint32_t kHintFunctions = 1u << 0;
constexpr std::uint32_t kHintDecorations = 1u << 1;
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorBorder = 1u << 1;
constexpr std::uint32_t kDecorResizeHandle = 1u << 2;
constexpr std::uint32_t kDecorTitle = 1u << 3;

}  // namespace

bool requestTitleWithoutButtons(void* connection, std::uint32_t window, bool resizable) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (c == nullptr || window == 0) return false;
  constexpr char kName[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr);
  if (atom == nullptr) return false;
  // Without a function bit the hint would mean "all functions", buttons included.
  const std::uint32_t hints[5] = {
      kHintFunctions | kHintDecorations,
      kFunctionMove | (resizable ? kFunctionResize : 0u),
      kDecorBorder | kDecorTitle | (resizable ? kDecorResizeHandle : 0u),
      0,  // input mode
      0,  // status
  };
  const xcb_void_cookie_t done = xcb_change_property_checked(
      c, XCB_PROP_MODE_REPLACE, window, atom->atom, atom->atom, 32, 5, hints);
  std::free(atom);
  xcb_generic_error_t* error = xcb_request_check(c, done);
  std::free(error);
  return error == nullptr;
}

}  // namespace rw
