// Climbing walls, hanging under ceilings and hanging from terrain ledges: the
// states "Climb", "Hang" and "LedgeTerrain". Each has a per-frame update that
// the action handlers call (it enters the state from the character's wall
// contact, keeps it while the contact is refreshed and ends it) and a row
// control function that sets the wanted velocity while in it.
//
// The state's slots: ctx.ctxDuration is the contact grace (0.25 s, given
// again at every refresh), ctx.ctxStage the climb kind (the surface type, or
// kClimbKindFree for a free climber), ctx.ctxPoints[0] the wall or ceiling
// normal (in "LedgeTerrain" the hold point), ctx.ctxPoints[1] the contact
// point (in "LedgeTerrain" the ledge point), climbWallYaw the yaw of the
// normal and climbHold a free climber's hold offset. In "LedgeTerrain"
// actionKind is 0 while the grab anim plays, then 1, and actionPhase holds
// the grab time.
//
// The wall contact is the one the last physics step kept: contactValid, and
// lastContact's normal (words 0-2), point (3-5) and surface (6).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct PadInput;

// The climb kind of a free climber (a type with kClimbWordFree).
constexpr int8_t kClimbKindFree = 5;
// Seconds a climb, hang or ledge hold outlasts its contact.
constexpr float kClimbGrace = 0.25f;
// The collision groups the wall and rail rays hit: the level and its
// objects (groups 0 to 4 and 6), never a character's body (group 5).
constexpr uint16_t kClimbRayGroups = 0x5F;

// Bits of the climbing word (the fourth type flag word).
enum : uint32_t {
    kClimbWordAnything = 0x10,  // "climb_anything"
    kClimbWordFree = 0x20,      // "magnet_climb_anything": a free climber
};

// The pad modes a climber asks for.
constexpr int32_t kPadModeFreeClimb = 11;
constexpr int32_t kPadModeLedge = 6;
// The carry kinds that let an AI character free-climb and hold ledges.
constexpr int32_t kCarryKindFreeClimb = 11;
constexpr int32_t kCarryKindLedge = 6;

// controlFlags bits set here.
enum : uint32_t {
    kControlClimbJumped = 0x400000,   // it jumped off a wall or up from a ledge
    kControlFreeClimbing = 0x800000,  // a free climber is on its wall this frame
};

// Whether the character may start climbing now: never in the builder's
// editing mode; a type with "extra_toggle" or the builder's "climb" ability
// also needs "climb_idle"; then in no state, "WallShuffle", "Float" with
// known ground at least 0.05 below its top, "Jump" after 1 s (0.1 s once it
// no longer rises) or "Glide" without an object.
bool Char_CanStartClimb(const GameObject* character);
// Whether a ray straight ahead from the body's height (length radius + 0.05)
// hits a wall of that surface, or any wall for a type that climbs anything.
bool Char_WallAhead(const GameObject* character, int32_t surface);
// Whether a terrain ledge lies toward yaw: the contact's surface may hold a
// ledge, its point lies above the centre - 0.05, its normal is a wall's, the
// yaw turns away from the wall by more than a quarter turn, and ground
// (normal.y at least 0.966) lies in front of the head between 0.1 above it
// and 0.025 below it and not above the ceiling. Writes the hang point (its y
// the ledge height) and the yaw of the wall's normal.
bool Char_FindTerrainLedge(uint16_t yaw, const GameObject* character, QoVec* hangPoint,
                           uint16_t* edgeYaw);

// Whether the type free-climbs (kClimbWordFree).
bool Char_IsFreeClimber(const GameObject* character);

// The per-frame updates.
void Climb_Update(GameObject* character);
void Hang_Update(GameObject* character);
void LedgeTerrain_Update(GameObject* character);

// The row control functions (results 7, 3 and 3).
int32_t Climb_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                      float* rates);
int32_t Hang_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                     float* rates);
int32_t LedgeTerrain_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                             float* rates);

// The body turn of a free climber, eased by the on-foot control: on a wall
// lookYaw toward 0xC000 - the wall yaw, under a ceiling toward 0x8000 - it
// (rate 6), lookPitch toward 0 (rate 10); both set matrixMode 0.
void FreeClimb_OrientOnWall(GameObject* character);
void FreeClimb_OrientUnderCeiling(GameObject* character);

// Starts the jump of a climber: "Jump" at the type's jump speed; a height
// above 0 is reached from the feet instead.
void Climber_JumpRequest(GameObject* character, float height);
