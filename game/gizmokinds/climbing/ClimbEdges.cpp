#include "game/gizmokinds/climbing/ClimbEdges.h"

#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"

uint32_t GizmoClimb_OwnerWord(const void* owner) {
    return uint32_t(reinterpret_cast<uintptr_t>(owner));
}

void GizmoClimb_SetEdgesOpen(AIManager* ai, const void* owner, int32_t on) {
    if (!ai || !owner)
        return;
    ConvexEdgePtrList list;
    ai->CollectEdges(&list, 0, GizmoClimb_OwnerWord(owner));
    if (on)
        list.ClearEdgeFlags(kClimbEdgeBlocked);
    else
        list.SetEdgeFlags(kClimbEdgeBlocked);
    EdgeList_Clear(&list);
}

void* GizmoClimb_AddArea(AIManager* ai, const QoVec* points, int32_t count, const char* name,
                         const void* owner) {
    if (!ai || !points || count < 3)
        return nullptr;
    VuVec at[8];
    CMList<VuVec*> loop;
    for (int32_t i = 0; i < count && i < 8; ++i) {
        at[i] = VuVecMake(points[i].x, points[i].y, points[i].z);
        loop.AddTail(&at[i]);
    }
    void* area = ai->AddCustomNode(loop, name, GizmoClimb_OwnerWord(owner));
    loop.Clear();
    return area;
}
