// The door gizmos as the level streaming asks about them, before the door
// kind exists: a door by name, a door's destination level, and the
// destination of the door nearest to a point. No level has doors yet: the
// lookups answer null and -1 unless a test installs doors.
#pragma once

#include <cstdint>

struct QoVec;
struct WorldInfo;

struct GizmoDoor {
    const char* name;
    int32_t destinationLevel;  // -1 none
    float x, y, z;             // the door's position
};

// The world's door of that name (case ignored); null when none.
GizmoDoor* Doors_FindByName(WorldInfo* world, const char* name);
// The door's destination level index; -1 for none or a null door.
int32_t Door_DestinationLevel(const GizmoDoor* door);
// Whether the world has door gizmos.
bool Doors_Exist(const WorldInfo* world);
// The destination of the door nearest to `point` within `range`; -1 when
// there is none.
int32_t Doors_NearestDestination(WorldInfo* world, const QoVec* point, float range);

// Tests: the doors every world answers with.
void DoorLookupSetForTests(GizmoDoor* doors, int32_t count);
void DoorLookupResetForTests();
