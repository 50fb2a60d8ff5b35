// Hand strokes replayed on the crazy canvas, so a screenshot shows a drawing in progress:
// a few strokes of characters and one of the text along its path, made with the same mouse
// and key events a user's hand would send.
#pragma once

#include <functional>

namespace rw {

class MainWindow;

// Starts the strokes; `done` follows once the last one is finished.
void replayCrazyStrokes(MainWindow& window, std::function<void()> done);

}  // namespace rw
