// Applying one blast of the level's blast ring (game/levels/BlastRing.h):
// its particle ring, knock-back and damage of the characters in its current
// reach, then the blow-up objects and the bolt targets in it, with the pad
// and camera feedback of a hit. The reach grows from the centre to the full
// radius over the blast's duration. Main thread only.
#pragma once

#include <cstdint>

struct BlastRecord;
struct GameObject;

// Blast flags (BlastRecord::flags).
enum : uint32_t {
    kBlastDamages = 0x1,
    kBlastStrikesBlowUps = 0x2,
    kBlastStrikesBolts = 0x4,
    kBlastKnocksBack = 0x8,
    kBlastParticleRing = 0x10,
    kBlastLethal = 0x20,
    kBlastStrongFeedback = 0x40,
    kBlastSparesDefFlag10 = 0x80,
    kBlastNoCharacters = 0x100,
    kBlastArcadeScored = 0x200,
    kBlastLethalUnlessResisted = 0x800,
    kBlastHurtsProtectedPlayers = 0x2000,
    kBlastSparesPlayerSlots = 0x4000,
    kBlastHitType9 = 0x8000,
    kBlastArcadeExempt = 0x10000,
    kBlastImmunityByKind = 0x20000,
    kBlastNoDamage = 0x40000,
};

// One blast: the steps above. Nothing for null or a blast whose duration is
// not positive.
void Blast_Apply(BlastRecord* blast);

// What the blast reads of a character beyond its record, until the guard
// and equipment code exist: its guard value (0: no guard up).
float Blast_GuardValue(const GameObject* character);
