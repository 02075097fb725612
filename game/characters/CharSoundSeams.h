// What the level's sound list asks of the character types before their game
// records carry sounds: each type's sound record, whether
// its control routine makes droppings, and the level's suit records. Each
// answers from CharSound_Answers ("none" at start; tests fill it).
#pragma once

#include <cstdint>

struct CharTypeInfo;
struct WorldInfo;

constexpr int32_t kCharFirstSoundSlots = 3;
constexpr int32_t kCharFurtherSoundSlots = 18;
constexpr int32_t kCharExtraSounds = 6;

// Bits of CharTypeSounds::flags: the type's character and game-record flags
// that bring game sounds.
enum : uint32_t {
    kCharSoundVehicle = 1u << 0,  // the vehicle character flag (0x2000)
    kCharSound206 = 1u << 1,
    kCharSound130 = 1u << 2,
    kCharSound131 = 1u << 3,
    kCharSound132 = 1u << 4,
    kCharSound133 = 1u << 5,
    kCharSound134 = 1u << 6,
    kCharSound196 = 1u << 7,
    kCharSound199 = 1u << 8,
    kCharSoundTowCable = 1u << 9,
    kCharSound115 = 1u << 10,
    kCharSound116 = 1u << 11,
    kCharSound117 = 1u << 12,
    kCharSound118 = 1u << 13,
    kCharSound166 = 1u << 14,
    kCharSound170 = 1u << 15,
    kCharSound224 = 1u << 16,
    kCharSound223 = 1u << 17,
};

// A type's sounds: its sound slots and extra sound list (engine sample ids,
// -1 empty) and the flags above.
struct CharTypeSounds {
    uint32_t flags;
    int32_t firstSlots[kCharFirstSoundSlots];
    int32_t furtherSlots[kCharFurtherSoundSlots];
    int32_t extra[kCharExtraSounds];  // ends at the first -1
};

// A suit record of a level: its two kind letters.
struct LevelSuitRecord {
    char kind[2];
};

struct CharSoundAnswers {
    // Per type id: the sound record (null none) and droppings switch. Types
    // at or past typeCount have none. (The horn is Char_GetBeepSfx,
    // game/interactions/GameSfx.h.)
    const CharTypeSounds* const* sounds;
    const uint8_t* makesDroppings;
    int32_t typeCount;
    const LevelSuitRecord* suits;
    int32_t suitCount;
};
extern CharSoundAnswers CharSound_Answers;

// The type's sound record; null for none.
const CharTypeSounds* CharType_GetSounds(const CharTypeInfo* type);
// Whether the type's control routine is the droppings-making routine.
bool CharType_MakesDroppings(const CharTypeInfo* type);
// The level's suit records; *count of them (null and 0 for none).
const LevelSuitRecord* Level_SuitRecords(const WorldInfo* world, int32_t* count);

void CharSoundSeamsResetForTests();
