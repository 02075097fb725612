// Scene objects, scene instances and the physics-carrying placed objects.
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"

#include "davade/qo3d/qoinsthandle.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constinit uint16_t g_entityObjectShapeSetting = 0;
constinit int32_t g_controllerObjectRefreshSuppressed = 0;

void SceneObjects_identity(VuMtx* out) {
    out->Set(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
             0.0f, 1.0f);
}

// The lengths of rows 0 to 2 become the object's scales (0 for a row whose
// squared length is not above 0); unit is the matrix with every row of
// non-zero length divided by it.
void SceneObjects_takeScales(EntityObject* object, const VuMtx* matrix, VuMtx* unit) {
    float* scale[3] = {&object->scaleX, &object->scaleY, &object->scaleZ};
    *unit = *matrix;
    for (int r = 0; r < 3; ++r) {
        const VuVec* row = matrix->GetRow(r);
        const float length = row->LengthSq() > 0.0f ? row->Length() : 0.0f;
        *scale[r] = length;
        if (length != 0.0f) {
            unit->m[r][0] = matrix->m[r][0] / length;
            unit->m[r][1] = matrix->m[r][1] / length;
            unit->m[r][2] = matrix->m[r][2] / length;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(const SceneObject& source, const ObjectCreateArgs* args)
    : Placeable(source, args), special(source.special), alpha(source.alpha) {
    sceneFlags = uint8_t(kStandAlone | (source.sceneFlags & (kVisible | kDrawn | kCopied)));
}

SceneObject::~SceneObject() {
    // A copy shares its source's special: only the object the instance
    // points back to unbinds it.
    if (SpecialExists() && QoSpecialGetOwner(&special) == static_cast<Placeable*>(this))
        QoSpecialSetOwner(&special, nullptr);
}

bool SceneObject::SpecialExists() const { return QoSpecialExists(&special) != 0; }

void SceneObject::GetMatrix(VuMtx* out) {
    const QoMtx* shown = QoSpecialGetMtx(&special);
    if (shown)
        static_cast<QoMtx&>(*out) = *shown;
    else
        SceneObjects_identity(out);
}

void SceneObject::SetMatrix(const VuMtx* matrix) {
    if (!QoSpecialGetAnim(&special))
        QoSpecialSetMtx(&special, matrix);
}

const char* SceneObject::GetName() {
    if (sceneFlags & kStandAlone)
        return Placeable::GetName();
    return QoSpecialGetName(&special);
}

int32_t SceneObject::IsVisible() {
    if (!(sceneFlags & kStandAlone) && SpecialExists())
        sceneFlags = uint8_t(QoSpecialIsVisible(&special) ? (sceneFlags | kVisible)
                                                         : (sceneFlags & ~kVisible));
    return (sceneFlags & kVisible) ? 1 : 0;
}

void SceneObject::SetVisible(int32_t on) { QoSpecialSetVisible(&special, on, 0); }

int32_t SceneObject::HasInstance() { return SpecialExists() ? 1 : 0; }

void SceneObject::SetAnimFrame(int32_t frame) { QoSpecialSetAnimFrame(&special, frame); }

float SceneObject::GetBoundRadius() {
    if (!SpecialExists())
        return 1.0f;
    float radius = 1.0f;
    QoSpecialGetBoundSphere(&special, nullptr, &radius);
    return radius;
}

void SceneObject::GetPosition(VuVec* out) {
    const float* at = QoSpecialGetPos(&special);
    if (at)
        out->Set(at[0], at[1], at[2], 1.0f);
    else
        out->Set(0.0f, 0.0f, 0.0f, 1.0f);
}

void SceneObject::SetPosition(float x, float y, float z) { QoSpecialSetPos(&special, x, y, z); }

void SceneObject::SetLightPosition(const VuMtx* matrix) {
    lightPos = matrix ? QoVec{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]} : QoVec{};
}

void SceneObject::RenderAlpha(const VuMtx* context, float fade) {
    QoRndrDrawInstanceFaded(&special, context, fade);
}

// ---------------------------------------------------------------------------
// SceneInstance

void SceneInstance::SetVisible(int32_t on) {
    sceneFlags = uint8_t(on ? (sceneFlags | kVisible) : (sceneFlags & ~kVisible));
}

void SceneInstance::GetPosition(VuVec* out) {
    out->Set(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], matrix.m[3][3]);
}

void SceneInstance::SetPosition(float x, float y, float z) {
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
    matrix.m[3][3] = 1.0f;
}

// ---------------------------------------------------------------------------
// EntityObject, RigidObject

void EntityObject::SetShapeSetting(uint16_t setting) { g_entityObjectShapeSetting = setting; }
uint16_t EntityObject::GetShapeSetting() { return g_entityObjectShapeSetting; }

void EntityObject::Attach(Entity* attached, const QoHSpecial* shownBy, QoScene* scene) {
    sceneFlags = uint8_t(sceneFlags | kVisible);
    switchWord = 0;
    if (!scene)
        sceneFlags = uint8_t(sceneFlags | kStandAlone);
    alpha = 255;
    SetName(attached ? attached->GetName() : nullptr);
    entity = attached;
    entityName = attached ? attached->GetName() : nullptr;
    if (attached)
        attached->SetUserObject(static_cast<Placeable*>(this));
    special = shownBy ? *shownBy : QoHSpecial{};
    if (SpecialExists())
        QoSpecialSetOwner(&special, static_cast<Placeable*>(this));
    scaleX = scaleY = scaleZ = 1.0f;
}

void EntityObject::GetMatrix(VuMtx* out) {
    if (!entity) {
        SceneObjects_identity(out);
        return;
    }
    static_cast<QoMtx&>(*out) = entity->GetMatrix();
    const float scale[3] = {scaleX, scaleY, scaleZ};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] *= scale[r];
}

