/*
 * A one-shot flag: repeated sets before a take count once, and a second take returns 0.
 */
#include "game/gameplay/ProjectileSkip.h"

constinit int32_t Proj_TargetSearchSkip = 0;

void Proj_SetTargetSearchSkip() { Proj_TargetSearchSkip = 1; }

int32_t Proj_TakeTargetSearchSkip() {
    const int32_t was = Proj_TargetSearchSkip;
    Proj_TargetSearchSkip = 0;
    return was;
}

void ProjectileSkipResetForTests() { Proj_TargetSearchSkip = 0; }
