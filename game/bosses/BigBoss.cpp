/*
 * Does the work boss fights share: finding the player targets, turning the boss's head, aiming the
 * camera and placing characters by a matrix. Head tracking needs its steps in order:
 * InitHeadTracking stores the look joint's rest matrix and inverse, LookAt sets a target for a
 * short while, and BigBoss_TrackHead eases the stored angles toward it and rebuilds the joint.
 * BigBoss_AimCamera keeps its eased yaw in the camera, and Boss_MoveCharacterTo goes through
 * Boss_PlaceCharacter, so position and matrices change together.
 */
#include "game/bosses/BigBoss.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/bosses/BigBossManager.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

// 16-bit angle units per radian.
constexpr float kBigBossAngPerRad = 10430.378f;

bool BigBoss_isPlayerTarget(const GameObject* ch) {
    return ch && (ch->charFlags & kCharFlagActive) && (ch->charFlags & kCharFlagPlayerControlled);
}

QoVec BigBoss_trans(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The point in the frame of the rigid matrix m.
QoVec BigBoss_invTransform(const QoMtx& m, const QoVec& p) {
    const QoVec d = {p.x - m.m[3][0], p.y - m.m[3][1], p.z - m.m[3][2]};
    QoVec out;
    out.x = d.x * m.m[0][0] + d.y * m.m[0][1] + d.z * m.m[0][2];
    out.y = d.x * m.m[1][0] + d.y * m.m[1][1] + d.z * m.m[1][2];
    out.z = d.x * m.m[2][0] + d.y * m.m[2][1] + d.z * m.m[2][2];
    return out;
}

}  // namespace

void BigBoss::Update(ThingUpdateData*) {
    // Rebuilt from nothing, so a player who dropped out is gone at once. The first in slot order
    // is target1; with more than two, target2 ends as the last.
    target1 = target2 = nullptr;
    for (GameObject* ch : PlayerCharacters) {
        if (!BigBoss_isPlayerTarget(ch))
            continue;
        if (!target1)
            target1 = ch;
        else
            target2 = ch;
    }
}

void BigBoss::OnBeamHitCharacter(GameObject* character) {
    Char_TakeHit(nullptr, character, 1.0f, GetBeamHitFlags(), 0, 1);
}

int32_t BigBoss::GetShockWaveVfx() { return manager ? manager->shockWaveVfx : -1; }

bool BigBoss::GetCameraFocus(QoVec4* out) {
    if (!bossCharacter || !out)
        return false;
    *out = {bossCharacter->pos.x, bossCharacter->pos.y, bossCharacter->pos.z, 1.0f};
    return true;
}

void BigBoss::LookAt(const QoVec* point) {
    if (!bossCharacter || !point)
        return;
    const CharInst* inst = bossCharacter->charInst;
    const QoVec local = inst ? BigBoss_invTransform(inst->world, *point) : *point;
    // Kept in the boss's own space, where BigBoss_TrackHead compares it with the joint, so the
    // target moves along with the boss until the next call.
    lookTarget = {local.x, local.y, local.z, 1.0f};
    lookFrames = 2;
}

void BigBoss::InitHeadTracking() {
    const int32_t joint = GetLookJoint();
    CharInst* inst = bossCharacter ? bossCharacter->charInst : nullptr;
    if (!inst || joint < 0 || joint >= inst->jointCount || !inst->joints)
        return;
    lookJointRest = inst->joints[joint];
    QoMtxInvRotTrans(&lookJointRestInv, &lookJointRest);
    lookYaw = lookPitch = 0;
}

void BigBoss::ShakeCamera(float x, float y, float z) {
    if (manager)
        manager->ShakeBossCamera(x, y, z);
}

BossAttack* BigBoss::FindAttackByType(int32_t type) {
    return manager ? manager->FindAttackByType(type) : nullptr;
}

