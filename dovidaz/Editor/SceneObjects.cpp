// Scene objects, scene instances and the physics-carrying placed objects.
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoview.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

namespace {

// One value shared by all entity objects. Changing it alone touches no geom; an object picks it up
// when its ApplyShapeSetting runs.
constinit uint16_t g_entityObjectShapeSetting = 0;
// A plain on/off word rather than a count: the last SetRefreshSuppressed call wins, so nested
// suppressions do not add up.
constinit int32_t g_controllerObjectRefreshSuppressed = 0;
// The lighting context scene objects sample probe lighting through.
QoIrradianceSampler g_sceneObjectsSampler;

void SceneObjects_identity(VuMtx* out) {
    out->Set(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
             0.0f, 1.0f);
}

// The lengths of rows 0 to 2 become the object's scales (0 for a row whose
// squared length is not above 0); unit is the matrix with every row of
// non-zero length divided by it.
void SceneObjects_takeScales(EntityObject* object, const VuMtx* matrix, VuMtx* unit) {
    // The scale pointers are in row order, so row r of the matrix feeds the scale that
    // EntityObject::GetMatrix later multiplies back into row r.
    float* scale[3] = {&object->scaleX, &object->scaleY, &object->scaleZ};
    *unit = *matrix;
    for (int r = 0; r < 3; ++r) {
        const VuVec* row = matrix->GetRow(r);
        const float length = row->LengthSq() > 0.0f ? row->Length() : 0.0f;
        *scale[r] = length;
        // A row of zero length is left as it is, which avoids a division by zero. Lengths carry no
        // sign: a row (-2, 0, 0) gives scale 2 and unit row (-1, 0, 0), so mirroring stays in the
        // unit matrix. Row 3 and the fourth column pass through unchanged.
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
    // A copy is stand-alone whatever its source was, and inherits just the three masked flags.
    sceneFlags = uint8_t(kStandAlone | (source.sceneFlags & (kVisible | kDrawn | kCopied)));
}

void (*SceneObject::RecordGone)(SceneObject* object) = nullptr;

SceneObject::~SceneObject() {
    // The hook runs while the special is still bound. Any derived part of the object is already
    // destroyed here, so the hook may use it as a SceneObject only.
    if (gameRecord && RecordGone)
        RecordGone(this);
    // A copy shares its source's special: only the object the instance
    // points back to unbinds it.
    if (SpecialExists() && QoSpecialGetOwner(&special) == static_cast<Placeable*>(this))
        QoSpecialSetOwner(&special, nullptr);
}

// Draws with the given matrix, or with the object's own when context is null, then records the
// outcome for the next draw.
void SceneObject::Render(const VuMtx* context) {
    VuMtx own;
    if (!context) {
        GetMatrix(&own);
        context = &own;
    }
    const int32_t drawn = RenderSpecial(context);
    sceneFlags = uint8_t(drawn ? (sceneFlags | kDrawn) : (sceneFlags & ~kDrawn));
    // This must follow the draw: RenderSpecial compares lightPos with the new position to tell
    // whether the object has moved since the last Render. Set earlier, it would make a moved
    // object look still and reuse its old probe point.
    lightPos = QoVec{context->m[3][0], context->m[3][1], context->m[3][2]};
}

// Culls, sets up probe lighting, draws, then puts the renderer's state back. Unlike Render, a null
// context here means the identity matrix, not the object's own.
int32_t SceneObject::RenderSpecial(const VuMtx* context) {
    VuMtx own;
    if (!context) {
        SceneObjects_identity(&own);
        context = &own;
    }
    const float cull = g_pcSettings.UseHires ? 0.0f : g_pcSettings.defaultDrawDistance;
    QoVec boxMin = {}, boxMax = {};
    QoSpecialGetBounds(&special, &boxMin, &boxMax);
    const int32_t visible = QoViewIsBoxVisible(&boxMin, &boxMax, nullptr, cull);
    // The draw uses the visibility just worked out. The former hint is kept for the end of the
    // method, where -1 stands for no forcing.
    const int32_t previousHint = QoRndrForceVisibility(1, visible);

    const QoVec at = {context->m[3][0], context->m[3][1], context->m[3][2]};
    bool pushed = false;
    int32_t previousProbe = 0;
    if (visible) {
        // Probe lighting is off during the draw. The returned former value tells whether to sample
        // here, and is what gets restored.
        previousProbe = QoRndrSetProbeLighting(0);
        if (previousProbe && QoRndrPushLightingState()) {
            pushed = true;
            // The last sampled point is reused only while the object stands exactly where Render
            // left it. A negative probePos.x means there is no stored point, so a point whose own
            // x is below 0 is also sampled anew from the object's position.
            const bool cached = lightPos.x == at.x && lightPos.y == at.y && lightPos.z == at.z &&
                                probePos.x >= 0.0f;
            const QoVec4 point = cached ? QoVec4{probePos.x, probePos.y, probePos.z, 1.0f}
                                        : QoVec4{at.x, at.y, at.z, 1.0f};
            QoLightingRecord record;
            QoLightingRecordInit(&record);
            if (QoIrradianceSample(&g_sceneObjectsSampler, &point, &record, 0, 0)) {
                probePos = QoVec{point.x, point.y, point.z};
                QoLightSetFromRecord(&record);
            } else {
                // After a failed sample the next visible draw starts from the object's position
                // again.
                probePos.x = -1.0f;
            }
        }
    } else {
        // An object out of view drops its stored point, so it is sampled afresh when it comes back
        // into view.
        probePos.x = -1.0f;
    }

    // The light matrix has the rotation of context but the position in lightPos, which during
    // Render is still that of the previous draw.
    VuMtx lightMatrix = *context;
    lightMatrix.m[3][0] = lightPos.x;
    lightMatrix.m[3][1] = lightPos.y;
    lightMatrix.m[3][2] = lightPos.z;
    lightMatrix.m[3][3] = 1.0f;
    // A lightPos of zero counts as unset unless the object itself is at the origin. With lightPos
    // (0, 0, 0) and the object at (3, 0, 1), light is null; with both at zero, the light matrix is
    // passed.
    const bool lightMoved = lightPos.x != 0.0f || lightPos.y != 0.0f || lightPos.z != 0.0f;
    const bool atOrigin = at.x == 0.0f && at.y == 0.0f && at.z == 0.0f;
    const QoMtx* light = (lightMoved || atOrigin) ? &lightMatrix : nullptr;

    // alpha acts as a switch here: 0 draws with fade 0.0, and any other value, 1 or 255 alike,
    // with 1.0.
    const int32_t result = alpha != 0 ? QoRndrDrawInstanceFaded(&special, context, 1.0f, light)
                                      : QoRndrDrawInstanceFaded(&special, context, 0.0f, light);
    // State is undone in reverse order of setting. If the push was refused, only the probe switch
    // needs restoring.
    if (pushed) {
        QoRndrRestoreLightingState();
        QoRndrSetProbeLighting(previousProbe);
    } else if (visible) {
        QoRndrSetProbeLighting(previousProbe);
    }
    QoRndrForceVisibility(previousHint != -1, previousHint);
    return result;
}

void SceneObject::OnRemoved() {
    EdClassInfo* classInfo = g_edClassRegistry.FindClass("SceneObject");
    // Listeners are told before the manager deletes the object, while the pointer they receive is
    // still valid. Nothing may use the object after the DeleteObject call below.
    FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(this), classInfo, nullptr, 0, 0,
                               nullptr);
    ThingManager* scene = g_levelEditor.GetSceneData(GetSceneIndex());
    SceneObjectManager* manager = scene ? scene->sceneObjectManager : nullptr;
    if (manager)
        manager->DeleteObject(static_cast<PlaceableBase*>(this), 0, nullptr, nullptr);
}

// Makes a new SceneInstance in the scene of args->sceneSlot and copies the registered properties
// over. Null args ask for slot -1; without a scene object manager there the result is null.
Placeable* SceneObject::Duplicate(ObjectCreateArgs* args, uint32_t attributeWord) {
    ThingManager* scene = g_levelEditor.GetSceneData(args ? args->sceneSlot : -1);
    SceneObjectManager* manager = scene ? scene->sceneObjectManager : nullptr;
    if (!manager)
        return nullptr;
    auto* made = static_cast<SceneInstance*>(
        static_cast<PlaceableBase*>(manager->CreateObject(nullptr, 0, 0, nullptr, args)));
    if (!made)
        return nullptr;
    if (EdClassInfo* classInfo = g_edClassRegistry.FindClass("SceneObject"))
        classInfo->CopyProperties(static_cast<PlaceableBase*>(made),
                                  static_cast<PlaceableBase*>(this));
    // Set after CopyProperties, so that the caller's word wins over anything the copy wrote.
    made->attributes = attributeWord;
    return made;
}

bool SceneObject::SpecialExists() const { return QoSpecialExists(&special) != 0; }

void SceneObject::GetMatrix(VuMtx* out) {
    const QoMtx* shown = QoSpecialGetMtx(&special);
    if (shown)
        static_cast<QoMtx&>(*out) = *shown;
    else
        SceneObjects_identity(out);
}

// A special that has an animation keeps its matrix: the call is then silently ignored.
void SceneObject::SetMatrix(const VuMtx* matrix) {
    if (!QoSpecialGetAnim(&special))
        QoSpecialSetMtx(&special, matrix);
}

const char* SceneObject::GetName() {
    if (sceneFlags & kStandAlone)
        return Placeable::GetName();
    return QoSpecialGetName(&special);
}

// For an object that is not stand-alone the special is the authority, and kVisible is refreshed
// from it on each call. A stand-alone object answers from its own flag.
int32_t SceneObject::IsVisible() {
    if (!(sceneFlags & kStandAlone) && SpecialExists())
        sceneFlags = uint8_t(QoSpecialIsVisible(&special) ? (sceneFlags | kVisible)
                                                          : (sceneFlags & ~kVisible));
    return (sceneFlags & kVisible) ? 1 : 0;
}

// Writes to the special only; kVisible catches up in IsVisible.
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

// Null resets the light position to zero, which RenderSpecial treats as unset for an object away
// from the origin.
void SceneObject::SetLightPosition(const VuMtx* matrix) {
    lightPos = matrix ? QoVec{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]} : QoVec{};
}

