/*
 * Converts stick directions to world yaws and back in 16-bit angles, a full turn being 0x10000.
 * ControlAngleToWorldYaw reads the current world and camera globals on each call and keeps nothing
 * between calls.
 */
#include "game/maths/controlyaw.h"

#include "davade/qomath/qoangle.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

namespace {

// The record of the platform the character stands on, when it is one of the
// current world's; null otherwise.
const LevelPlatform* ControlYawPlatform(const GameObject* character) {
    if (!character || !character->onPlatform || character->platformIndex == -1)
        return nullptr;
    const WorldInfo* world = WorldInfo_Current;
    // A platform index left from another world can lie past this table, so it is bounded before
    // use.
    if (!world || !world->platforms || character->platformIndex < 0 ||
        character->platformIndex >= world->platformCount)
        return nullptr;
    return &world->platforms[character->platformIndex];
}

}  // namespace

int ControlAngleToWorldYaw(const GameObject* character, const PadInput* pad) {
    const uint32_t stick = pad ? pad->stickAngle : 0u;
    const LevelPlatform* platform = ControlYawPlatform(character);
    if (platform && (platform->flags & kLevelPlatformHeading))
        return int((platform->yaw + uint32_t(character->platformYawOffset) + stick) & 0xFFFFu);
    if (Game_CameraOverride) {
        const float* row = Game_CameraOverrideMatrix.m[2];
        // A third row with x 1 and z 0 gives about -16384, so subtracting it adds a quarter turn
        // to the stick.
        const int heading = QoFtoI(QoATan2(row[0], row[2]) * -10430.378f);
        return int((stick - uint32_t(heading)) & 0xFFFFu);
    }
    return int((stick + uint32_t(GameCam_ControlYaw())) & 0xFFFFu);
}

// Angle 0x1000 in a view at 0x3000 wraps to 0xE000.
uint16_t AngleToView(uint16_t angle, uint16_t viewYaw) { return uint16_t(angle - viewYaw); }

uint16_t YawOfDirection(float x, float z) {
    return uint16_t(QoFtoI(QoATan2(x, z) * kQoRadToAng) & 0xFFFF);
}
