#include "physics/collision/pholmdebug.h"

void PholmDebugLine(const QoVec&, const QoVec&, uint32_t) {}

void PholmDebugPoint(const QoVec&, float, uint32_t) {}

void PholmDebugMarker(const QoVec&, float, uint32_t) {}

void PholmDebugScreenText(float, float, const char*, float, uint32_t) {}

void PholmDebugWorldText(const QoVec&, const char*, ...) {}

void PholmDebugReportHook(void*) {}

bool PholmDebugBoxInView(const PholmVec&, const PholmVec&, float) { return true; }
