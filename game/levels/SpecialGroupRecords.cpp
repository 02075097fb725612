/*
 * Gives the gizmo list and the animation-set records bodies that keep nothing: adding yields null,
 * lookups find nothing and saving writes nothing.
 */
#include "game/levels/SpecialGroupRecords.h"

#include "game/levels/SpecialGroups.h"

constinit int32_t GizmoList_Unresolved = 0;

GizmoList::~GizmoList() = default;
GizmoListItem* GizmoList::Add(GizmoBase*, int32_t) { return nullptr; }
int32_t GizmoList::Contains(const GizmoBase*) const { return 0; }
GizmoListItem* GizmoList::FindItem(const GizmoBase*) const { return nullptr; }
int32_t GizmoList::Remove(const GizmoBase*) { return 0; }
void GizmoList::Resolve(GizmoSet*) {}
GizmoList::Node* GizmoList::RemoveNode(Node*) { return nullptr; }
void GizmoList::Save() const {}
// Gives -1 where GameAnimSet_Load gives 0, so one test for zero does not cover both loads.
int32_t GizmoList::Load() { return -1; }

void GameAnimSet_Save(const GameAnimSet*, GameAnimObjDataFn, void*) {}
int32_t GameAnimSet_Load(GameAnimSet*, WorldInfo*, GameAnimObjDataFn, void*, const void*,
                         const void*) {
    return 0;
}
void SpecialGroupRecordsResetForTests() {}
