#include "davade/pc/qogpucount.h"

int32_t QoGetGpuCount() { return 1; }
