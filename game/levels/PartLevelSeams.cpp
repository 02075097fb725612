#include "game/levels/PartLevelSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/LevelController.h"

constinit LevelControllerHitRecord LevelController_HitRecord = {};
constinit int32_t Level_RippleEffects[kRippleSurfaceTypes] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

bool LevelController_RefusesHit(GameObject*, LoosePart*) {
    QoSeamCall("LevelController_RefusesHit");
    ++LevelController_HitRecord.asks;
    return Level_ControllerObject && LevelController_HitRecord.refuse;
}

int32_t Level_RippleEffectFor(int32_t surfaceType) {
    if (surfaceType < 0 || surfaceType >= kRippleSurfaceTypes)
        return -1;
    return Level_RippleEffects[surfaceType];
}

void PartLevelSeamsResetForTests() {
    LevelController_HitRecord = {};
    for (int32_t& effect : Level_RippleEffects)
        effect = -1;
}