void BigBoss_TrackHead(CharInst*, void* data, QoMtx* joint, void*) {
    auto* boss = static_cast<BigBoss*>(data);
    if (!boss || !joint)
        return;
    QoMtx d;
    // d is the joint's pose relative to rest. The last line multiplies rest back in, so with both
    // angles 0 the joint comes out as it went in.
    QoMtxMul(&d, joint, &boss->lookJointRestInv);
    // Points from the target to the joint, so zero yaw means a target on the -Z side: a joint at
    // the origin and a target at (0, 0, -5) give (0, 0, 1).
    QoVec dir = {joint->m[3][0] - boss->lookTarget.x, joint->m[3][1] - boss->lookTarget.y,
                 joint->m[3][2] - boss->lookTarget.z};
    QoVecNorm(&dir, &dir);
    // The int16_t cast wraps to half a turn either way, so the default yaw limits of 65536 do not
    // bind.
    int32_t yaw = int16_t(int32_t(QoATan2(dir.x, dir.z) * kBigBossAngPerRad));
    if (yaw > boss->GetLookYawMax())
        yaw = boss->GetLookYawMax();
    else if (yaw < boss->GetLookYawMin())
        yaw = boss->GetLookYawMin();
    int32_t pitch = QoASinAng(dir.y);
    if (pitch > boss->GetLookPitchMax())
        pitch = boss->GetLookPitchMax();
    else if (pitch < boss->GetLookPitchMin())
        pitch = boss->GetLookPitchMin();
    // A freeze stops the easing but not the rotation below, so the head holds its turn. With
    // lookFrames at 0 the angles ease back to 0.
    if (!g_gameFlow.freezeWord) {
        const bool tracking = boss->lookFrames > 0;
        boss->lookYaw =
            int16_t(AngleLerp16(boss->lookYaw, tracking ? yaw : 0, boss->GetLookYawRate()));
        boss->lookPitch =
            int16_t(AngleLerp16(boss->lookPitch, tracking ? pitch : 0, boss->GetLookPitchRate()));
    }
    QoMtxPreRotateZ(&d, boss->lookYaw);
    QoMtxPreRotateY(&d, boss->lookPitch);
    QoMtxMul(joint, &d, &boss->lookJointRest);
}

void BigBoss_AimCamera(BigBoss* boss, int32_t*, int32_t* yaw, int32_t*, const QoVec* eye,
                       const QoMtx*, GameCamera* camera, const QoVec* focusOffset,
                       int32_t yawCentre, int32_t, int32_t yawHalfRange) {
    if (!boss || !yaw || !eye)
        return;
    const GameObject* player = nullptr;
    for (const GameObject* ch : PlayerCharacters)
        if (BigBoss_isPlayerTarget(ch))
            player = ch;
    QoVec4 focus;
    if (!player || !boss->GetCameraFocus(&focus))
        return;
    if (focusOffset) {
        focus.x += focusOffset->x;
        focus.y += focusOffset->y;
        focus.z += focusOffset->z;
    }
    const int32_t focusYaw =
        int32_t(QoATan2(focus.x - eye->x, focus.z - eye->z) * kBigBossAngPerRad);
    const int32_t playerYaw =
        int32_t(QoATan2(player->pos.x - eye->x, player->pos.z - eye->z) * kBigBossAngPerRad);
    const int32_t window = int32_t(25.0f * 182.04445f);
    // The cast wraps the difference to the short way round. With focusYaw 0 and playerYaw 8000,
    // past the window of 4551, wanted becomes 3449, which leaves the player exactly 25 degrees
    // off.
    const int32_t rel = int16_t(playerYaw - focusYaw);
    int32_t wanted = focusYaw;
    if (rel < -window)
        wanted = focusYaw + rel + window;
    else if (rel > window)
        wanted = focusYaw + rel - window;
    if (yawHalfRange != 0) {
        int32_t off = int16_t(wanted - yawCentre);
        off = off < -yawHalfRange ? -yawHalfRange : off > yawHalfRange ? yawHalfRange : off;
        wanted = int16_t(yawCentre + off);
    }
    if (!camera)
        return;
    const GameObject* p0 = PlayerCharacters[0];
    const GameObject* p1 = PlayerCharacters[1];
    // With two controlled players the caller's own yaw becomes the goal, in place of the limited
    // one, and is still eased.
    if (p0 && p1 && (p0->charFlags & kCharFlagPlayerControlled) &&
        (p1->charFlags & kCharFlagPlayerControlled))
        wanted = *yaw;
    int32_t out = AngleLerp16(camera->bossYaw[0], wanted, 3.0f);
    // 255 in either snap entry jumps straight to the goal.
    if (camera->snap[0] == 255 || camera->snap[1] == 255)
        out = wanted;
    *yaw = out;
    camera->bossYaw[0] = camera->bossYaw[1] = out;
}

