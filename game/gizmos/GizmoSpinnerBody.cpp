/*
 * Builds one kinematic body from a named template and puts it into the physics world. The kind
 * picks the template name and the collision scene picks the slot; both must be found before
 * CreateObject runs, so those failures create nothing. The caller's matrix is reset even when null
 * is returned.
 */
#include "game/gizmos/GizmoSpinnerBody.h"

#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cstring>

namespace {

// An unknown kind gives an empty string, not null, so the result can go straight to strncpy.
const char* GizmoSpinnerBodyTemplate(int32_t kind) {
    switch (kind) {
        case kGizmoSpinnerBase:
            return "Spinner_default_Base";
        case kGizmoSpinnerArm:
            return "Spinner_default_Arm";
        case kGizmoLeverBase:
            return "lever_base";
        default:
            return "";
    }
}

// The first slot in use that holds the level's collision scene; -1 when
// there is no collision scene or no slot holds it.
int32_t GizmoSpinnerBodySlot() {
    const QoScene* collision = World_GetCollisionScene();
    if (!collision)
        return -1;
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i) {
        const SceneSlot* slot = g_levelEditor.GetSceneSlot(i);
        if (slot && slot->kind != kSceneSlotFree && slot->scene == collision)
            return i;
    }
    return -1;
}

}  // namespace

Entity* Gizmo_CreateSpinnerBody(QoMtx* matrix, int32_t kind) {
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    // The caller's matrix is overwritten before it is used.
    if (matrix)
        *matrix = identity;
    RigidObjectRecord request = {};
    request.key.magic = kRigidObjectKeyMagic;
    // The record starts zeroed and the last byte is left out of the copy, so even a cut name stays
    // terminated.
    std::strncpy(request.key.entityName, GizmoSpinnerBodyTemplate(kind),
                 sizeof request.key.entityName - 1);
    if (!request.key.entityName[0])
        return nullptr;
    const int32_t slot = GizmoSpinnerBodySlot();
    if (slot < 0)
        return nullptr;
    ObjectCreateArgs args{1, slot};
    void* made = g_rigidObjectHelper.CreateObject(&request, 0, 0, nullptr, &args);
    if (!made)
        return nullptr;
    // The void pointer is read as PlaceableBase first and only then cast down, so the compiler can
    // adjust the address if the base sits at an offset.
    auto* object = static_cast<RigidObject*>(static_cast<PlaceableBase*>(made));
    Entity* body = object->entity;
    if (!body)
        return nullptr;
    // Placement and the kinematic switch come before AddEntity, so the body enters the world
    // already set up.
    body->SetMatrix(identity);
    if (body->GetKind() == kPholmEntityRigidBody)
        static_cast<RigidBody*>(body)->SetKinematic(true);  // refreshed in its world on a change
    // Without a physics world the body is still returned, just not added anywhere.
    if (PholmWorld* world = World_GetPhysicsWorld())
        world->AddEntity(body);
    return body;
}
