/*
 * Fills type descriptors, names new gizmos and moves the active and visible flags between gizmos
 * and progress bit arrays for the flow-graph kinds. Storing walks a manager's whole list, while
 * restoring handles one gizmo, so its caller must pass the index the gizmo has in that same list
 * order.
 */
#include "game/gizmokinds/flow/FlowKindShared.h"

#include "davade/qocore/qostr.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"

void FlowKind_Describe(GizmoTypeDesc* desc, int32_t kind, int32_t* index, const char* typeName,
                       const char* prefix, GizmoManager* (*createManager)(WorldInfo*),
                       uint32_t flags) {
    *desc = GizmoType_Defaults;
    desc->typeName = typeName;
    desc->prefix = prefix;
    desc->word = 0;
    GizmoTypeCallbacks& c = desc->callbacks;
    c.createManager = createManager;
    c.getOutput = nullptr;
    c.getOutputName = nullptr;
    c.getOutputCount = nullptr;
    c.flags = flags;
    *index = kind;
}

void FlowGizmo_NameMade(GizmoSet* set, int32_t kind, GizmoBase* g, const char* name) {
    QoStrNCpy(g->name, name ? name : "", kGizmoNameSize);
    // An empty name may occur on any number of gizmos, so it skips the uniqueness step.
    if (!g->name[0] || Gizmos_IsNameUnique(set, g->name))
        return;
    const GizmoTypeRecord* record = GizmoTypes_Get(kind);
    char unique[kGizmoNameSize];
    // A name that cannot be made unique is not kept: two gizmos of one name
    // would make every look-up by that name ambiguous.
    if (Gizmos_MakeUniqueName(set, record ? record->prefix : "", g->name, unique, kGizmoNameSize))
        QoStrNCpy(g->name, unique, kGizmoNameSize);
    else
        g->name[0] = 0;
}

void FlowKind_StoreStateBits(const GizmoManager* manager, GizmoProgressItem* active,
                             GizmoProgressItem* visible) {
    int32_t i = 0;
    // i advances for every gizmo, whatever its flags: bit 2 belongs to the third gizmo in the
    // list.
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next(), ++i) {
        if (active)
            active->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (visible)
            visible->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void FlowKind_RestoreStateBits(GizmoBase* g, int32_t i, const GizmoProgressItem* active,
                               const GizmoProgressItem* visible) {
    // A null array leaves its flag as it stands, so either state can be restored alone.
    if (active)
        g->flags = uint16_t(active->GetBit(i) ? g->flags | kGizmoActive : g->flags & ~kGizmoActive);
    if (visible)
        g->flags =
            uint16_t(visible->GetBit(i) ? g->flags | kGizmoVisible : g->flags & ~kGizmoVisible);
}
