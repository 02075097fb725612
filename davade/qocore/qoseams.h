// The call log of seams: the bodies that stand in for modules not built yet
// (the game's later subsystems, some framework services) note each call by
// name here, so that tests can see what ran and in which order. A body that
// becomes real stops noting.
//
// Names are string literals (their addresses are kept). The log keeps the
// first kQoSeamLogMax calls and counts the rest. Calls may come from any
// thread; the queries are for the main thread once those calls are over.
#pragma once

#include <cstdint>

constexpr int32_t kQoSeamLogMax = 256;

// Notes one call of the seam `name`.
void QoSeamCall(const char* name);
// Calls of `name` noted so far (compared by text).
int32_t QoSeamCalls(const char* name);
// Calls noted in all; the name of call i (0 first), null outside the log.
int32_t QoSeamCallCount();
const char* QoSeamCallAt(int32_t i);
// The position of the first call of `name`, -1 when none.
int32_t QoSeamFirstCall(const char* name);

// Empties the log.
void QoSeamsResetForTests();
