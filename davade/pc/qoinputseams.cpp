#include "davade/pc/qoinputseams.h"

int QoInputApplyMappingFor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }

void QoInputApplyDefaultPadMapping(int32_t) {}

void QoInputLoadMappings() {}

void QoInputSelectNameTable(uint32_t) {}

void QoInputBuildKeyNames() {}

int32_t QoInputGetPromptDevice() { return -1; }
