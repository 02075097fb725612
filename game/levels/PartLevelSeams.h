// What loose parts ask of the level layer before its sections exist: whether
// the level's controller object refuses a hit, and the ripple effect of each
// terrain surface type (from the level's ripple-effect section).
#pragma once

#include <cstdint>

struct GameObject;
struct LoosePart;

// Whether the level's controller object refuses the part's hit on the
// character: false while no controller object is registered
// (Level_ControllerObject), else the record's answer (false at start).
// Recorded: "LevelController_RefusesHit".
bool LevelController_RefusesHit(GameObject* character, LoosePart* part);
struct LevelControllerHitRecord {
    bool refuse;  // the answer with a controller object
    int32_t asks;
};
extern LevelControllerHitRecord LevelController_HitRecord;

// The ripple effect of a surface type; -1 (none) for a type outside the
// table and, at start, for every type.
constexpr int32_t kRippleSurfaceTypes = 32;
extern int32_t Level_RippleEffects[kRippleSurfaceTypes];
int32_t Level_RippleEffectFor(int32_t surfaceType);

void PartLevelSeamsResetForTests();
