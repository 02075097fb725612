// Engine handles: numbered records the game asks for once at start-up and
// keeps for the whole run. A handle is 1 to kQoEngineHandlesMax; 0 means
// none (the table is full). Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kQoEngineHandlesMax = 16;

// A new handle made with the argument (kept with it); 0, reported, when
// every handle is in use.
int32_t QoEngineHandleCreate(int32_t argument);
// The argument a handle was made with; -1 for a handle not in use.
int32_t QoEngineHandleArgument(int32_t handle);
// The handles in use.
int32_t QoEngineHandlesLive();

void QoEngineHandlesResetForTests();
