// The pop-up windows show a title but no minimise, maximise or close button. Qt's window
// flags cannot say that to an X11 window manager (no button flag means "all functions"),
// so the hint is set on the native window directly.
#pragma once

class QWidget;

namespace rw {

// Call once the window's flags are final; creates its native window. Does nothing on
// platforms other than X11.
void removeCaptionButtons(QWidget& window, bool resizable);

}  // namespace rw
