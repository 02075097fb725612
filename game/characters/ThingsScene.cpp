/*
 * Loads one scene file into a caller's arena and publishes it in ThingsScene only once the load
 * has succeeded.
 */
#include "game/characters/ThingsScene.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "game/flow/GameTopLevel.h"

#include <cstdio>

const char* const kThingsSceneFile = "stuff\\things.gsc";

void LoadThingsScene(uintptr_t* cursor, uintptr_t* end) {
    ThingsScene = nullptr;
    if (!cursor || !end)
        return;
    // Taken before the alignment, so a failed load also gives back the padding: a cursor at 0x1008
    // moves to 0x1010 for the load and returns to 0x1008.
    const uintptr_t before = *cursor;
    QoScene* scene = nullptr;
    if (QoArenaAlign(cursor, *end, 16)) {
        const QoAllocDesc desc = QoAllocatorArena(cursor, *end);
        scene = QoSceneLoadNamed(kThingsSceneFile, &desc);
    }
    if (!scene) {
        *cursor = before;  // a failed load keeps nothing of what it took
        QoWarning("things scene: %s did not load; nothing is found in it\n", kThingsSceneFile);
        return;
    }
    ThingsScene = scene;
    char line[160];
    std::snprintf(line, sizeof line, "things scene: %s, %d specials\n", kThingsSceneFile,
                  int(scene->specialCount));
    QoDebugPrint(line);
}
