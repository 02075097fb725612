/*
 * Counts the calls of the pair and ignores the value passed.
 */
#include "davade/qo3d/qorndrstub.h"

constinit QoRndrStubCounts QoRndrStubCalls = {};

void QoRndrStubSet(int32_t) { ++QoRndrStubCalls.sets; }

void QoRndrStubReset() { ++QoRndrStubCalls.resets; }

void QoRndrStubResetForTests() { QoRndrStubCalls = {}; }
