// What AI scripts ask of the hint system and the hub guide before either
// exists: the hint shown now, a hint's id by name, whether a hint is
// available or complete, and the hub guide's active tasks and current task
// waypoint. Each answers "none" until the real systems replace it; the
// words below let tests stand in for them.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The id of the hint shown now (-1 none).
int32_t Hint_CurrentId();
// The id of the hint of that name; -1 for no name or no such hint.
int32_t Hint_FindIdByName(const char* name);
// Whether the hint of that id is available now (false for -1).
bool Hint_IsAvailable(int32_t id);
// Non-zero when the hint of that number is complete (never for 0).
int32_t Hint_IsComplete(int32_t hint);

// The hub guide's tasks that are active (0: the guide has no task).
int32_t HubGuide_ActiveTaskCount();
// The current task's waypoint; null when there is none.
const QoVec* HubGuide_CurrentWaypoint();

// The stand-ins' answers: no hint shown, none named, none available or
// complete, no task and no waypoint at start.
struct PlaceQueryWords {
    int32_t currentHint;
    int32_t activeTasks;
    bool hasWaypoint;
    QoVec waypoint;
};
extern PlaceQueryWords PlaceQuery;

void PlaceQuerySeamsResetForTests();
