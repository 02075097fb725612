/*
 * Looks up entries in a table it does not own, so the reset drops the pointer and frees nothing.
 */
#include "game/characters/CharRoster.h"

RosterEntry* Roster_Entries = nullptr;
int32_t Roster_Count = 0;

RosterEntry* Roster_ForType(int32_t typeIndex) {
    if (!Roster_Entries || typeIndex < 0 || typeIndex >= Roster_Count)
        return nullptr;
    return &Roster_Entries[typeIndex];
}

// With several bits in ability, one match is enough.
bool Roster_HasAbility(const RosterEntry* entry, uint32_t ability) {
    return entry && (entry->abilities & ability) != 0;
}

void CharRosterResetForTests() {
    Roster_Entries = nullptr;
    Roster_Count = 0;
}