// Draws straight away with the caller's fade: no culling, no probe sampling, and neither kDrawn
// nor lightPos is updated.
void SceneObject::RenderAlpha(const VuMtx* context, float fade) {
    QoRndrDrawInstanceFaded(&special, context, fade);
}

// ---------------------------------------------------------------------------
// SceneInstance

void SceneInstance::SetVisible(int32_t on) {
    sceneFlags = uint8_t(on ? (sceneFlags | kVisible) : (sceneFlags & ~kVisible));
}

// An instance's position comes from its stored matrix, not from the special as in SceneObject.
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

// Binds the object to a physics entity and to the special that shows it. Any of the three
// arguments may be null; a null scene makes the object stand-alone.
void EntityObject::Attach(Entity* attached, const QoHSpecial* shownBy, QoScene* scene) {
    sceneFlags = uint8_t(sceneFlags | kVisible);
    switchWord = 0;
    if (!scene)
        sceneFlags = uint8_t(sceneFlags | kStandAlone);
    alpha = 255;
    SetName(attached ? attached->GetName() : nullptr);
    entity = attached;
    entityName = attached ? attached->GetName() : nullptr;
    // The pointer is stored as a Placeable because ControllerObject::RefreshBodies casts it back
    // to exactly that type.
    if (attached)
        attached->SetUserObject(static_cast<Placeable*>(this));
    special = shownBy ? *shownBy : QoHSpecial{};
    if (SpecialExists())
        QoSpecialSetOwner(&special, static_cast<Placeable*>(this));
    scaleX = scaleY = scaleZ = 1.0f;
}

