// The tracked pairs: up to three characters, each paired with an object it
// looks after (a monkey and its item) and, once known, a partner character.
// Game thread only.
#pragma once

#include <cstdint>

struct GameObject;

constexpr int32_t kTrackedPairCount = 3;

struct TrackedPairEntry {
    GameObject* character;  // null: the entry is free
    GameObject* partner;
    void* object;
    uint32_t flags;
};
extern TrackedPairEntry TrackedPairTable[kTrackedPairCount];
// TrackedPairEntry::flags: the character is tracking its object.
constexpr uint32_t kTrackedPairTracking = 0x2;

// Writes the character and the object into the character's entry, else the
// first free one: 1, or 0 when all three belong to others (and for
// a null character).
int32_t TrackedPair_Register(GameObject* character, void* object);
// The partner of the character's entry; null for none.
GameObject* TrackedPair_GetPartner(const GameObject* character);
// The character's entry with its tracking flag and its partner cleared;
// null when the character has none (and for a null character).
TrackedPairEntry* TrackedPairs_Reset(const GameObject* character);

void TrackedPairsResetForTests();
