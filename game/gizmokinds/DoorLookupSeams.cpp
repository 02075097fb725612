/*
 * Answers door queries from one array that DoorLookupSetForTests installs; until then the count is
 * 0, so a name search gives null and a distance search gives -1. The world argument only has to be
 * non-null, since the same doors answer for every world.
 */
#include "game/gizmokinds/DoorLookupSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qotypes.h"

#include <strings.h>

namespace {

// Borrowed, not copied: the installed array must outlive the lookups, and the pointers returned by
// name point into it.
constinit GizmoDoor* g_doors = nullptr;
constinit int32_t g_count = 0;

}  // namespace

GizmoDoor* Doors_FindByName(WorldInfo* world, const char* name) {
    if (!world || !name || !*name)
        return nullptr;
    for (int32_t i = 0; i < g_count; ++i)
        if (g_doors[i].name && strcasecmp(g_doors[i].name, name) == 0)
            return &g_doors[i];
    return nullptr;
}

int32_t Door_DestinationLevel(const GizmoDoor* door) { return door ? door->destinationLevel : -1; }

bool Doors_Exist(const WorldInfo* world) { return world && g_count > 0; }

int32_t Doors_NearestDestination(WorldInfo* world, const QoVec* point, float range) {
    if (!world || !point)
        return -1;
    const GizmoDoor* nearest = nullptr;
    // Squared distances avoid a square root. With range 5, a door offset by (3, 0, 4) gives 25 <=
    // 25 and counts; on a tie the later door wins.
    float best = range * range;
    for (int32_t i = 0; i < g_count; ++i) {
        const float dx = g_doors[i].x - point->x;
        const float dy = g_doors[i].y - point->y;
        const float dz = g_doors[i].z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d <= best) {
            best = d;
            nearest = &g_doors[i];
        }
    }
    return Door_DestinationLevel(nearest);
}

constinit bool Doors_CharacterAnswer = false;
constinit int32_t Doors_CharacterChecks = 0;

bool Door_CharacterCounts(const GameObject* character) {
    return character && Doors_CharacterAnswer;
}

void Doors_CheckCharacter(GameObject*) {
    QoSeamCall("Doors_CheckCharacter");
    ++Doors_CharacterChecks;
}

void DoorLookupSetForTests(GizmoDoor* doors, int32_t count) {
    g_doors = doors;
    g_count = doors ? count : 0;
}

void DoorLookupResetForTests() {
    DoorLookupSetForTests(nullptr, 0);
    Doors_CharacterAnswer = false;
    Doors_CharacterChecks = 0;
}
