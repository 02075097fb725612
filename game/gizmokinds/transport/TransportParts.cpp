/*
 * Looks a level special up by name and falls back to making one from the level scene.
 */
#include "game/gizmokinds/transport/TransportParts.h"

#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelBorrow.h"

ZuboSpecial* Transport_LevelSpecial(WorldInfo* world, const char* name) {
    auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
    if (!list || !name)
        return nullptr;
    // Must come before the make call, or a special already listed could be made twice.
    if (ZuboSpecial* listed = Level_FindSpecial(nullptr, world, name))
        return listed;
    return Gizmos_MakeSpecialObject(list, world->levelScene, name, nullptr, nullptr, nullptr);
}
