/*
 * Answers hint and hub guide queries, partly from PlaceQuery and partly with fixed values.
 */
#include "game/hud/PlaceQuerySeams.h"

PlaceQueryWords PlaceQuery = {-1, 0, false, {}};

int32_t Hint_CurrentId() { return PlaceQuery.currentHint; }

int32_t Hint_FindIdByName(const char*) { return -1; }

bool Hint_IsAvailable(int32_t) { return false; }

int32_t Hint_IsComplete(int32_t) { return 0; }

int32_t HubGuide_ActiveTaskCount() { return PlaceQuery.activeTasks; }

const QoVec* HubGuide_CurrentWaypoint() {
    // Points into PlaceQuery itself, so later writes to the waypoint show through it.
    return PlaceQuery.hasWaypoint ? &PlaceQuery.waypoint : nullptr;
}

void PlaceQuerySeamsResetForTests() { PlaceQuery = {-1, 0, false, {}}; }
