/*
 * Gives neutral results for playing special moves: motions report 0, the target search reports
 * kSpecialTargetNone and the updates leave their characters unchanged. Its writes go to the
 * callers' output parameters and to the settings object SpecialMove_Play.
 */
#include "game/characters/SpecialMovePlay.h"

#include "game/characters/CharContexts.h"
#include "game/characters/gameobject.h"

SpecialMovePlaySettings SpecialMove_Play;

int32_t SpecialMove_AttackerMotion(GameObject*, int32_t, int32_t, int32_t, int32_t) { return 0; }

int32_t SpecialMove_VictimMotion(GameObject*, int32_t, int32_t, int32_t, int32_t) { return 0; }

void SpecialMove_UpdateAttacker(WorldInfo*, GameObject*, int32_t, int32_t, float) {}

void SpecialMove_UpdateVictim(GameObject*) {}

void SpecialMove_StartTargeting(GameObject*) {}

void SpecialMove_UpdateTargeting(WorldInfo*, GameObject*) {}

int32_t SpecialMove_FindTarget(GameObject*, int32_t, SpecialMoveTarget* out) {
    // Emptied so that no old target is left beside the none result.
    if (out)
        *out = {};
    return kSpecialTargetNone;
}

void SpecialMove_ThrowVictim(GameObject*, GameObject*) {}

int32_t SpecialMove_ObstaclePlace(const void*, QoVec*, uint16_t*) { return 0; }

int32_t SpecialMove_VerticalOffset(const GameObject*, float* out) {
    if (out)
        *out = 0.0f;
    return 0;
}

void SpecialMove_TargetingDefaults(float* outA, float* outB, float* outC) {
    // Each output is tested on its own, so null skips just that value.
    if (outA)
        *outA = 0.3f;
    if (outB)
        *outB = 0.3f;
    if (outC)
        *outC = 1.25f;
}

void SpecialMovePlayResetForTests() { SpecialMove_Play = SpecialMovePlaySettings{}; }
