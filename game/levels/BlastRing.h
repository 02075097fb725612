// Blasts and explosions: a blast is a short-lived spherical area effect at a
// point, held in a ring of eight records (the ninth overwrites the first)
// that the character interactions apply each frame; an explosion is the
// standard effect, sound, rumble and camera shake that comes with a blast.
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Blast flags.
constexpr uint32_t kBlastExplosion = 0x40;  // the blast of an explosion
constexpr uint32_t kExplosionBig = 0x1000;  // the big explosion (passed through)

struct BlastRecord {
    uint32_t work[2];   // the hit mask: bit i for character i; cleared when added
    GameObject* owner;  // what caused it; null none
    QoVec position;
    float radius;
    float age;       // seconds, 0 when added
    float duration;  // seconds
    uint32_t flags;
    uint32_t ownerGroup;  // Char_GetOwnerGroup of the owner
    uint32_t hitFlags;    // Char_HitTypeBits of the owner (0 none): the hit flags handed on
    uint16_t random;      // the particle ring's start angle: a Rand16 draw taken when added
    int16_t kind;         // the ring's particle type; -1 for explosions (none)
    uint16_t work16;      // hits that landed; 0 when added
    uint8_t work8a;       // the damage of a normal hit; 1 when added
    uint8_t work8b;  // with no owner: 0 credits player 1, 1 player 2, else nobody; 255 when added
    uint8_t team;    // the immunity kind; 255 for explosions
};

constexpr int32_t kBlastRing = 8;
extern BlastRecord Blasts_Ring[kBlastRing];
extern int32_t Blasts_Index;  // the record the next blast takes, 0-7

// Clears the eight records and the ring index.
void Blasts_Clear();
// Writes the blast at the ring index and advances it (8 wraps to 0).
BlastRecord* Blasts_Add(const QoVec* position, float radius, float duration, GameObject* owner,
                        int32_t kind, uint32_t flags, int32_t team);
// The explosion at p: its effects, debris, rumble, sound 142, camera judder
// and shake, and a blast of the radius (x 1.75 for a big one); returns the
// blast, or null when the radius is not above 0 (the rest still happens).
BlastRecord* Explosion_Spawn(const QoVec* position, uint32_t flags, float radius);
// Walks the ring once a frame: a blast whose age is below its duration ages
// by the frame time; when that reaches the duration the age becomes the
// duration and the blast is over (nothing is applied that frame); otherwise
// it loses an owner whose character flag 0x1 is clear and is applied
// (Blast_Apply, game/interactions/BlastApply.h).
void Blasts_Update(float frameTime);
// The pad and camera feedback of one blast: a weak rumble only for an owner
// that plays on a pad.
void Blast_Rumble(const BlastRecord* blast);

// The game sound of an explosion.
constexpr int32_t kExplosionSound = 142;

void BlastRingResetForTests();
