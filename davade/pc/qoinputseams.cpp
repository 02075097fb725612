/*
 * Name-table hooks that do nothing, and a prompt player that is none.
 */
#include "davade/pc/qoinputseams.h"

void QoInputSelectNameTable(uint32_t) {}

void QoInputBuildKeyNames() {}

int32_t QoInputGetPromptDevice() { return -1; }
