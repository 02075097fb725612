// Hooks on the game window's messages: functions that see every message
// before the window procedure handles it, in registration order, and may
// take it over by setting the handled flag.
#pragma once

#include <cstdint>

namespace plat::ui {
struct Window;
}

constexpr int32_t kQoMessageHookMax = 8;

// (window, message, wparam, lparam, handled flag) -> the message's result,
// used when the hook sets *handled.
using QoMessageHook = intptr_t (*)(plat::ui::Window* window, uint32_t message, uintptr_t wparam,
                                   intptr_t lparam, int32_t* handled);

extern QoMessageHook QoMessageHooks[kQoMessageHookMax];
extern int32_t QoMessageHookCount;

// Appends a hook to the table. 1 when it was added; 0 for a null hook or a
// full table (the table keeps its eight).
int32_t QoAddMessageHook(QoMessageHook hook);

// An empty table.
void QoMessageHooksResetForTests();
