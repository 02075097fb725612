// What the game's thrown pieces, debris and collectables are: the kind
// flag bits and the kill reasons the game passes. Shared by the flying-part
// record's game fields and the game code that reads them.
#pragma once

#include <cstdint>

// flagsA bits.
enum : uint32_t {
    kPartHitsActiveOnly = 0x4,        // inactive characters are passed by
    kPartHurts = 0x8,                 // hurts the characters it hits
    kPartCollectable = 0x40,          // a coin or another collectable
    kPartCarriedByCarriers = 0x2000,  // carriers stack it
    kPartIgnoresOwnTeam = 0x4000,     // passes the characters of its team
    kPartHitsThrower = 0x8000,        // may hit the character that threw it
    kPartAnonymous = 0x10000,         // its damage comes from no one
    kPartHurtsInactive = 0x800000,    // also hurts inactive characters
    kPartNoTurnAny = 0x1000000,       // the characters it hits are not turned
    kPartNoTurnPlayers = 0x2000000,   // player characters are not turned
    kPartNoTurnOthers = 0x4000000,    // other characters are not turned
};
// flagsB bits.
enum : uint8_t {
    kPartNoPush = 0x1,     // the characters it hits are not pushed
    kPartStayAlive = 0x2,  // a collectable that may be taken at once
};
// flagsC bits: the two special hit handlers.
enum : uint8_t {
    kPartSecondHandler = 0x04,
    kPartSpecialHandler = 0x20,
};
// mode values.
constexpr uint8_t kPartModeThrown = 1;

// Why a part is killed.
enum : int32_t {
    kPartKillReplaced = 0,  // a new part takes its place (a deflection)
    kPartKillSpent = 1,     // it hit something and is used up
    kPartKillTaken = 2,     // a character took it
};