// Undoes the split made by SetMatrix: the entity holds unit rows, and each is multiplied by its
// scale again. With scaleX 2, a row (0, 1, 0) is returned as (0, 2, 0).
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

// The scales are kept on the object even without an entity; the entity receives the matrix without
// them. The matrix must not be null.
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
    // While switchWord is 0, visibility also selects the special's animation frame: 1 when shown,
    // 0 when hidden.
    if (!switchWord)
        SetAnimFrame((sceneFlags & kVisible) ? 1 : 0);
}

int32_t EntityObject::HasInstance() { return entity && entity->world ? 1 : 0; }

void EntityObject::ApplyShapeSetting() {
    if (entity && entity->GetGeom())
        entity->GetGeom()->SetAuxMask(g_entityObjectShapeSetting);
}

// Moves the body in one of three ways: plain placement while the editor is in an edit mode, a jump
// that stops all motion when flag is set, or otherwise a kinematic move spread over timeStep.
void RigidObject::SetMatrixEx(const VuMtx* matrix, float timeStep, int32_t flag) {
    if (g_levelEditor.editMode != 0) {
        SetMatrix(matrix);
        return;
    }
    if (flag) {
        SetMatrix(matrix);
        if (PholmDynamics* motion = entity ? PholmEntity_GetDynamics(entity) : nullptr) {
            // Without this the body would carry its former speed on from the new place.
            motion->linearVelocity = PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
            motion->angularVelocity = PholmVec{0.0f, 0.0f, 0.0f, 1.0f};
        }
        return;
    }
    // The special gets the full matrix with its scales, while the entity below gets the unit one.
    if (!(sceneFlags & kStandAlone))
        QoSpecialSetMtx(&special, matrix);
    VuMtx unit;
    SceneObjects_takeScales(this, matrix, &unit);
    if (!entity)
        return;
    // No time to move in (or no finite rate): the body is placed there.
    if (!(timeStep > 0.0f)) {
        entity->SetMatrix(unit);
        entity->Wake();
        return;
    }
    // The second argument is a rate: a step of 0.02 is passed as 50.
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

// Redraws the owner of each body the controller holds. Bodies outside a world or without a user
// object are skipped; any user object present must be a Placeable.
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
