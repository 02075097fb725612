// What the climb helpers read of the level before the level's navigation
// data and helper gizmos exist: the level scene's climb connections and the
// helper gizmos, both tables the game (or a test) fills; empty at start, so
// a level has neither.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// A climb connection: its two ends and its two flag words.
struct ClimbConnection {
    QoVec ends[2];
    uint32_t flags[2];
};
constexpr int32_t kClimbConnectionsMax = 32;
extern ClimbConnection ClimbConnections_Table[kClimbConnectionsMax];
extern int32_t ClimbConnections_Count;

// A gizmo of the climb-helper kind: its position and turn about Y.
struct ClimbHelperGizmo {
    QoVec pos;
    uint16_t angle;
};
constexpr int32_t kClimbHelperGizmosMax = 32;
extern ClimbHelperGizmo ClimbHelperGizmos_Table[kClimbHelperGizmosMax];
extern int32_t ClimbHelperGizmos_Count;

// The level's climb connections; their number (0 for a null level or out).
int32_t Level_ClimbConnections(const WorldInfo* level, const ClimbConnection** out);
// The helper gizmo nearest to point within radius, null when none.
const ClimbHelperGizmo* ClimbHelperGizmo_FindNearest(const WorldInfo* level, const QoVec* point,
                                                     float radius);

void ClimbHelperSeamsResetForTests();
