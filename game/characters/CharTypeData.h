// The per-type game-data block (CharTypeInfo::gameData, kCharTypeGameDataBytes
// bytes, zeroed at creation): the fields the character lists and icons read.
// The character definition files fill them.
#pragma once

#include <cstdint>

#include "game/characters/CharTypes.h"

// The customiser part block of a customisable type: the character type of its
// face model (-1 none).
struct SuperCharParts {
    int16_t faceType;
};

// Flag bits of the type's flag words.
constexpr uint32_t kCharTypeHasWhip = 1u << 9;    // flag word 2: "has_whip"
constexpr uint32_t kCharTypeHasCloak = 1u << 26;  // flag word 4: "has_cloak"

struct CharTypeData {
    uint8_t group;  // the skin group, 255 none
    uint8_t spare[3];
    uint32_t flagWords[5];    // flag words 1 to 5
    int16_t alterEgo;         // the secondary model's type, 0 or -1 none
    int16_t whipType;         // the whip model's type, -1 none
    int8_t polygonJoints[4];  // the joints of the joint polygon, -1 none
    SuperCharParts* parts;    // null: not customisable
    uint32_t sceneData[3];    // per-level scene data, cleared with the level
    uint8_t sceneMarker;      // set while the level holds a scene of the type
    // Super-carry: whether the type may lift super-carry items, its turn
    // speed while carrying (used when the flag is set), jumping with items,
    // its walk speed and gravity (negative), and the grip: the count (0 to
    // 2) of hand locators it grips items at, their slots in the locator
    // table, and the table of locator numbers.
    int32_t maySuperCarry;
    float superCarryTurnSpeed;
    uint8_t hasSuperCarryTurnSpeed;
    uint8_t jumpWithItems;
    uint8_t gripLocatorCount;
    uint8_t gripSlots[2];
    uint8_t locatorTable[16];
    float walkSpeed;
    float gravity;
    // The costume variant (255 none), the security-door type it is (255
    // none) and the door types it may open (bit n: type n; 0xFFFF every
    // door), from the definition file's game keywords.
    uint8_t variant;
    uint8_t securityType;
    uint16_t securityAccess;
    // The ability bits doors and gizmos test (CharTypes_BuildAbilityMasks)
    // and the 16 character-group bits (CharGroups_Build).
    uint32_t abilityMask;
    uint16_t groupBits;
    uint8_t footprints;  // the footprint switch: the type leaves HUD footprints
    // What loose parts read: whether they pass its characters by, whether
    // its characters raise dust, how hard a hit pushes and leans them, its
    // running speed, and the reaction a block plays (only with
    // hasBlockReaction set: the zeroed block plays none).
    uint8_t ignoresParts;
    uint8_t makesDust;
    uint8_t hasBlockReaction;
    float pushStrength;
    float runSpeed;
    int32_t blockReaction;
};
static_assert(sizeof(CharTypeData) <= kCharTypeGameDataBytes);

// The type's game-data block; null for a null type or one without a block.
inline CharTypeData* CharType_Data(const CharTypeInfo* type) {
    return type ? static_cast<CharTypeData*>(type->gameData) : nullptr;
}
