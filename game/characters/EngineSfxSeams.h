// Engine sounds played with an explicit parameter record, before the
// character interactions play them. Recorded: the seam log notes
// "Sfx_PlayEngineEx"; the calls and the last arguments are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

void Sfx_PlayEngineEx(int32_t engineSound, const QoVec* position, const void* params,
                      int32_t flags);

struct EngineSfxRecord {
    int32_t calls;
    int32_t sound;
    QoVec position;
    const void* params;
    int32_t flags;
};
extern EngineSfxRecord Sfx_EngineRecord;

void EngineSfxSeamsResetForTests();
