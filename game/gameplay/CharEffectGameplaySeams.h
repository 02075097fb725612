// What the per-character effects ask of the gameplay objects before they
// exist: the step of a bolt attached to a character and a detonator's fuse
// effect. Neither does anything yet but note its call in the seam log
// (davade/qocore/qoseams.h) and in CharEffectGameplay_Record.
#pragma once

#include <cstdint>

struct GameObject;

// The step of the bolt attached to the character (its attachment index is
// set).
void AttachedBolt_Step(GameObject* character);

// The fuse effect of a character holding a detonator: kind 0 the plain
// fuse; a special kind with its time and game sound (-1 none).
void Detonator_FuseEffect(GameObject* character, int32_t kind, float time, int32_t sound);
constexpr int32_t kDetonatorFusePlain = 0;
constexpr int32_t kDetonatorFuseSpecial = 3;

struct CharEffectGameplayRecord {
    int32_t boltSteps;
    int32_t fuses;
    int32_t fuseKind;
    float fuseTime;
    int32_t fuseSound;
};
extern CharEffectGameplayRecord CharEffectGameplay_Record;

void CharEffectGameplaySeamsResetForTests();
