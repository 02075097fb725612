// The roster: one entry per character type, with the entry's flags and the
// abilities the type brings to the party. The party code that fills it from
// the game's data is not built yet; until then tests fill the table.
#pragma once

#include <cstdint>

// RosterEntry flags bits.
enum : uint32_t {
    kRosterEntryHidden = 0x2000,  // not offered (and given no abilities)
};

struct RosterEntry {
    uint32_t flags;
    uint32_t abilities;  // ability bits 1, 2, 4, ... 128
};

// The table, indexed by character type (null: none).
extern RosterEntry* Roster_Entries;
extern int32_t Roster_Count;

// The entry of a character type; null when the type is outside the table.
RosterEntry* Roster_ForType(int32_t typeIndex);
// Whether the entry has the ability bit (false for a null entry).
bool Roster_HasAbility(const RosterEntry* entry, uint32_t ability);

void CharRosterResetForTests();
