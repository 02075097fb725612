// The security-door types: read once at start-up from "Stuff\" + the types
// file's name into records kept for the life of the program. A type names
// the level objects of a door (frame, hatches, leaves), where they sit, the
// animations its user plays, its sounds and its behaviour flags. Doors and
// the character files refer to a type by its name; its index (0 to 15) is
// the bit of a character's access mask.
//
// The name and flag tables below are views of the loaded records (tests may
// fill them on their own). Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kSecurityDoorTypesMax = 16;
constexpr int32_t kSecurityDoorTypeText = 32;  // the text fields, terminator included

// Flag bits of a door type, by the names of its "flags" keyword.
enum : uint32_t {
    kSecurityDoorAlwaysDrawCharacter = 0x1,
    kSecurityDoorRedslab = 0x2,
    kSecurityDoorNoGuard = 0x4,
    kSecurityDoorCheckAccess = 0x8,
    kSecurityDoorKnockFirst = 0x10,
    kSecurityDoorUsePlayerItem = 0x20,
    kSecurityDoorAddOutPhase = 0x40,
    kSecurityDoorFadeAtEnd = 0x80,
    kSecurityDoorStickOnFail = 0x100,
    kSecurityDoorDontCloseHatch = 0x200,
    kSecurityDoorTurn180 = 0x400,
    kSecurityDoorDontRotateHatch = 0x800,
};

struct SecurityDoorType {
    char name[kSecurityDoorTypeText];
    // Special-object ids (GameSpecials_FindByName), -1 none.
    int32_t frameModel;
    int32_t leftHatchModel;
    int32_t rightHatchModel;
    int32_t leftDoorModel;
    int32_t rightDoorModel;
    QoVec hatchOffset;  // the left hatch; the right one mirrors x
    QoVec doorOffset;   // the left leaf; the right one mirrors x
    QoVec charOffset;   // where the guard stands, in the door's frame turned half round
    char bullet[kSecurityDoorTypeText];
    uint32_t flags;  // kSecurityDoor*
    char openSound[kSecurityDoorTypeText];
    char closeSound[kSecurityDoorTypeText];
    float playerOffset;  // the user's stand point, this far along the door's facing
    int16_t action;      // anim ids, -1 none
    int16_t failAction;
    int16_t keyModel;  // special-object id, -1 none
    QoVec miscOffset;
    int16_t hintId;
    void* hooks[2];
    // Set for every level by the door manager from the level's objects.
    float hatchLength;
    float hatchSpeed;
    float doorLength;
    float doorSpeed;
    int16_t openSoundId;
    int16_t closeSoundId;
    float keyModelLength;
    float keyModelSpeed;
};

// The loaded records (null: none), their count and the index of the first
// "redslab" type (SecurityDoor_DefaultType, Hatchway.h).
extern SecurityDoorType* SecurityDoorTypes_Array;
extern int32_t SecurityDoorTypes_ArrayCount;

// The names in type order (null: no list).
extern const char* const* SecurityDoorTypes_Names;
extern int32_t SecurityDoorTypes_Count;
// The types' flag words in the same order (null: not loaded) and how many
// there are.
extern const uint32_t* SecurityDoorTypes_Flags;
extern int32_t SecurityDoorTypes_FlagCount;

// Reads "Stuff\" + fileName in two passes over one handle: the first counts
// the blocks (at most 16), the second fills that many records carved from
// the arena [*cursor, *end) (no types when it has no room). A missing file
// leaves everything as it was; then the red-slab type is found again.
void SecurityDoorSys_Init(const char* fileName, uintptr_t* cursor, uintptr_t* end);

// The index of the first type whose name equals `name` without regard to
// case; 0 when no type has that name, the list is empty or absent, or the
// name is null.
int32_t SecurityDoorTypes_FindIndex(const char* name);
// The record of an index; null outside 0..count-1 or with no records.
SecurityDoorType* SecurityDoorTypes_GetByIndex(int32_t index);

void SecurityDoorTypesResetForTests();
