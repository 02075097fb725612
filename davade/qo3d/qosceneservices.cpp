/*
 * Scene services that log their calls in a fixed table, which QoSceneServiceTake reads back in the
 * order of the calls. A few also do work of their own: material preparation and release, returning
 * a mesh, and filling a draw record. The table and its two counters are shared by all the services
 * and have no locking.
 */
#include "davade/qo3d/qosceneservices.h"

#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenemtl.h"

namespace {

constexpr int32_t kSceneSvcCapacity = 256;

constinit QoSceneServiceRecord g_sceneSvcRecords[kSceneSvcCapacity] = {};
constinit int32_t g_sceneSvcWritten = 0;
constinit int32_t g_sceneSvcTaken = 0;

// Only the pointers are stored, so what they point to may have changed by the time a record is
// taken. Once 256 calls are held, further ones are dropped, but the service that made the call
// still carries on.
void SceneSvcRecord(QoSceneServiceCall call, const void* subject, const void* detail = nullptr) {
    if (g_sceneSvcWritten < kSceneSvcCapacity)
        g_sceneSvcRecords[g_sceneSvcWritten++] = {call, subject, detail};
}

}  // namespace

void QoPostFxPrepareSceneList(void* list) { SceneSvcRecord(kQoSvcPostListPrepare, list); }
void QoPostFxReleaseSceneList(void* list) { SceneSvcRecord(kQoSvcPostListRelease, list); }
void QoPostFxFixupScene(void* scene) { SceneSvcRecord(kQoSvcPostFixupScene, scene); }
void QoSceneRendererFixupLinked(void* records) {
    SceneSvcRecord(kQoSvcRendererFixupLinked, records);
}
void QoSceneRendererFixupScene(void* scene) {
    SceneSvcRecord(kQoSvcRendererFixupScene, scene);
    QoSceneMtlPrepare(static_cast<QoScene*>(scene));
}
void QoSceneRendererUndoLinked(void* records) { SceneSvcRecord(kQoSvcRendererUndoLinked, records); }
void QoSceneRendererUndoMaterials(void* scene) {
    SceneSvcRecord(kQoSvcRendererUndoMaterials, scene);
    QoSceneMtlRelease(static_cast<QoScene*>(scene));
}
void QoDeviceFixupScene(void* scene) { SceneSvcRecord(kQoSvcDeviceFixupScene, scene); }
void QoSkinPoolReleaseScene(void* scene) { SceneSvcRecord(kQoSvcSkinPoolRelease, scene); }

void QoSubmitSpecialGeometry(const QoSceneMesh* part, const QoMtx*, QoMaterial*, QoDrawList*,
                             const QoLightingRecord* lighting) {
    SceneSvcRecord(kQoSvcSubmitSpecial, part, lighting);
}
void QoSubmitRigidSkinned(const QoSceneMesh* part, const QoMtx*, QoMaterial*, QoDrawList*,
                          const QoRndrJointSet* joints) {
    SceneSvcRecord(kQoSvcSubmitRigidSkinned, part, joints);
}
// The weights are logged but not applied: the result is the part's own render mesh, or null
// without a part.
QoRenderMesh* QoSceneMeshDeform(const QoSceneMesh* part, const float* weights) {
    SceneSvcRecord(kQoSvcDeform, part, weights);
    return part ? part->renderMesh : nullptr;
}
QoSceneDrawRecord* QoSceneBlendRecord(const QoSceneMesh* part, const QoMtx* world) {
    SceneSvcRecord(kQoSvcBlendRecord, part, world);
    // The record lives in render buffer memory, so the caller does not delete it, and must expect
    // null when the allocation fails. A null part gives an index count of 0.
    auto* record =
        static_cast<QoSceneDrawRecord*>(QoRenderBufferAlloc(sizeof(QoSceneDrawRecord), 16));
    if (record)
        *record = QoSceneDrawRecord{0, 0, part ? part->indexCount : 0, part};
    return record;
}

// Taking a record does not free its slot: after 256 calls nothing more is logged until the reset,
// even if every record has been taken.
bool QoSceneServiceTake(QoSceneServiceRecord* record) {
    if (g_sceneSvcTaken >= g_sceneSvcWritten)
        return false;
    *record = g_sceneSvcRecords[g_sceneSvcTaken++];
    return true;
}

// Rewinding both counters is enough, as old entries are out of reach until they are overwritten.
void QoSceneServicesResetForTests() {
    g_sceneSvcWritten = 0;
    g_sceneSvcTaken = 0;
}
