#include "game/gizmokinds/SecurityDoorTypes.h"

#include "davade/qocore/qostr.h"

constinit const char* const* SecurityDoorTypes_Names = nullptr;
constinit int32_t SecurityDoorTypes_Count = 0;
constinit const uint32_t* SecurityDoorTypes_Flags = nullptr;
constinit int32_t SecurityDoorTypes_FlagCount = 0;

int32_t SecurityDoorTypes_FindIndex(const char* name) {
    const int32_t index = QoStrFindInList(SecurityDoorTypes_Names, SecurityDoorTypes_Count, name);
    return index < 0 ? 0 : index;
}

void SecurityDoorTypesResetForTests() {
    SecurityDoorTypes_Names = nullptr;
    SecurityDoorTypes_Count = 0;
    SecurityDoorTypes_Flags = nullptr;
    SecurityDoorTypes_FlagCount = 0;
}
