// Deaths, spawns and respawns: Char_Die ends a character's life, Char_Kill
// is its guarded entry, Char_BreakApart throws a model apart in pieces,
// Chars_UpdateLife (once a frame, before the characters' frame) runs the
// second half of a death (the fade, the removal, the respawn timer and the
// respawn) and releases creatures waiting at their spawn locators, and
// Creature_SpawnInCrate drops a creature into the level inside a crate.
//
// Party characters (with a player slot) always come back: 2 s after a death
// (5 s under an arcade mode with the long-respawn flag), protected for
// 2.5 s. Creatures come back only when their kind says so: in place after
// 1 s, or at their spawn locator as often as the locator and the difficulty
// allow.
//
// The spawn locator of a creature is its AI record's placement
// (ai.placementIndex, 255 none) in the level's AI system
// (AISys_GetCreatureByIndex). Names of the record as this file uses them
// are those of CharHits.h; respawnTime, deadKind, deadTime and deadDuration
// are the record's own. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// modeFlags bit: the creature respawns from its spawn locator (with the
// AI-set bit kModeFlagAISetMember).
constexpr uint32_t kModeFlagLocatorRespawn = 0x4000;
// frameFlags bits: a respawn is wanted; the respawn is at the locator
// without counting.
constexpr uint32_t kCharFrameRespawnWanted = 0x4000000;
constexpr uint32_t kCharFrameRespawnUncounted = 0x8000000;

// A creature spawn group: its members in list order, its leader and flags
// (0x2 members count their waits together, 0x4 the last alive member
// leads, 0x8 and 0x4 cleared by a group spawn), with the member mask (bit
// = array index).
constexpr int32_t kCharSpawnGroupMembers = 16;
struct CharSpawnGroup {
    uint8_t flags;
    uint8_t count;
    GameObject* members[kCharSpawnGroupMembers];
    GameObject* leader;
    uint64_t memberMask;
};

// Kills the character: kind 1 dies with a 0.5 s fade; 2 is killed outright;
// 3 as 2; 4 killed as a partner (as 2, its own partner dies too); 5 as 4,
// and it never respawns. breakApart throws the model apart first (and that
// of its padSource) with breakFlag as the part flags and breakLift as the
// lift; quiet keeps the creature death notice back. Returns 1 (0 for null).
int32_t Char_Die(GameObject* character, int32_t kind, GameObject* killer, int32_t breakApart,
                 int32_t breakFlag, float breakLift, int32_t quiet);
// The guarded death: refused (null) for a dead character, or a protected one
// unless clearProtection (which clears the protection). Returns the
// character.
GameObject* Char_Kill(GameObject* character, int32_t kind, GameObject* killer,
                      int32_t clearProtection, int32_t breakApart, int32_t breakFlag,
                      float breakLift);
// Throws the character's model apart: only the model layer onlyLayer, or all
// but exceptLayer (-1 none each); partFlags non-zero gives thrown parts the
// part flags 0x90 instead of 0x480; lift is added to every piece's upward
// speed; useStartVelocity adds the character's startVelocity; a push of
// speed along the 16-bit angle direction (-1 none) on the ground plane.
// Nothing for a character that is not present, or whose type has kind flag
// 0x2000000 or is a "ghost".
void Char_BreakApart(GameObject* character, int32_t onlyLayer, int32_t exceptLayer,
                     int32_t partFlags, float lift, int32_t useStartVelocity, int32_t direction,
                     float speed);
// Once a frame, every character in use in array order: deaths, respawns and
// creatures waiting to spawn.
void Chars_UpdateLife();
// Drops the creature in a crate from the character's centre raised by
// height; a positive openTime sets the crate's opening time, otherwise it
// opens at once. Returns 0.
int32_t Creature_SpawnInCrate(GameObject* character, float height, float openTime);

// The number of spawns a locator allows a creature at the difficulty, its
// first spawn included (spawnCount counts every spawn): its spawnCount + 1
// when the maximum is -1 (unlimited), else
// (max - min) x (difficulty - 1) / 9 + 1 + min in whole numbers. A locator
// of minimum 1 and maximum 5 gives 6 at difficulty 10 (five comebacks) and
// 2 at difficulty 1 (one).
int32_t CharDeaths_AllowedSpawns(int32_t minimum, int32_t maximum, int32_t difficulty,
                                 int32_t spawnCount);

// The running crate and the life step's state back to their start.
// The particle type a carried collectable flies off as when its carrier is
// moved to the respawn place (-1 none: no particles).
extern int32_t Deaths_CarryParticleType;

void CharDeathsResetForTests();
