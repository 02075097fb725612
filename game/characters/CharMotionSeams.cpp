#include "game/characters/CharMotionSeams.h"

#include "game/characters/gameobject.h"

CharMotionSeamState CharMotionSeams_State = {-1, false, false, 0, 0, 0, 0, 0};

void CharMotion_SetCollisionMode(GameObject*) { ++CharMotionSeams_State.collisionModeCalls; }

bool CharMotion_FloorKillCheck(GameObject*, int32_t) {
    ++CharMotionSeams_State.floorKillCalls;
    return CharMotionSeams_State.floorKill;
}

bool CharMotion_BurnCheck(GameObject*, int32_t) {
    ++CharMotionSeams_State.burnCalls;
    return CharMotionSeams_State.burn;
}

bool Char_CanSwim(const GameObject* ch) {
    return !ch || CharMotionSeams_State.nonSwimmerType < 0 ||
           ch->typeIndex != CharMotionSeams_State.nonSwimmerType;
}

void CharMotion_MudWading(GameObject*) { ++CharMotionSeams_State.mudWadingCalls; }

void CharMotion_MudStepSound(GameObject*) { ++CharMotionSeams_State.mudStepSoundCalls; }

void CharMotionSeamsResetForTests() { CharMotionSeams_State = {-1, false, false, 0, 0, 0, 0, 0}; }
