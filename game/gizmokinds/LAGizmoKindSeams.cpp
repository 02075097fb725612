#include "game/gizmokinds/LAGizmoKindSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

namespace {

LASeamCall LASeam_calls[kLASeamCallsKept] = {};
int32_t LASeam_count = 0;

constexpr int32_t kLARecordsMax = 8;
LAObstacleState LAObstacle_states[kLARecordsMax] = {};
struct TechnoBinding {
    const GizmoBase* gizmo;
    TechnoGizmo* record;
};
TechnoBinding LATechno_bindings[kLARecordsMax] = {};

const LAObstacleState* LAObstacle_find(const GizmoBase* gizmo) {
    for (const LAObstacleState& s : LAObstacle_states)
        if (gizmo && s.gizmo == gizmo)
            return &s;
    return nullptr;
}

}  // namespace

void LASeam_Note(const char* call, const void* target, int32_t a, int32_t b, float value,
                 const char* text) {
    QoSeamCall(call);
    if (LASeam_count >= kLASeamCallsKept)
        return;
    LASeamCall& c = LASeam_calls[LASeam_count++];
    c.call = call;
    c.target = target;
    c.a = a;
    c.b = b;
    c.value = value;
    QoStrNCpy(c.text, text ? text : "", int(sizeof c.text));
}

int32_t LASeam_Count() { return LASeam_count; }

const LASeamCall* LASeam_At(int32_t i) {
    return i >= 0 && i < LASeam_count ? &LASeam_calls[i] : nullptr;
}

const LASeamCall* LASeam_Last(const char* call) {
    for (int32_t i = LASeam_count - 1; i >= 0; --i)
        if (QoStrCmp(LASeam_calls[i].call, call) == 0)
            return &LASeam_calls[i];
    return nullptr;
}

void LAObstacle_SetState(const GizmoBase* gizmo, float animSpeed, int32_t state) {
    for (LAObstacleState& s : LAObstacle_states)
        if (!s.gizmo || s.gizmo == gizmo) {
            s = {gizmo, animSpeed, state};
            return;
        }
}

float ObstacleGizmo_AnimSpeed(const GizmoBase* gizmo) {
    const LAObstacleState* s = LAObstacle_find(gizmo);
    return s ? s->animSpeed : 0.0f;
}

int32_t ObstacleGizmo_State(const GizmoBase* gizmo) {
    const LAObstacleState* s = LAObstacle_find(gizmo);
    return s ? s->state : 0;
}

void ObstacleGizmo_PlayForward(GizmoBase* g) { LASeam_Note("ObstacleGizmo_PlayForward", g); }
void ObstacleGizmo_PlayBackward(GizmoBase* g) { LASeam_Note("ObstacleGizmo_PlayBackward", g); }
void ObstacleGizmo_SnapToEnd(GizmoBase* g) { LASeam_Note("ObstacleGizmo_SnapToEnd", g); }
void ObstacleGizmo_ResetAnim(GizmoBase* g) { LASeam_Note("ObstacleGizmo_ResetAnim", g); }
void ObstacleGizmo_PauseAnim(GizmoBase* g) { LASeam_Note("ObstacleGizmo_PauseAnim", g); }
void ObstacleGizmo_SetStayBits(GizmoBase* g, int32_t stayOpen, int32_t stayShut) {
    LASeam_Note("ObstacleGizmo_SetStayBits", g, stayOpen, stayShut);
}
void ObstacleGizmo_SetSpeed(GizmoBase* g, int32_t which, float speed) {
    LASeam_Note("ObstacleGizmo_SetSpeed", g, which, 0, speed);
}
void ObstacleGizmo_SetTriggerType(GizmoBase* g, int32_t type) {
    LASeam_Note("ObstacleGizmo_SetTriggerType", g, type);
}

void MagicGizmo_Play(GizmoBase* g, int32_t forward) { LASeam_Note("MagicGizmo_Play", g, forward); }
void MagicGizmo_Snap(GizmoBase* g, int32_t toEnd) { LASeam_Note("MagicGizmo_Snap", g, toEnd); }
void GizTurret_TakeDamage(GizmoBase* g, int32_t damage) {
    LASeam_Note("GizTurret_TakeDamage", g, damage);
}

void LATechno_Bind(const GizmoBase* gizmo, TechnoGizmo* record) {
    for (TechnoBinding& b : LATechno_bindings)
        if (!b.gizmo || b.gizmo == gizmo) {
            b = {gizmo, record};
            return;
        }
}

TechnoGizmo* TechnoGizmo_Of(const GizmoBase* gizmo) {
    for (const TechnoBinding& b : LATechno_bindings)
        if (gizmo && b.gizmo == gizmo)
            return b.record;
    return nullptr;
}

void TechnoGizmo_SetMoveStyle(TechnoGizmo* techno, int32_t style) {
    LASeam_Note("TechnoGizmo_SetMoveStyle", techno, style);
}

GameObject* LATechno_ReleaseAnswer = nullptr;

void TechnoTarget_Release(TechnoGizmo* techno, int32_t word, GameObject** controlled) {
    LASeam_Note("TechnoTarget_Release", techno, word);
    if (controlled)
        *controlled = LATechno_ReleaseAnswer;
}

LevelGrabber* Level_Grabber = nullptr;

void LAGizmoKindSeamsResetForTests() {
    for (LASeamCall& c : LASeam_calls)
        c = LASeamCall{};
    LASeam_count = 0;
    for (LAObstacleState& s : LAObstacle_states)
        s = LAObstacleState{};
    for (TechnoBinding& b : LATechno_bindings)
        b = TechnoBinding{};
    LATechno_ReleaseAnswer = nullptr;
    Level_Grabber = nullptr;
}
