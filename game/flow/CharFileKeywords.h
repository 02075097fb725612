// The game's own keywords of the character definition files, which give a
// character type its costume variant, the security-door type it is and the
// security doors it may open; and the ability masks folded from those and
// from the roster and type flags once everything is loaded.
#pragma once

#include "davade/qofile/qofpar.h"

#include <cstdint>

struct CharTypeData;

// The game data of the character type whose definition file is being read:
// the definition reader sets it before it reads a type's file with
// CharFile_GameKeywords pushed, and clears it after. While it is null the
// keywords read their word and change nothing.
extern CharTypeData* CharFile_CurrentData;

// "variant" word: "off" (any case) gives 255 (none); any other word the
// variant number of that name (Variants_FindByName; 255 for an unknown
// name).
// "security_type" word and "security_guard" word: the index of the
// security-door type of that name (0 when the list lacks it; 255 for an
// index too big for the byte); "off" gives 255.
// "security_access" word: sets the bit of the named door type in the access
// mask (type 0 when the list lacks it; a type of 16 or more sets nothing,
// the mask holds types 0 to 15); "off" gives every door (0xFFFF).
// A keyword without a word does nothing. Ended by a null keyword.
extern const QoFParCommand CharFile_GameKeywords[5];

// CharTypeData::abilityMask bits besides the roster's and the flags': the
// type may open the "LoveHearts" doors, the "NoDoor" doors.
enum : uint32_t {
    kCharAbilityLoveHeartsDoor = 0x10000,
    kCharAbilityNoDoor = 0x20000,
};
// The ability bits the game uses (CharTypes_BuildAbilityMasks sets it).
constexpr uint32_t kCharAbilitiesUsed = 0x3FFFF;
extern uint32_t CharAbilities_InUse;

// Sets CharAbilities_InUse, then ORs into the ability mask of every loaded
// character type (the character list, CharList_Get) whose roster entry is
// not hidden: bits from the roster entry's abilities, from the type's flag
// words and flag byte, and the two door bits when the type's access mask has
// the bit of the door type named "LoveHearts" or "NoDoor" (type 0 when the
// list lacks the name; 0xFFFF opens every type, also one past the mask's 16
// bits).
// A type outside the roster counts as not hidden; a type without game data
// is passed over.
void CharTypes_BuildAbilityMasks();

void CharFileKeywordsResetForTests();
