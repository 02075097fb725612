// The window's message pump and its close handling.
//
// Once per frame the pump lets the window layer turn its events into
// messages (a pending close request, posted by SIGINT and SIGTERM or the close
// box, becomes the game window's close message), then takes every queued
// message and dispatches it to its window procedure (QoWndProc).
#pragma once

// Empties the message queue: 1 when it was emptied, 0 when the quit message
// was taken. Without a game window a close request is handled at once, as the
// close message would be.
int QoPumpMessages();

// The close message: sets the quit word, releases the frame end's locks when
// it comes while the tick holds them, shuts the engine down (QoShutdown,
// which first stops the render thread) and ends the process with exit code 0.
[[noreturn]] void QoWindowClose();
