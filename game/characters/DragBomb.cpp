#include "game/characters/DragBomb.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharControlShared.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharLeapCommon.h"
#include "game/gizmokinds/CharAbilityGizmoSeams.h"
#include "game/gizmokinds/transport/GizmoTube.h"
#include "game/levels/DragBombSeams.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr float kDragBombTubeLift = 1.25f;
constexpr int32_t kDragBombDoomedBlowing = 2;  // the "Doomed" mode of a bomb about to blow
constexpr float kDragBombDoomRumble = 0.5f;
constexpr float kDragBombDoomRate = 60.0f;  // particles per second

void DragBomb_doomed(GameObject* ch, float dt) {
    leap::Rumble(ch, float(Rand16()) / 65535.0f * kDragBombDoomRumble);
    if (Level_DoomParticleType == -1)
        return;
    const int32_t count = RandomEventCount(kDragBombDoomRate, dt);
    if (count <= 0)
        return;
    VuVec at = {};
    at.x = ch->centre.x;
    at.y = ch->floatTargetHeight;
    at.z = ch->centre.z;
    Particles_EmitRotated(Level_DoomParticleType, &at, count, 0.0f, 0, 0, nullptr);
}

// Rolls the body forward by the ground distance of this frame over its
// radius, about the level axis square to its heading.
void DragBomb_roll(GameObject* ch, float dt) {
    const int32_t d = int32_t(std::atan2(ch->vel.x, ch->vel.z) * kQoRadToAng);
    const float forward = ch->vel.x * QoSinAng(d) + ch->vel.z * QoCosAng(d);
    // The body's rotation as the last roll left it: its three angles (no
    // other step keeps a rolled body matrix).
    const int angles[3] = {int16_t(ch->lookYaw), int16_t(ch->heading2), int16_t(ch->lookPitch)};
    QoMtx m;
    QoMtxSetRotXYZ(&m, angles);
    ch->matrixMode = 0;
    if (ch->radius > 0.0f) {
        QoMtxRotateY(&m, -d);
        QoMtxRotateX(&m, int32_t(dt * forward / ch->radius * kQoRadToAng));
        QoMtxRotateY(&m, d);
    }
    int x = 0, y = 0, z = 0;
    QoMtxToEulerXYZ(&m, &x, &y, &z);
    ch->lookYaw = uint16_t(x);
    ch->heading2 = uint16_t(y);
    ch->lookPitch = uint16_t(z);
}

}  // namespace

void DragBomb_Control(GameObject* ch) {
    if (!ch)
        return;
    const float dt = leap::FrameTime();
    ch->followFlags &= ~kCharFollowImpulseTaken;
    ch->wantedVel = {0.0f, Tube_IsCarrying(ch) ? kDragBombTubeLift : 0.0f, 0.0f};
    if (leap::In(ch, CharContextId_Doomed) && ch->ctx.ctxKind == kDragBombDoomedBlowing)
        DragBomb_doomed(ch, dt);
    const float accel = leap::D(ch).acceleration;
    ch->vel.x = LerpFrameScaled(ch->vel.x, 0.0f, accel);
    ch->vel.z = LerpFrameScaled(ch->vel.z, 0.0f, accel);
    DragBomb_roll(ch, dt);
    BlowUps_UpdateLineOfSight(WorldInfo_Current, ch);
    BlowUps_CheckProximity(WorldInfo_Current, ch);
}
