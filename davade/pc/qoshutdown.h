// The engine's shut-down and the quitting flag.
#pragma once

#include <atomic>
#include <cstdint>

// Set when the window is being destroyed or closed; code that frees memory
// while the program ends tests it, the background loads among it.
extern std::atomic<int32_t> g_qoQuitting;

// Shuts the engine down and puts the desktop back (davade/pc/qoentry.h has
// the steps and their seams).
void QoShutdown();

// Ends the program from a menu: QoQuit (the engine shut down, then the
// process ends with code 0), or the test hook when one is installed.
using QoExitHook = void (*)();
void QoExit();
void QoExitSetHookForTests(QoExitHook hook);

// Clears the quitting flag and the exit hook.
void QoShutdownResetForTests();
