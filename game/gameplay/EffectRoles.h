// The game's effect roles: 174 named slots ("Curio", "Detonator_Impact", ...)
// bound at start-up from "stuff\ParticleEffectTypes.txt" to particle types of
// the loaded libraries, and the fire-and-forget calls the gameplay code
// starts effects with. A slot of -1 is unbound: every call given type -1
// does nothing. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kEffectRoleSlots = 174;
constexpr int32_t kEffectRoleNameMax = 21;

// Slot numbers the gameplay code fires.
enum : int32_t {
    kEffectRoleExplode1 = 55,
    kEffectRoleDetonatorImpact = 64,
    kEffectRoleFlashPistol = 104,
    kEffectRoleTransform1 = 110,
    kEffectRoleTorpedoImpact = 114,
    kEffectRoleTorpedoTrail = 115,
    kEffectRoleCurio = 116,
    kEffectRoleRain = 143,
    kEffectRoleBulletHit = 168,
};

// The particle type of each slot, -1 when unbound.
extern int32_t ParticleEffect_Slots[kEffectRoleSlots];

// A slot's role keyword (null for the slots this data set has no role for)
// and the particle type name last bound to it ("" none); null outside 0 to
// 173.
const char* EffectRole_Keyword(int32_t slot);
const char* EffectRole_Name(int32_t slot);

// Reads the file: every slot becomes -1, then each line whose first word is
// a role keyword (without regard to case, the table in slot order) binds the
// role to the particle type its next word names, when the role applies to
// the variant (a variant below 1 takes every role) and the name has at most
// 21 characters. A refused role leaves the search going on with the later
// roles, compared with the name just read. A missing file leaves every slot
// -1. The number of slots bound.
int32_t ParticleEffectTypes_Load(const char* fileName, int32_t variant);

// Fires at the point given as three numbers; nothing for type -1.
void Particles_FireEffectXYZ(int32_t type, float x, float y, float z);
// Fires at the position moving off along the direction; nothing for type -1
// or without either.
void Particles_FireEffectDir(int32_t type, const QoVec* position, const QoVec* direction);
// Emits count particles (count > 0) at the position with the two angles.
void Particles_EmitCount(int32_t type, const QoVec* position, int32_t count, uint16_t angleZ,
                         uint16_t angleY);
// Emits count particles (count > 0) over the duration along the axis turned
// by a quarter turn and then by the angle (required).
void Particles_EmitTurned(int32_t type, const QoVec* position, int32_t count, float duration,
                          const uint16_t* angle);
// Emits count particles (count > 0) over the duration along the direction
// (a zero vector when none).
void Particles_EmitAlong(int32_t type, const QoVec* position, int32_t count, float duration,
                         const QoVec* direction);
// The weather of a level whose first flag word has 0x4000: 60 of the type
// over the frame at the camera position plus twice its forward vector.
void Particles_WeatherStep(int32_t type);

void EffectRolesResetForTests();
