// What the ledge and ladder kinds do with the level's AI graph: the edges a
// gizmo owns opened or blocked, and the small areas of ledges.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class AIManager;
class GizmoBase;

// The AI edge flag of a closed edge.
constexpr uint32_t kClimbEdgeBlocked = 0x80000000u;

// The owner word the AI graph keeps for a gizmo.
uint32_t GizmoClimb_OwnerWord(const void* owner);
// Clears (on) or sets (off) the blocking flag of every edge of the AI
// manager's graphs that the owner owns; nothing without a manager.
void GizmoClimb_SetEdgesOpen(AIManager* ai, const void* owner, int32_t on);
// The ledge links' flag words: F the ledge move alone, F' with the jump.
uint32_t GizmoClimb_LedgeLinkFlags(bool withJump);
// The links of a ledge's area (node) to the ground below it (both ways when
// the drop is under 2.2 link heights), to the ground around it within a
// link height and to the ledges above within 0.4, all named after the
// ledge in an edge group of their own. isLedge tells the owner words of
// the kind's ledges.
template <typename IsLedge>
int32_t GizmoClimb_LinkLedge(AIManager* ai, const GizmoBase* ledge, void* node, IsLedge isLedge);
// The non-template part: isLedge as a function with its context. Both
// answer the number of links made.
int32_t GizmoClimb_LinkLedgeWith(AIManager* ai, const GizmoBase* ledge, void* node,
                                 bool (*isLedge)(const void* context, const void* owner),
                                 const void* context);
template <typename IsLedge>
int32_t GizmoClimb_LinkLedge(AIManager* ai, const GizmoBase* ledge, void* node, IsLedge isLedge) {
    return GizmoClimb_LinkLedgeWith(
        ai, ledge, node,
        [](const void* context, const void* owner) {
            return (*static_cast<const IsLedge*>(context))(owner) != nullptr;
        },
        &isLedge);
}

// An area of the first graph from a loop of points, named and owned; null
// for fewer than three points or without a graph.
void* GizmoClimb_AddArea(AIManager* ai, const QoVec* points, int32_t count, const char* name,
                         const void* owner);