void BigBoss_ClampBehindPlane(const QoMtx* m, QoVec* p) {
    if (!m || !p)
        return;
    const float d = m->m[2][0] * (p->x - m->m[3][0]) + m->m[2][1] * (p->y - m->m[3][1]) +
                    m->m[2][2] * (p->z - m->m[3][2]);
    if (d > 0.0f) {
        p->x -= d * m->m[2][0];
        p->y -= d * m->m[2][1];
        p->z -= d * m->m[2][2];
    }
}

void Boss_PlaceCharacter(GameObject* character, const QoMtx* matrix) {
    if (!character || !matrix)
        return;
    QoMtx m = *matrix;
    QoVec x = {m.m[0][0], m.m[0][1], m.m[0][2]};
    const QoVec y = {m.m[1][0], m.m[1][1], m.m[1][2]};
    QoVec z;
    QoVecNorm(&x, &x);
    // Z comes from X and Y, then Y from Z and X, which drops scale and skew: x (2, 0, 0) and y (1,
    // 1, 0) become (1, 0, 0) and (0, 1, 0). The two must not be parallel, or their cross product
    // is zero.
    QoVecCross(&z, &x, &y);
    QoVecNorm(&z, &z);
    QoVec y2;
    QoVecCross(&y2, &z, &x);
    const QoVec rows[3] = {x, y2, z};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
        m.m[r][3] = 0.0f;
    }
    m.m[3][3] = 1.0f;
    const QoVec at = BigBoss_trans(m);
    Char_SetPosition(character, &at);
    // The scale goes into a copy, since overrideMtx below takes the unscaled m.
    QoMtx world = m;
    QoMtxScale3x3(&world, character->scale);
    character->world = world;
    if (CharInst* inst = character->charInst) {
        inst->world = world;
        inst->UpdateAttachments();
    }
    character->overrideMtx = m;
    QoMtxPreRotateY180(&character->overrideMtx);
    character->matrixMode = 5;
    Char_UpdateCentre(character);
}

void Boss_MoveCharacterTo(GameObject* character, const QoVec* point) {
    if (!character || !point)
        return;
    Char_SetPosition(character, point);
    // world already holds the scale; Boss_PlaceCharacter strips it and applies it afresh, so
    // repeated moves do not build it up.
    QoMtx m = character->world;
    m.m[3][0] = point->x;
    m.m[3][1] = point->y;
    m.m[3][2] = point->z;
    m.m[3][3] = 1.0f;
    Boss_PlaceCharacter(character, &m);
}

float Boss_Approach(float value, float target, float rate) {
    if (!(BossFrameTime > 0.0f))
        return value;
    constexpr float kFrame = 1.0f / 60.0f;
    // e is 0 at 60 frames a second and 1 at 30, and blends the one-step and two-step factors, 0.5
    // and 0.75 for rate 0.5. At 15 frames e is 3 and f is 1.25, cut to 1 so that value does not
    // overshoot.
    const float e = (BossFrameTime - kFrame) / kFrame;
    float f = (1.0f - (1.0f - rate) * (1.0f - rate)) * e + rate * (1.0f - e);
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    return value + f * (target - value);
}
