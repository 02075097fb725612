#include "game/gizmokinds/SecurityDoorTypes.h"

#include "davade/qocore/qostr.h"

constinit const char* const* SecurityDoorTypes_Names = nullptr;
constinit int32_t SecurityDoorTypes_Count = 0;

int32_t SecurityDoorTypes_FindIndex(const char* name) {
    if (!name || !SecurityDoorTypes_Names)
        return 0;
    for (int32_t i = 0; i < SecurityDoorTypes_Count; ++i) {
        const char* type = SecurityDoorTypes_Names[i];
        if (type && QoStrICmp(type, name) == 0)
            return i;
    }
    return 0;
}

void SecurityDoorTypesResetForTests() {
    SecurityDoorTypes_Names = nullptr;
    SecurityDoorTypes_Count = 0;
}
