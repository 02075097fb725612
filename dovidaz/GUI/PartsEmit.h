// The parts emitter's entry point: debris parts of a part type emitted at a
// position (rate below 0: the type's own), over a frame time, turned by a
// matrix when one is given. Until the parts system exists the calls are
// recorded: the last kPartsEmitRecords of them, oldest first, and a count of
// every call.
#pragma once

#include "dovidaz/Maths/vumtx.h"

#include <cstdint>

void Parts_Emit(int32_t typeIndex, const VuVec* position, float rate, float frameTime,
                const VuMtx* matrix);

struct PartsEmitRecord {
    int32_t typeIndex;
    VuVec position;
    float rate;
    float frameTime;
    int32_t hasMatrix;
    VuMtx matrix;
};

constexpr int32_t kPartsEmitRecords = 16;
extern PartsEmitRecord g_partsEmitRecords[kPartsEmitRecords];
extern int32_t g_partsEmitCount;

void PartsEmitResetForTests();
