/*
 * Runs a level's scatter from load to release. Loading leaves a slot index in world->scatterSlot,
 * and that index is the state the other steps share: while it is below zero, updating and
 * releasing do nothing. The build waits for the first update, which also starts the tick count
 * behind the two log lines. An old slot has to go back before a new load, so the loader releases
 * it itself.
 */
#include "game/flow/LevelScatter.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Effects/ScatterGroups.h"
#include "dovidaz/Effects/ScatterPlacements.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

#include <cstdio>

namespace {

// Ticks since the level's slot was built, -1 for none; the sway is reported
// after 30 and 90 of them.
constinit int32_t g_levelScatterTicks = -1;

void LevelScatter_report() {
    if (g_levelScatterTicks < 0)
        return;
    // The build sets the count to 0 and this runs in the same update, so the build's own tick is
    // already number 1.
    const int32_t ticks = ++g_levelScatterTicks;
    if (ticks != 30 && ticks != 90)
        return;
    int32_t count = 0, drawn = 0, used = 0, copies = 0;
    double bendX = 0.0, bendZ = 0.0;
    const SwayScatterGroup* groups = Scatter_SwayGroups(&count);
    for (int32_t i = 0; groups && i < count; ++i) {
        const SwayScatterGroup& g = groups[i];
        if (!g.inUse)
            continue;
        ++used;
        drawn += g.drawn ? 1 : 0;
        for (int32_t c = 0; c < g.count; ++c) {
            bendX += g.matrices[c].m[1][0];
            bendZ += g.matrices[c].m[1][2];
        }
        copies += g.count;
    }
    char line[200];
    // With no copies the means print as 0 instead of dividing by zero.
    std::snprintf(line, sizeof line,
                  "scatter sway after %d ticks: %d of %d groups drawn, %d copies, mean bend "
                  "%.4f %.4f\n",
                  int(ticks), int(drawn), int(used), int(copies), copies ? bendX / copies : 0.0,
                  copies ? bendZ / copies : 0.0);
    QoDebugPrint(line);
    if (ticks == 90)
        g_levelScatterTicks = -1;
}

}  // namespace

void LevelScatter_Load(WorldInfo* world) {
    if (!world)
        return;
    LevelScatter_Release(world);
    char file[sizeof world->levelPath + 8];
    const int n = std::snprintf(file, sizeof file, "%s.sct", world->levelPath);
    // A path that does not fit, a level without a scene and a missing file all end the load here,
    // with no slot held after the release above.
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
    // A refused file stores its negative result too, which the other calls read as no slot.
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
    const ScatterSlot* slot = Scatter_GetSlot(world->scatterSlot);
    if (slot && !slot->built) {
        Scatter_BuildSlot(world->scatterSlot);
        g_levelScatterTicks = 0;
    }
    // Entries without a player character stay null, so an entry's index is still the player's.
    const QoVec* positions[kScatterPositions] = {};
    for (int32_t i = 0; i < 2; ++i)
        if (const GameObject* ch = CurrentPlayerChar[i])
            positions[i] = &ch->pos;
    Scatter_UpdateSway(positions);
    Scatter_UpdateStaticBodies(positions);
    LevelScatter_report();
}

void LevelScatter_Draw() {
    Scatter_DrawStatic();
    Scatter_DrawSway();
}
