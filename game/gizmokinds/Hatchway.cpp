#include "game/gizmokinds/Hatchway.h"

#include "game/gizmokinds/SecurityDoorTypes.h"

constinit int32_t SecurityDoors_KindIndex = -1;
constinit int32_t SecurityDoor_DefaultType = -1;

GizmoManager* SecurityDoors_CreateManager(WorldInfo* world) {
    return new GizmoSecurityDoorManager(world, uint16_t(SecurityDoors_KindIndex));
}

GizmoBase* GizmoSecurityDoorManager::CreateGizmo(WorldInfo*, const QoVec* position, uint16_t yaw) {
    GizmoSecurityDoor* door = new GizmoSecurityDoor;
    if (!door)
        return nullptr;
    if (position)
        door->position = *position;
    door->angleY = yaw;
    door->doorType = SecurityDoor_DefaultType;
    return door;
}

void SecurityDoor_FindDefaultType() {
    SecurityDoor_DefaultType = -1;
    if (!SecurityDoorTypes_Flags)
        return;
    for (int32_t i = 0; i < SecurityDoorTypes_FlagCount; ++i) {
        if (SecurityDoorTypes_Flags[i] & kSecurityDoorRedslab) {
            SecurityDoor_DefaultType = i;
            return;
        }
    }
}

void HatchwayResetForTests() {
    SecurityDoors_KindIndex = -1;
    SecurityDoor_DefaultType = -1;
}
