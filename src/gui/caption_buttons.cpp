/*
 * Passes the window's native id, which winId() creates if needed, to the X11 title request and
 * discards the result of that request.
 */
#include "gui/caption_buttons.h"

#include <QGuiApplication>
#include <QWidget>

#include "platform/window_manager_hints.h"

namespace rw {

void removeCaptionButtons(QWidget& window, bool resizable) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  (void)requestTitleWithoutButtons(x11->connection(), static_cast<std::uint32_t>(window.winId()),
                                   resizable);
}

}  // namespace rw
