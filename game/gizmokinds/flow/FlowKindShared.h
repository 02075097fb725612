// What the gizmo kinds of the flow graph share: their descriptors, the start
// of a copy, the names of the gizmos the flow-box reader makes, and the
// active and visible bits of their progress records.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class GizmoProgressItem;
struct GizmoTypeDesc;

// The defaults with the kind's type name, tag, manager and flags; the output
// callbacks of light-weight records are cleared (the kind's gizmos answer
// for themselves). *index takes the kind's index.
void FlowKind_Describe(GizmoTypeDesc* desc, int32_t kind, int32_t* index, const char* typeName,
                       const char* prefix, GizmoManager* (*createManager)(WorldInfo*),
                       uint32_t flags);

// The start of a kind's CloneGizmo: null without a world or a source of the
// kind's class T, else a new gizmo of the manager at the position and yaw
// (*from: the source as a T).
template <class T>
T* FlowKind_CloneStart(GizmoManager* manager, WorldInfo* world, GizmoBase* source,
                       const QoVec* position, uint16_t yaw, T** from) {
    *from = dynamic_cast<T*>(source);
    if (!world || !*from)
        return nullptr;
    return static_cast<T*>(manager->AddGizmo(world, position, yaw, 0));
}

// A made gizmo's name: cut to the name field, made unique in the set when
// another gizmo has it; empty when it cannot be made unique.
void FlowGizmo_NameMade(GizmoSet* set, int32_t kind, GizmoBase* gizmo, const char* name);

// Bit i of each array (when given) from the active and visible bits of the
// manager's i-th gizmo, and back.
void FlowKind_StoreStateBits(const GizmoManager* manager, GizmoProgressItem* active,
                             GizmoProgressItem* visible);
void FlowKind_RestoreStateBits(GizmoBase* gizmo, int32_t i, const GizmoProgressItem* active,
                               const GizmoProgressItem* visible);
