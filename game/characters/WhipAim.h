// Aiming the whip: holding the whip button makes a player character stop in
// "Whip_Target" with a screen cursor that the stick moves. The target under
// the cursor (a character, a grapple point, a pullable obstacle or a
// carryable item) is offered as the character's interaction target, and
// letting go strikes at it with the whip. A target that slips from under
// the cursor is remembered for a second.
//
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
struct GameObject;
struct WorldInfo;

constexpr float kWhipAimHold = 0.25f;         // hold time that starts aiming
constexpr float kWhipAimMinTime = 0.3f;       // aiming lasts at least this long
constexpr float kWhipAimMemory = 1.0f;        // seconds a lost target is kept
constexpr float kWhipAimBestScore = 0.0225f;  // 0.15 squared, in screen units
constexpr float kWhipAimWindowX = 0.1f;
constexpr float kWhipAimWindowY = 0.2f;
constexpr float kWhipAimFarSq = 6.25f;  // squared distance beyond which a target is out of reach
constexpr float kWhipAimCameraBlend = 0.5f;

// interactBlocked values.
enum : uint8_t {
    kWhipAimClear = 0,
    kWhipAimTooFar = 1,
    kWhipAimBlocked = 2,
};

// Which characters a search considers.
enum : int32_t {
    kWhipAimAll = 0,  // every character, then grapples, obstacles and items
    kWhipAimAI = 1,
    kWhipAimPlayers = 2,
};

// Pass bits of Whip_Aim.
enum : int32_t {
    kWhipAimPassStart = 1,   // a player character may start aiming
    kWhipAimPassUpdate = 2,  // an aiming character is updated
};

// The aiming entry, called before the whip use with the same whip
// conditions: bit 1 may start aiming, bit 2 updates an aiming character.
// Works in the current level.
void Whip_Aim(GameObject* character, int32_t pass);
// One screen-space search around the cursor (the action block's first
// point): the kind of the target found (18, 19, 21, 22, 23, 29 or 30),
// offered as the interaction target with its blocked byte, or -1.
int32_t WhipAim_FindTarget(WorldInfo* level, GameObject* character, int32_t which);
// The search step of the aiming update: AI characters first, then player
// characters, then everything; the first kind found, or -1.
int32_t WhipAim_Search(WorldInfo* level, GameObject* character);
// 1 when nothing blocks the line from the character's mid-body point to the
// target point; 0 when blocked, with the entity hit and the hit point in the
// optional outs.
int32_t Whip_HasLineOfSight(GameObject* character, const QoVec* target, Entity** hitObject,
                            QoVec* hitPoint);
// The whip tie step of a frame: the tied end's rope step and the release
// check of either end.
void WhipTie_Update(GameObject* character);
