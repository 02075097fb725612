// The beam effect objects characters carry on their locators, before the
// effect system draws them: each object keeps what it was last given, and
// the record counts creations and releases. Tests may refuse creation.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct BeamEffect {
    int32_t drawMode;
    bool on;
    int32_t kind;
    float minLength, maxLength;
    QoVec start;
    float colours[3];
    QoVec direction;
    float params[3];
    int32_t updates;  // calls of BeamEffect_Set
};

// A new beam effect drawn in the mode, switched off; null when refused or
// when all kBeamEffectsMax are in use.
constexpr int32_t kBeamEffectsMax = 64;
BeamEffect* BeamEffect_Create(int32_t drawMode);
// Frees the effect (null: nothing).
void BeamEffect_Release(BeamEffect* effect);
void BeamEffect_SetOn(BeamEffect* effect, bool on);
// The kind, the length limits, the start point, the three colour words and
// the direction.
void BeamEffect_Set(BeamEffect* effect, int32_t kind, float minLength, float maxLength,
                    const QoVec* start, const float colours[3], const QoVec* direction);
void BeamEffect_SetParams(BeamEffect* effect, const float params[3]);

struct BeamEffectRecord {
    int32_t created;
    int32_t released;
    int32_t live;
    bool refuse;  // set by tests: creation fails
};
extern BeamEffectRecord BeamEffect_Record;

void BeamEffectSeamsResetForTests();
