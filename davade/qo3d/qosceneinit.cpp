/*
 * Does nothing when called, so neither pointer is ever read.
 */
#include "davade/qo3d/qosceneinit.h"

void QoTimeBarInitEx(uintptr_t*, uintptr_t*) {}
