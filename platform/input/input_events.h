// What the window module's backends tell the input layer as they turn their
// events into messages: keys, mouse movement, wheel and buttons, and the loss
// of the focus, which releases every key and button. Callable from any thread
// and with the window module's lock held (the input layer never calls the
// window module while it holds its own lock).
#pragma once

namespace plat::input::detail {

// Key codes 1 to 255; others are ignored.
void noteKey(int keyCode, bool down);
// Movement in counts.
void noteMouseMotion(int dx, int dy);
// Wheel movement in notches, positive away from the user.
void noteMouseWheel(int notches);
// Buttons 0 to 7: left, right, middle, then the others; others are ignored.
void noteMouseButton(int button, bool down);
void noteFocusLost();

}  // namespace plat::input::detail
