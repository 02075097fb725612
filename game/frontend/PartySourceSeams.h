// What the front end hands the player slots before the hub and the character
// selection exist: the save source (the party entries with their kinds, and
// the two types the selection holds), the free-play party override and the
// selection state. Tests fill them.
#pragma once

#include <cstdint>

constexpr int32_t kPartySourceEntries = 32;

// One party entry: its type, two bytes of the front end and its kind (4: an
// entry a kind-only save keeps).
struct PartySourceEntry {
    int16_t type;
    uint8_t bytes[2];
    uint8_t kind;
};

struct PartySource {
    int16_t types[2];  // the two players' types, -1 none
    PartySourceEntry entries[kPartySourceEntries];
};

extern PartySource PartySource_Current;
// Non-zero: in free play the saved party takes the source's types.
extern uint8_t PartySource_Override;
// The character selection's state (0 at start; 1 a selection was made, 3 the
// saved party is to be used once).
extern int32_t CharSelect_State;

void PartySourceSeamsResetForTests();
