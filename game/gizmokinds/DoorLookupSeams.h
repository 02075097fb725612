// The door gizmos as the level streaming and the characters' frame ask about
// them, before the door kind exists: a door by name, a door's destination
// level, the destination of the door nearest to a point, and the characters
// the door manager checks. No level has doors yet: the lookups answer null
// and -1 unless a test installs doors, and no character counts for the doors
// unless a test says so.
#pragma once

#include <cstdint>

struct GameObject;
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

// Whether the door manager handles the character (false unless a test sets
// Doors_CharacterAnswer); the manager then checks it (Doors_CheckCharacter:
// no effect yet, noted in the seam log and counted in Doors_CharacterChecks).
bool Door_CharacterCounts(const GameObject* character);
void Doors_CheckCharacter(GameObject* character);
extern bool Doors_CharacterAnswer;
extern int32_t Doors_CharacterChecks;

// Tests: the doors every world answers with.
void DoorLookupSetForTests(GizmoDoor* doors, int32_t count);
void DoorLookupResetForTests();