void EntityObject::SetMatrix(const VuMtx* matrix) {
    VuMtx unit;
    SceneObjects_takeScales(this, matrix, &unit);
    if (entity)
        entity->SetMatrix(unit);
}

void EntityObject::SetVisible(int32_t on) {
    sceneFlags = uint8_t(on ? (sceneFlags | kVisible) : (sceneFlags & ~kVisible));
    if (!(sceneFlags & kStandAlone))
        QoSpecialSetVisible(&special, on, 0);
    if (!switchWord)
        SetAnimFrame((sceneFlags & kVisible) ? 1 : 0);
}

int32_t EntityObject::HasInstance() { return entity && entity->world ? 1 : 0; }

void EntityObject::ApplyShapeSetting() {
    if (entity && entity->GetGeom())
        entity->GetGeom()->SetAuxMask(g_entityObjectShapeSetting);
}

void RigidObject::SetMatrixEx(const VuMtx* matrix, float timeStep, int32_t flag) {
    if (g_levelEditor.editMode != 0) {
        SetMatrix(matrix);
        return;
    }
    if (flag) {
        SetMatrix(matrix);
        if (PholmDynamics* motion = entity ? PholmEntity_GetDynamics(entity) : nullptr) {
            motion->linearVelocity = PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
            motion->angularVelocity = PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
        }
        return;
    }
    if (!(sceneFlags & kStandAlone))
        QoSpecialSetMtx(&special, matrix);
    VuMtx unit;
    SceneObjects_takeScales(this, matrix, &unit);
    if (entity)
        entity->MoveKinematic(unit, 1.0f / timeStep);
}

// ---------------------------------------------------------------------------
// ControllerObject

void ControllerObject::SetRefreshSuppressed(int32_t on) {
    g_controllerObjectRefreshSuppressed = on;
}

void ControllerObject::GetMatrix(VuMtx* out) {
    if (controller)
        controller->GetMatrix(out);
    else
        SceneObjects_identity(out);
}

void ControllerObject::SetMatrix(const VuMtx* matrix) {
    if (controller)
        controller->SetMatrix(*matrix);
}

void ControllerObject::RefreshBodies() {
    if (g_controllerObjectRefreshSuppressed || !controller)
        return;
    const int count = controller->GetBodyCount();
    for (int i = 0; i < count; ++i) {
        Entity* body = controller->GetBody(i);
        if (body && body->world && body->GetUserObject())
            static_cast<Placeable*>(body->GetUserObject())->Render(nullptr);
    }
}
