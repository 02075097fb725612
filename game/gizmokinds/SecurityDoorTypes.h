// The security-door types by name, as the character files and the ability
// masks look them up. The list is a table of names whose index is the door
// type (0 to 15 fit a character's access mask); the door system that reads
// it from its file is not built yet, so until then tests fill it.
#pragma once

#include <cstdint>

// The names in type order (null: no list).
extern const char* const* SecurityDoorTypes_Names;
extern int32_t SecurityDoorTypes_Count;
// The types' flag words in the same order (null: not loaded) and how many
// there are.
extern const uint32_t* SecurityDoorTypes_Flags;
extern int32_t SecurityDoorTypes_FlagCount;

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

// The index of the first type whose name equals `name` without regard to
// case; 0 when no type has that name, the list is empty or absent, or the
// name is null.
int32_t SecurityDoorTypes_FindIndex(const char* name);

void SecurityDoorTypesResetForTests();
