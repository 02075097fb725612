// What the scene load and release ask of the scene renderer, the render
// device, the post-processing code and the skin pool, and the part
// submissions of the instance draw that belong to the scene renderer, in
// their least form: each call is recorded (call, subject and a detail) for
// the code that will do the work, and tests take the records in order. The
// scene renderer's whole-scene fix-up and its undo of the materials also do
// the work of qoscenemtl.h (the scene's materials made drawable and given
// back).
#pragma once

#include <cstdint>

struct QoDrawList;
struct QoLightingRecord;
struct QoMaterial;
struct QoRenderMesh;
struct QoRndrJointSet;
struct QoSceneDrawRecord;
struct QoSceneMesh;
struct QoMtx;

enum QoSceneServiceCall : int32_t {
    kQoSvcNone = 0,
    kQoSvcPostListPrepare,      // the post-processing code prepares a scene's list
    kQoSvcPostListRelease,      // ... and releases it
    kQoSvcPostFixupScene,       // the post-processing code's whole-scene fix-up
    kQoSvcRendererFixupLinked,  // the scene renderer's fix-up of the linked records
    kQoSvcRendererFixupScene,   // ... of the whole scene
    kQoSvcRendererUndoLinked,   // ... undone for the linked records
    kQoSvcRendererUndoMaterials,
    kQoSvcDeviceFixupScene,    // the render device's whole-scene fix-up
    kQoSvcSkinPoolRelease,     // the scene leaves the skin pool
    kQoSvcSubmitSpecial,       // a kind-143 part submitted (detail: its lighting record)
    kQoSvcSubmitRigidSkinned,  // the rigid fallback of a skinned part (detail: the joints)
    kQoSvcDeform,              // a deformed copy of a mesh (detail: the weights)
    kQoSvcBlendRecord,         // the blend record of a blended part (detail: the world)
};

struct QoSceneServiceRecord {
    QoSceneServiceCall call;
    const void* subject;
    const void* detail = nullptr;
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

// The part submissions. The special and the rigid skinned ones push
// nothing; the deformed copy is the mesh's own device mesh; the blend record
// is a draw record of the part's mesh in the frame's render buffer (null when
// the buffer cannot give it).
void QoSubmitSpecialGeometry(const QoSceneMesh* part, const QoMtx* world, QoMaterial* material,
                             QoDrawList* list, const QoLightingRecord* lighting);
void QoSubmitRigidSkinned(const QoSceneMesh* part, const QoMtx* world, QoMaterial* material,
                          QoDrawList* list, const QoRndrJointSet* joints);
QoRenderMesh* QoSceneMeshDeform(const QoSceneMesh* part, const float* weights);
QoSceneDrawRecord* QoSceneBlendRecord(const QoSceneMesh* part, const QoMtx* world);

// The oldest record not yet taken; false when none is left. At most 256
// records are kept; later calls are not recorded.
bool QoSceneServiceTake(QoSceneServiceRecord* record);
void QoSceneServicesResetForTests();
