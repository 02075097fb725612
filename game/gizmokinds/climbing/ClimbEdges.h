// What the ledge and ladder kinds do with the level's AI graph: the edges a
// gizmo owns opened or blocked, and the small areas of ledges.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class AIManager;

// The AI edge flag of a closed edge.
constexpr uint32_t kClimbEdgeBlocked = 0x80000000u;

// The owner word the AI graph keeps for a gizmo.
uint32_t GizmoClimb_OwnerWord(const void* owner);
// Clears (on) or sets (off) the blocking flag of every edge of the AI
// manager's graphs that the owner owns; nothing without a manager.
void GizmoClimb_SetEdgesOpen(AIManager* ai, const void* owner, int32_t on);
// An area of the first graph from a loop of points, named and owned; null
// for fewer than three points or without a graph.
void* GizmoClimb_AddArea(AIManager* ai, const QoVec* points, int32_t count, const char* name,
                         const void* owner);
