/*
 * Draws a page's children through a camera record of its own and moves that camera towards a
 * target. SetTarget stores the goal, StepMotion brings the matrix in current nearer to it with
 * each call, and Draw copies current into the working record it hands to the renderer. On arrival
 * Wander picks a new goal near base, so the motion goes on until SetTarget is called again. The
 * pending game camera is a separate single slot: Draw or game code fills it, and applying it
 * empties it.
 */
#include "dovidaz/GUI/GUICamera.h"

#include "davade/qo3d/qorndrpass.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/SmoothingFactors.h"
#include "dovidaz/Serialise/ISerialiser.h"

#include <cmath>

namespace {

// The smoothing factors of half-lives 3, 4, 5 and 6 seconds.
constexpr int32_t kGUICameraFirstSpeed = 11;
constexpr float kGUICameraSame = 0.0001f;
// Weight of the turn towards the path per unit travelled: a step of 0.5 blends in 0.05 of it.
constexpr float kGUICameraLookRate = 0.1f;

struct GUIPendingGameCamera {
    QoCamera camera;
    uint8_t pending;
};
constinit GUIPendingGameCamera g_guiPendingCamera = {};
constinit GUICamera* g_guiLastCamera = nullptr;

QoCamera GUICamera_defaultRecord() {
    QoCamera c = {};
    QoMtxSetIdentity(&c.mtx);
    c.fov = 0.75f;
    c.nearclip = 0.15f;
    c.farclip = 10000.0f;
    c.poolIndex = -1;
    return c;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation.
bool GUICamera_same(const QoQuat& a, const QoQuat& b) {
    return std::fabs(a.x - b.x) < kGUICameraSame && std::fabs(a.y - b.y) < kGUICameraSame &&
           std::fabs(a.z - b.z) < kGUICameraSame && std::fabs(a.w - b.w) < kGUICameraSame;
}

QoVec GUICamera_translation(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The rotation with its Z row along d, keeping r's up as near as it can.
QoQuat GUICamera_lookAlong(const QoQuat& r, const QoVec& d) {
    QoMtx m;
    QoQuatToMtx(&r, &m);
    QoVec z;
    QoVecNorm(&z, &d);
    QoVec up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    QoVec x;
    QoVecCross(&x, &up, &z);
    // This is a squared length, so a cross product shorter than about 1e-6 means up lies along d.
    // No side axis can be built then, and r is kept.
    if (x.x * x.x + x.y * x.y + x.z * x.z < 1e-12f)
        return r;
    QoVecNorm(&x, &x);
    QoVec y;
    // z and x are perpendicular unit vectors, so y has unit length without normalising.
    QoVecCross(&y, &z, &x);
    QoMtx l = {};
    l.m[0][0] = x.x, l.m[0][1] = x.y, l.m[0][2] = x.z;
    l.m[1][0] = y.x, l.m[1][1] = y.y, l.m[1][2] = y.z;
    l.m[2][0] = z.x, l.m[2][1] = z.y, l.m[2][2] = z.z;
    l.m[3][3] = 1.0f;
    QoQuat q;
    QoMtxToQuat(&l, &q);
    return q;
}

float GUICamera_random() { return QoRandFloat(); }

}  // namespace

GUICamera::GUICamera() : working(GUICamera_defaultRecord()), saved(GUICamera_defaultRecord()) {
    SetType(kGUITypeCamera);
    QoMtxSetIdentity(&base);
    QoMtxSetIdentity(&current);
    // Pointers into the factor table, not values: StepMotion reads the factor afresh at each step.
    for (int32_t i = 0; i < 4; ++i)
        speeds[i] = &FrameworkTimeFactors[kGUICameraFirstSpeed + i];
}

// The default constructor runs first because CopyFrom takes only the view settings and leaves the
// matrices and motion state alone.
GUICamera::GUICamera(const GUICamera& source) : GUICamera() { CopyFrom(&source); }

void GUICamera::CopyFrom(const ISerialise* other) {
    GUIDrawObject::CopyFrom(other);
    const auto* c = dynamic_cast<const GUICamera*>(other);
    if (!c)
        return;
    fov = c->fov;
    orthoWidth = c->orthoWidth;
    aspect = c->aspect;
    nearClip = c->nearClip;
    farClip = c->farClip;
    cameraFlags = c->cameraFlags;
    lookAtSpline = c->lookAtSpline;
}

void GUICamera::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    ISerialiser* s = serialiser;
    s->SetGroup("View", 0);
    s->SerialiseFloat("FOV", &fov);
    s->SerialiseFloat("OrthoWidth", &orthoWidth);
    s->SerialiseFloat("Aspect", &aspect);
    uint8_t useGameAspect = (cameraFlags & kUseGameAspect) ? 1 : 0;
    s->SerialiseBool("UseGameApect", &useGameAspect);
    s->SerialiseFloat("NearClip", &nearClip);
    s->SerialiseFloat("FarClip", &farClip);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Game", 1);
    uint8_t setGame = (cameraFlags & kSetGameCamera) ? 1 : 0;
    uint8_t setMain = (cameraFlags & kSetAsMainCamera) ? 1 : 0;
    s->SerialiseBool("SetGameCamera", &setGame);
    s->SerialiseBool("SetAsMainCamera", &setMain);
    // Rebuilt from the three bools only when reading; a writing pass leaves the flags untouched.
    if (s->IsReading()) {
        cameraFlags = (useGameAspect ? kUseGameAspect : 0u) | (setGame ? kSetGameCamera : 0u) |
                      (setMain ? kSetAsMainCamera : 0u);
    }
    if (s->kind != kSerialiserPropertyList)
        s->SerialiseDynamicString("LookAtSpline", &lookAtSpline);
}

void GUICamera::Draw(const QoMtx* parentMatrix, uint32_t) {
    if (!IsVisible())
        return;
    saved = *QoCameraCurrent;
    // Starting from the live record gives the fields not set below the values of the camera in
    // use.
    working = *QoCameraCurrent;
    if (cameraFlags & kUseGameAspect) {
        // The record wants the inverse of the screen's ratio: 1.6 gives 0.625. A ratio of 0 or
        // less keeps the aspect held so far.
        const float ratio = QoGetAspectRatio();
        if (ratio > 0.0f)
            aspect = 1.0f / ratio;
    }
    working.fov = fov;
    working.ortho = orthoWidth;
    working.aspect = aspect;
    working.nearclip = nearClip;
    working.farclip = farClip;
    working.mtx = current;
    MakeCurrent();
    if (cameraFlags & kSetGameCamera)
        SetPendingGameCamera();
    DrawChildren(parentMatrix, GetColour());
    if (!(cameraFlags & kSetAsMainCamera)) {
        // Static, so the address handed over stays valid after Draw returns. It is filled after
        // the children are drawn, so a camera nested among them can use the same record first.
        static QoCamera back;
        back = saved;
        QoRndrSetCamera(nullptr, &back, 0);
    }
    // Set after the children, so with nested cameras the outer one ends up as the last drawn.
    g_guiLastCamera = this;
}

void GUICamera::SetTarget(const QoMtx* target, const float* newSpeed, bool look) {
    if (!target)
        return;
    for (int32_t i = 0; i < 4; ++i)
        targetPosition[i] = target->m[3][i];
    QoMtxToQuat(target, &targetRotation);
    // Only the pointer is kept, so the float must outlive the motion.
    speed = newSpeed;
    lookAlongPath = look ? 1 : 0;
    // Marks the target as one set from outside, which makes it the new base on arrival; Wander
    // sets the flag again after its own call.
    wandering = 0;
}

void GUICamera::Wander() {
    // Each target is offset from base, not from the last one, so wandering cannot drift away. A
    // random 0.75 gives the factor 0.5, which with the default 32 turns X by 16 units.
    QoMtx m = base;
    QoMtxPreRotateX(&m, int((2.0f * GUICamera_random() - 1.0f) * wanderRotation[0]));
    QoMtxPreRotateY(&m, int((2.0f * GUICamera_random() - 1.0f) * wanderRotation[1]));
    QoMtxPreRotateZ(&m, int((2.0f * GUICamera_random() - 1.0f) * wanderRotation[2]));
    m.m[3][0] += (2.0f * GUICamera_random() - 1.0f) * (wanderA.x + wanderB.x);
    m.m[3][1] += (2.0f * GUICamera_random() - 1.0f) * (wanderA.y + wanderB.y);
    m.m[3][2] += (2.0f * GUICamera_random() - 1.0f) * (wanderA.z + wanderB.z);
    SetTarget(&m, speeds[QoRand() % 4u], false);
    wandering = 1;
}

void GUICamera::UpdateMotion(const QoMtx* parentMatrix) {
    if (!parentMatrix)
        return;
    QoMtx m;
    // The product counts only when a step finds the camera arrived, where it becomes current; a
    // moving step or a jump overwrites it.
    QoMtxMul(&m, parentMatrix, &working.mtx);
    StepMotion(&m);
}

void GUICamera::StepMotion(QoMtx* m) {
    if (!m)
        return;
    const QoVec at = GUICamera_translation(current);
    const QoVec to = {targetPosition[0], targetPosition[1], targetPosition[2]};
    const float d = QoVecDistOnly(&at, &to);
    QoQuat q;
    QoMtxToQuat(&current, &q);
    // The absolute value, because q and -q are the same rotation. The default limit of 0.996
    // allows about 10 degrees of difference.
    const float dot = std::fabs(QoQuatDot(&q, &targetRotation));
    const bool arrived = d < arriveDistance && dot > arriveDot;
    if (!arrived && speed) {
        const float f = *speed;
        QoVec p = {at.x + (to.x - at.x) * f, at.y + (to.y - at.y) * f, at.z + (to.z - at.z) * f};
        float step = QoVecDistOnly(&at, &p);
        // A step may be at most stepGrowth times the last one, but minimumStep is allowed in any
        // case, so the camera starts gently. At 10 units' distance, factor 0.1 and no previous
        // step, the wanted step of 1 is cut to 0.05, and the next may reach 0.1.
        const float limit = std::fmax(stepGrowth * stepLength, minimumStep);
        if (limit < step) {
            const float g = limit / step * f;
            p = {at.x + (to.x - at.x) * g, at.y + (to.y - at.y) * g, at.z + (to.z - at.z) * g};
            step = QoVecDistOnly(&at, &p);
        }
        stepLength = step;
        QoQuat r = q;
        if (!GUICamera_same(q, targetRotation))
            QoQuatSlerp(&r, &q, &targetRotation, f);
        if (lookAlongPath) {
            const QoVec travel = {p.x - at.x, p.y - at.y, p.z - at.z};
            const QoQuat l = GUICamera_lookAlong(r, travel);
            if (GUICamera_same(r, l)) {
                r = l;
            } else {
                QoQuat blended;
                QoQuatSlerp(&blended, &r, &l, step * kGUICameraLookRate);
                r = blended;
            }
        }
        QoQuatToMtx(&r, &current);
        current.m[3][0] = p.x;
        current.m[3][1] = p.y;
        current.m[3][2] = p.z;
        current.m[3][3] = 1.0f;
        *m = current;
        working.mtx = current;
        return;
    }
    // The end of a commanded move becomes the centre for wandering; arriving at a wander target
    // leaves base alone. With a null speed the target itself is the end, so a camera that was
    // never given one goes to the origin unrotated.
    if (!wandering) {
        if (!speed) {
            QoQuatToMtx(&targetRotation, m);
            m->m[3][0] = to.x;
            m->m[3][1] = to.y;
            m->m[3][2] = to.z;
            m->m[3][3] = 1.0f;
        }
        base = *m;
    }
    // Needs base to be set by now. It changes the goal only, so this step still ends at m.
    Wander();
    current = *m;
    working.mtx = current;
}

void GUICamera::MakeCurrent() { QoRndrSetCamera(nullptr, &working, 0); }

void GUICamera::SetPendingGameCamera() { GUI_SetPendingGameCamera(&working); }

void GUI_SetPendingGameCamera(const QoCamera* camera) {
    if (!camera)
        return;
    g_guiPendingCamera.camera = *camera;
    g_guiPendingCamera.pending = 1;
}

bool GUI_ApplyPendingGameCamera() {
    if (!g_guiPendingCamera.pending)
        return false;
    static QoCamera copy;
    // Copied out of the slot, so a camera set as pending later does not alter the record the
    // renderer was given.
    copy = g_guiPendingCamera.camera;
    QoRndrSetCamera(nullptr, &copy, 0);
    g_guiPendingCamera.pending = 0;
    return true;
}

void GUI_ClearPendingGameCamera() { g_guiPendingCamera.pending = 0; }

bool GUI_HasPendingGameCamera() { return g_guiPendingCamera.pending != 0; }

GUICamera* GUI_LastCamera() { return g_guiLastCamera; }

void GUICameraResetForTests() {
    g_guiPendingCamera = {};
    g_guiLastCamera = nullptr;
}
