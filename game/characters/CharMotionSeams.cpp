/*
 * Answers the questions the movement step puts to a character's abilities. The kill and burn
 * checks hand back settings from CharMotionSeams_State and touch no character, while the same
 * record counts the collision, mud and check calls. Swimming is worked out from the character's
 * own data, and a route speed snap goes to the seam log.
 */
#include "game/characters/CharMotionSeams.h"

#include "davade/qocore/qoseams.h"

#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"

CharMotionSeamState CharMotionSeams_State = {false, false, 0, 0, 0, 0, 0};

namespace {

constexpr uint32_t kCharSwimSuit = 0x10;         // the held-item link's record
constexpr uint32_t kCharSwimSwimmer = 1u << 30;  // flag word 2: "swimmer"
constexpr uint32_t kCharSwimDiver = 1u << 4;     // flag word 1: "diver"

}  // namespace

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
    if (!ch)
        return false;
    const CharTypeData& d = leap::D(ch);
    // One source is enough: the suit record or either type flag. flagWords counts from 0, so index
    // 1 holds flag word 2.
    return (leap::SuitFlags(ch) & kCharSwimSuit) || (d.flagWords[1] & kCharSwimSwimmer) ||
           (d.flagWords[0] & kCharSwimDiver);
}

void CharMotion_MudWading(GameObject*) { ++CharMotionSeams_State.mudWadingCalls; }

void CharMotion_MudStepSound(GameObject*) { ++CharMotionSeams_State.mudStepSoundCalls; }

void Char_SnapToRouteSpeed(GameObject*) { QoSeamCall("Char_SnapToRouteSpeed"); }

void CharMotionSeamsResetForTests() { CharMotionSeams_State = {false, false, 0, 0, 0, 0, 0}; }
