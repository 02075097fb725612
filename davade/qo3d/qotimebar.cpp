#include "davade/qo3d/qotimebar.h"

void QoTimeBarStart(int32_t, int32_t, const char*) {}

int32_t QoTimeBarStop(int32_t, int32_t) { return 0; }
