#include "game/gizmos/GizmoSysLoad.h"

#include "game/flow/gameflow.h"
#include "game/gizmos/WareGizmo.h"
#include "game/levels/LevelBorrow.h"

void PlayerItemTypes_Apply(WorldInfo* world, GizItemTypeList* itemTypes) {
    if (!itemTypes)
        return;
    ZuboSetCollection* lists[2] = {
        world ? static_cast<ZuboSetCollection*>(world->zuboSets) : nullptr, ZuboSetCollection_Area};
    for (ZuboSetCollection* c : lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            if (n->set && n->set->playerItemTypes == itemTypes) {
                GizItems_MakeSetItems(world, n->set);
                return;
            }
}
