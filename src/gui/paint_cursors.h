// The painting cursors of the canvas views, drawn here so the program needs no cursor files.
#pragma once

#include <QCursor>

namespace rw {

enum class PaintCursor { Pencil, Eraser, Bucket };

// A 32 x 32 cursor whose hot spot is where the tool touches the canvas.
QCursor paintCursor(PaintCursor kind);

}  // namespace rw
