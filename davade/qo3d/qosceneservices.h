// What the scene load and release ask of the scene renderer, the render
// device, the post-processing code and the skin pool, in their least form:
// each call is recorded (call and subject) for the code that will do the
// work, and tests take the records in order.
#pragma once

#include <cstdint>

enum QoSceneServiceCall : int32_t {
    kQoSvcNone = 0,
    kQoSvcPostListPrepare,      // the post-processing code prepares a scene's list
    kQoSvcPostListRelease,      // ... and releases it
    kQoSvcPostFixupScene,       // the post-processing code's whole-scene fix-up
    kQoSvcRendererFixupLinked,  // the scene renderer's fix-up of the linked records
    kQoSvcRendererFixupScene,   // ... of the whole scene
    kQoSvcRendererUndoLinked,   // ... undone for the linked records
    kQoSvcRendererUndoMaterials,
    kQoSvcDeviceFixupScene,  // the render device's whole-scene fix-up
    kQoSvcSkinPoolRelease,   // the scene leaves the skin pool
};

struct QoSceneServiceRecord {
    QoSceneServiceCall call;
    const void* subject;
};

void QoPostFxPrepareSceneList(void* list);
void QoPostFxReleaseSceneList(void* list);
void QoPostFxFixupScene(void* scene);
void QoSceneRendererFixupLinked(void* records);
void QoSceneRendererFixupScene(void* scene);
void QoSceneRendererUndoLinked(void* records);
void QoSceneRendererUndoMaterials(void* scene);
void QoDeviceFixupScene(void* scene);
void QoSkinPoolReleaseScene(void* scene);

// The oldest record not yet taken; false when none is left. At most 256
// records are kept; later calls are not recorded.
bool QoSceneServiceTake(QoSceneServiceRecord* record);
void QoSceneServicesResetForTests();
