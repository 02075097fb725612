// The security-door gizmo kind: its gizmo and manager classes (both taken
// from the framework pool and given back with their own class size), the
// kind's registry index and manager factory, and the default door type.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct WorldInfo;

class GizmoSecurityDoor : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSecurityDoor, g_frameworkPool)

    int32_t doorType = -1;  // its door type (SecurityDoorTypes), -1 none
};

class GizmoSecurityDoorManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSecurityDoorManager, g_frameworkPool)

    GizmoSecurityDoorManager(WorldInfo* world, uint16_t kindIndex)
        : GizmoManager(world, kindIndex) {}
    // A new door at the position and heading with the default door type;
    // null when the pool has no room.
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
};

// The registry index of the security-door kind (-1 until the kind
// registers; the kind's describe function sets it).
extern int32_t SecurityDoors_KindIndex;
// The kind's manager factory: a new manager of SecurityDoors_KindIndex for
// the world; null when the pool has no room.
GizmoManager* SecurityDoors_CreateManager(WorldInfo* world);

// The default door type: -1 at start.
extern int32_t SecurityDoor_DefaultType;
// Sets the default type to -1, then, when a type table is loaded, to the
// first type in file order with the "redslab" flag.
void SecurityDoor_FindDefaultType();

void HatchwayResetForTests();
