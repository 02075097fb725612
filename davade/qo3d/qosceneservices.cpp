#include "davade/qo3d/qosceneservices.h"

namespace {

constexpr int32_t kSceneSvcCapacity = 256;

constinit QoSceneServiceRecord g_sceneSvcRecords[kSceneSvcCapacity] = {};
constinit int32_t g_sceneSvcWritten = 0;
constinit int32_t g_sceneSvcTaken = 0;

void SceneSvcRecord(QoSceneServiceCall call, const void* subject) {
    if (g_sceneSvcWritten < kSceneSvcCapacity)
        g_sceneSvcRecords[g_sceneSvcWritten++] = {call, subject};
}

}  // namespace

void QoPostFxPrepareSceneList(void* list) { SceneSvcRecord(kQoSvcPostListPrepare, list); }
void QoPostFxReleaseSceneList(void* list) { SceneSvcRecord(kQoSvcPostListRelease, list); }
void QoPostFxFixupScene(void* scene) { SceneSvcRecord(kQoSvcPostFixupScene, scene); }
void QoSceneRendererFixupLinked(void* records) {
    SceneSvcRecord(kQoSvcRendererFixupLinked, records);
}
void QoSceneRendererFixupScene(void* scene) { SceneSvcRecord(kQoSvcRendererFixupScene, scene); }
void QoSceneRendererUndoLinked(void* records) { SceneSvcRecord(kQoSvcRendererUndoLinked, records); }
void QoSceneRendererUndoMaterials(void* scene) {
    SceneSvcRecord(kQoSvcRendererUndoMaterials, scene);
}
void QoDeviceFixupScene(void* scene) { SceneSvcRecord(kQoSvcDeviceFixupScene, scene); }
void QoSkinPoolReleaseScene(void* scene) { SceneSvcRecord(kQoSvcSkinPoolRelease, scene); }

bool QoSceneServiceTake(QoSceneServiceRecord* record) {
    if (g_sceneSvcTaken >= g_sceneSvcWritten)
        return false;
    *record = g_sceneSvcRecords[g_sceneSvcTaken++];
    return true;
}

void QoSceneServicesResetForTests() {
    g_sceneSvcWritten = 0;
    g_sceneSvcTaken = 0;
}
