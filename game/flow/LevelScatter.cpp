#include "game/flow/LevelScatter.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Effects/ScatterGroups.h"
#include "dovidaz/Effects/ScatterPlacements.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

#include <cstdio>

void LevelScatter_Load(WorldInfo* world) {
    if (!world)
        return;
    LevelScatter_Release(world);
    char file[sizeof world->levelPath + 8];
    const int n = std::snprintf(file, sizeof file, "%s.sct", world->levelPath);
    if (n < 0 || n >= int(sizeof file) || !world->levelScene || !QoFileExistsBool(file))
        return;
    const int32_t slot =
        Scatter_Load(file, world->levelScene, &world->arenaCursor, world->arenaEnd);
    char line[256];
    if (slot < 0) {
        std::snprintf(line, sizeof line, "scatter %s: refused\n", file);
    } else {
        Scatter_UseSlot(slot, world->levelScene);
        const ScatterSlot* s = Scatter_GetSlot(slot);
        std::snprintf(line, sizeof line, "scatter %s: slot %d, %d copies\n", file, int(slot),
                      int(s ? s->copies : 0));
    }
    QoDebugPrint(line);
    world->scatterSlot = slot;
}

void LevelScatter_Release(WorldInfo* world) {
    if (!world || world->scatterSlot < 0)
        return;
    Scatter_UnloadSlot(world->scatterSlot);
    world->scatterSlot = -1;
}

void LevelScatter_Update(WorldInfo* world) {
    if (!world || world->scatterSlot < 0)
        return;
    Scatter_BuildSlot(world->scatterSlot);
    const QoVec* positions[kScatterPositions] = {};
    for (int32_t i = 0; i < 2; ++i)
        if (const GameObject* ch = CurrentPlayerChar[i])
            positions[i] = &ch->pos;
    Scatter_UpdateSway(positions);
    Scatter_UpdateStaticBodies(positions);
}

void LevelScatter_Draw() {
    Scatter_DrawStatic();
    Scatter_DrawSway();
}
