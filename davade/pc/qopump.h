// The window's message pump and its close handling.
//
// There is no window yet: the pump only looks for the close request that the
// window's close box will post (plat::ui::postCloseRequest; without a window,
// SIGINT and SIGTERM post it), and handles it as the window procedure handles
// its close message.
#pragma once

// Pumps pending messages once. Returns 1 when a quit message was seen, else 0.
int QoPumpMessages();

// The close message: sets the quit word, shuts the engine down (QoShutdown)
// and ends the process with exit code 0.
[[noreturn]] void QoWindowClose();
