// The script actions that throw a scene object at player 1, launch a guided
// missile from a placed object, look up an explosion's characters and start
// debris at a point; with the guided missile's flight, hit and end.
//
// Every action acts on its first call and finishes at once. Words:
//   "AddPart"             "name" (a special of the level scene, value one
//                         character after the key), then words holding "x",
//                         "y", "z" (value one character after the letter).
//   "AddExplosion"        "name", "character=": looked up, nothing more.
//   "LaunchGuidedMissile" "from=" (a special), "dx=", "dy=", "dz=" (along
//                         the special's own axes).
//   "AddDebris"           "character=", "dx=", "dy=", "dz=", "x=", "y=",
//                         "z=", "type=" (a particle type), "locator=".
//
// The missile flies at 30 units a second along its pitch and yaw; from 0.5 s
// to 8 s after its launch it turns toward player 1's middle (0.5 above its
// position) at rate 3 (yaw) and 1 (pitch) and rolls at 240000 a second;
// after 8 s it stops turning and its roll slows. It grows in over its first
// 0.2 s and leaves a trail. On a hit it explodes, the camera judders and the
// pads rumble; then it falls as spinning debris.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

struct FlyingPart;

#define MISSILE_ACTION(name)                                                          \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
MISSILE_ACTION(AddPart);
MISSILE_ACTION(AddExplosion);
MISSILE_ACTION(LaunchGuidedMissile);
MISSILE_ACTION(AddDebris);
#undef MISSILE_ACTION

// The thrown part: horizontal speed, gravity, sizes and type id.
constexpr float kAddPartSpeed = 5.0f;
constexpr float kAddPartGravity = -2.5f;
constexpr float kAddPartSize = 0.1f;
constexpr uint16_t kAddPartTypeId = 667;
// The missile: its model's entry in the game's special list, its size
// factor, id word, speed, homing window, turn rates, roll rate, grow-in.
constexpr int32_t kMissileSpecial = 243;
constexpr float kMissileSizeFactor = 8.0f;
constexpr uint16_t kMissileTypeId = 33563;
constexpr float kMissileSpeed = 30.0f;
constexpr float kMissileHomingFrom = 0.5f;
constexpr float kMissileHomingTo = 8.0f;
constexpr float kMissileYawRate = 3.0f;
constexpr float kMissilePitchRate = 1.0f;
constexpr int32_t kMissileRollRate = 240000;
constexpr float kMissileRollEase = 2.0f;
constexpr float kMissileGrowIn = 0.2f;
constexpr float kMissileAimRaise = 0.5f;
// FlyingPart::bytes[0] of a missile: the pads of players 1 and 2 rumble on a
// hit, and it leaves a trail.
constexpr uint8_t kMissilePadPlayer1 = 0x01;
constexpr uint8_t kMissilePadPlayer2 = 0x02;
constexpr uint8_t kMissileTrail = 0x80;
// FlyingPart::flags while the missile is guided (its own flight moves it);
// cleared by its end, which sets kPartRandomSpin.
constexpr uint32_t kMissileGuided = 0x4000;
// What its end leaves: debris under this gravity.
constexpr float kMissileDebrisGravity = -9.81f;

// The game's settings (start-up): the missile's two explosion effects and
// its trail, and the default debris type (particle types, -1 none).
extern int32_t Missile_ExplosionTypes[2];
extern int32_t Missile_TrailType;
extern int32_t Debris_DefaultType;

// The missile's routines: one update of its flight (the part's own
// routine, run by the common part routine), its hit (the rumble when the
// reason is 1) and its end.
void Missile_Update(FlyingPart* part, int32_t testHeight);
void Missile_Hit(FlyingPart* part, int32_t reason);
void Missile_End(FlyingPart* part);

struct MissileActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr MissileActionRow kMissileActionRows[] = {
    {"AddPart", AIAction_AddPart},
    {"AddExplosion", AIAction_AddExplosion},
    {"LaunchGuidedMissile", AIAction_LaunchGuidedMissile},
    {"AddDebris", AIAction_AddDebris},
};

// The index of the row of that action name (exact spelling), -1 for none.
constexpr int32_t MissileActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kMissileActionRows / sizeof kMissileActionRows[0]); ++i)
        if (AIActionArgs_SameName(kMissileActionRows[i].name, name))
            return i;
    return -1;
}

void MissileActionsResetForTests();
