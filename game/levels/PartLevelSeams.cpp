/*
 * Keeps one ripple effect number per surface type, looked up with a range check so that a type
 * outside the table cannot index past it.
 */
#include "game/levels/PartLevelSeams.h"

constinit int32_t Level_RippleEffects[kSurfaceTypeCount] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

int32_t Level_RippleEffectFor(int32_t surfaceType) {
    if (surfaceType < 0 || surfaceType >= kSurfaceTypeCount)
        return -1;
    return Level_RippleEffects[surfaceType];
}

void PartLevelSeamsResetForTests() {
    for (int32_t& effect : Level_RippleEffects)
        effect = -1;
}
