/*
 * Looks characters up by address in a small fixed table, where a null character marks a free
 * entry.
 */
#include "game/hud/TrackedPairs.h"

constinit TrackedPairEntry TrackedPairTable[kTrackedPairCount] = {};

int32_t TrackedPair_Register(GameObject* character, void* object) {
    if (!character)
        return 0;
    // The character's own entry first, so that it never holds two.
    TrackedPairEntry* slot = nullptr;
    for (TrackedPairEntry& e : TrackedPairTable) {
        if (e.character == character) {
            slot = &e;
            break;
        }
        // The first free entry is only a fallback, and the search goes on: with entry 0 free and
        // the character in entry 2, slot ends at 2.
        if (!e.character && !slot)
            slot = &e;
    }
    if (!slot)
        return 0;
    // Partner and flags stay as the entry had them.
    slot->character = character;
    slot->object = object;
    return 1;
}

GameObject* TrackedPair_GetPartner(const GameObject* character) {
    if (!character)
        return nullptr;
    for (const TrackedPairEntry& e : TrackedPairTable)
        if (e.character == character)
            return e.partner;
    return nullptr;
}

TrackedPairEntry* TrackedPairs_Reset(const GameObject* character) {
    if (!character)
        return nullptr;
    for (TrackedPairEntry& e : TrackedPairTable)
        if (e.character == character) {
            // Only the tracking bit goes, so flags 0x7 become 0x5; character and object stay, and
            // the entry remains taken.
            e.flags &= ~kTrackedPairTracking;
            e.partner = nullptr;
            return &e;
        }
    return nullptr;
}

void TrackedPairsResetForTests() {
    for (TrackedPairEntry& e : TrackedPairTable)
        e = {};
}
