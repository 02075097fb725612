/*
 * Takes a camera from the engine's pool and writes its matrix, lens and clip fields, so these do
 * not depend on the record's earlier contents.
 */
#include "dovidaz/Effects/ScreenOverlays.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"

QoCamera* Camera_Alloc() {
    QoCamera* camera = QoCameraCreate();
    if (!camera)
        return nullptr;
    QoMtxSetIdentity(&camera->mtx);
    camera->fov = 0.75f;
    camera->ortho = 0.0f;
    camera->aspect = 0.0f;
    camera->nearclip = 0.15f;
    camera->farclip = 10000.0f;
    camera->nearOverride = 0.0f;
    camera->farOverride = 0.0f;
    return camera;
}
