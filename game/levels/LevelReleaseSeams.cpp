#include "game/levels/LevelReleaseSeams.h"

#include "davade/qocore/qoseams.h"

void LevelMessages_Free(WorldInfo*) { QoSeamCall("LevelMessages_Free"); }
void SceneObjects_Free(WorldInfo*) { QoSeamCall("SceneObjects_Free"); }
void LevelUserObject_Destroy(void* object) {
    if (object)
        QoSeamCall("LevelUserObject_Destroy");
}
void LevelResourceEntry_Release(WorldInfo*) { QoSeamCall("LevelResourceEntry_Release"); }
