// The engine's shut-down and the quitting flag.
//
// QoShutdown shuts the engine down once, before the process ends. Until the
// platform start-up installs the real sequence it runs a replaceable hook
// (none by default), so the core's quit path can call it from the start.
#pragma once

#include <cstdint>

using QoShutdownHook = void (*)();

// Set when the window is being destroyed or closed and by QoShutdown; code
// that frees memory while the program ends tests it.
extern int32_t g_qoQuitting;

// Sets the quitting flag and runs the installed shut-down step.
void QoShutdown();
// Installs the shut-down step (null: none); returns the previous one.
QoShutdownHook QoSetShutdownHook(QoShutdownHook hook);

// Clears the flag and removes the hook.
void QoShutdownResetForTests();
