// What the game's character code asks of the character actions before they
// exist: hits, kills and the nearest-target search. Each call notes itself
// in the seam log (davade/qocore/qoseams.h) and is recorded; the answers
// are the record's, which tests may script.
#pragma once

#include <cstdint>

struct GameObject;

// Applies a hit to the victim: 1 when the hit was taken (the record's
// answer, 1 at start). Recorded: "Char_TakeHit". A hit taken drops every
// item of the victim's torpedo packet (TorpedoPacket_DropItems) unless the
// current level's flag word has bit 0x4.
int32_t Char_TakeHit(GameObject* attacker, GameObject* victim, float damage, uint32_t hitKind,
                     int32_t a, int32_t b);
// Requests the victim's death by the death routine. Recorded: "Char_Kill".
void Char_Kill(GameObject* attacker, GameObject* victim, int32_t flag, int32_t death, int32_t a,
               int32_t b);
// The nearest target of the character within `range`: the record's answer
// (null at start). Recorded: "Char_FindTarget".
GameObject* Char_FindTarget(GameObject* character, float range);
// Whether the character stands inside a safe zone: the record's answer
// (false at start). Recorded: the calls.
bool Char_InSafeZone(const GameObject* character);

struct CharActionRecord {
    int32_t hits = {};
    GameObject* hitAttacker = {};
    uint32_t hitAttackerFlags = {};  // the attacker's charFlags during the call
    GameObject* hitVictim = {};
    uint32_t hitKind = {};
    float hitDamage = {};
    int32_t hitAnswer = 1;  // what Char_TakeHit answers
    int32_t kills = {};
    GameObject* killAttacker = {};
    GameObject* killVictim = {};
    int32_t killDeath = {};
    GameObject* targetAnswer = nullptr;  // what Char_FindTarget answers
    int32_t targetSearches = {};
    int32_t safeZoneAnswer = 0;  // what Char_InSafeZone answers
    int32_t safeZoneTests = {};
};
extern CharActionRecord CharAction_Record;

void CharActionSeamsResetForTests();
