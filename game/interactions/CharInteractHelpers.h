// Helpers that character code of many subsystems calls when characters meet
// each other or the level: pushing characters away from a point, the
// invulnerability tests, losing hearts, flattening a character and its
// recovery, the wheel points of a vehicle type and the reach of a character. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The party ability that makes every character invulnerable, and the one
// the stronger test adds.
constexpr uint32_t kCharInvulnerableAbility = 0x100;
constexpr uint32_t kCharInvulnerableExAbility = 0x100000;

// Chars_RepelFromPoint filter bits.
enum : uint32_t {
    kRepelVertical = 0x1,    // the box must meet the character's bounds in y too
    kRepelOnGround = 0x2,    // only characters on the ground
    kRepelPlayers = 0x4,     // only player characters
    kRepelNonPlayers = 0x8,  // only characters no player controls
    kRepelSlotted = 0x10,    // only characters with a player slot
    kRepelSlotless = 0x20,   // only characters without one
    kRepelFlagged = 0x40,    // characters with flag 0x2 too
};

// Pushes characters away from the point: those whose bounds meet the box
// (point +- radius on every axis when a corner is null) and whose centre
// lies within their radius + radius of it horizontally. only: that
// character alone (null: every character); the count characters of exclude
// are left out. The push velocity eases (rate 10) toward the direction away
// from the point at run speed x strength, clamped to 1 .. 5. Each call is
// noted in Chars_RepelRecord.
void Chars_RepelFromPoint(const QoVec* point, float radius, const QoVec* boxMin,
                          const QoVec* boxMax, GameObject* only, GameObject* const* exclude,
                          int32_t count, float strength, uint32_t filter);
struct RepelRecord {
    int32_t calls;
    QoVec point;
    float radius;
    float strength;
    uint32_t filter;
};
extern RepelRecord Chars_RepelRecord;

// 1 when the party has the invulnerability ability, or the character's
// protection time is positive; 0 otherwise and for null.
int32_t Char_IsInvulnerable(const GameObject* character);
// Char_IsInvulnerable, also with the stronger party ability.
int32_t Char_IsInvulnerableEx(const GameObject* character);
// The character loses up to count hearts, one at a time while it has hearts
// left; nothing for a count below 1 or null.
void Char_LoseHearts(GameObject* character, int32_t count);
// The character's radius + 1.5.
float Char_ReachRadius(const GameObject* character);

// The flattener flattens the victim into "Flatten": 1 when it did, 0 when
// the victim is spared (or, with "flatten_die", killed instead).
int32_t Char_Flatten(GameObject* flattener, GameObject* victim);
// A flat character's frame (the character control): popping up, staying
// flat under a flattener, getting up at the end of its time.
void Char_UpdateFlatten(GameObject* character);
// A forced jump with an upward push of 3 and a pass-through of at least 1 s.
void Char_PopUp(GameObject* character);
// The flatten animation ("splat") and its fallback ("stunned").
int32_t Char_FlattenAnim();
int32_t Char_FlattenFallbackAnim();

// The wheelie bits of the context's ctxBits: it met a ramp; it left the ramp
// into the air. A ramp is a surface row with this flag.
enum : uint32_t {
    kCharWheelieLaunched = 0x40,
    kCharWheelieRamp = 0x200,
};
constexpr uint32_t kCharWheelieRampSurface = 0x200;
// The character control's wheelie step: starting a "wheelie" (from "Float"
// for types with flag 0x2000 of type flag word 3, from a holding state for
// 0x4000, with "wheelie" either way) on a ramp or at a press of jump; riding
// it: the ramp's lift, the launch off the ramp's end, landing, and the end
// of a button wheelie after its length (the anim's, else 0.75 s).
void Char_UpdateWheelie(GameObject* character);
// The wheelie anim ("wheelie") and its fallback (the jump).
int32_t Char_WheelieAnim();
int32_t Char_WheelieFallbackAnim();

// The four wheel points of the character's type (front left, front right,
// rear right, rear left) in type space and in the world (each may be null).
void Char_GetWheelPositions(const GameObject* character, QoVec typeSpace[4], QoVec world[4]);
void CharInteractHelpersResetForTests();
