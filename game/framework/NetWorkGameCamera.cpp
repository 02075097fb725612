#include "game/framework/NetWorkGameCamera.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "game/ai/aiteams.h"
#include "game/characters/netcamsnap.h"
#include "game/flow/gameflow.h"
#include "game/flow/netgame.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmworld.h"

#include <cmath>

const float kNetCamHalfLives[kNetCamFactorCount] = {0.01f, 0.075f, 0.25f, 0.5f,
                                                    0.75f, 1.5f,   3.0f,  4.0f};

namespace {

float NetWorkGameCamera_clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

float NetWorkGameCamera_countDown(float v, float dt) { return v - dt > 0.0f ? v - dt : 0.0f; }

float NetWorkGameCamera_distance(const QoVec& a, const QoVec& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return QoSqrt(dx * dx + dy * dy + dz * dz);
}

// Turns the yaw toward a goal by at most `limit` units.
void NetWorkGameCamera_turnToward(NetCamRig* rig, float goal, float limit) {
    const float turn = NetWorkGameCamera_clamp(NetCam_YawGap(rig->yaw, goal), -limit, limit);
    rig->yaw = NetCam_WrapYaw(rig->yaw + turn);
}

// Step 1 of the follow: the target, the smoothed horizontal speed, the
// facing and the moving flag.
void NetWorkGameCamera_follow(NetCamRig* rig, const NetPlayer* p, const NetCamFactors* k) {
    rig->target = p->pos;
    rig->target.y += rig->heightOffset;
    const float speed = QoSqrt(p->vel.x * p->vel.x + p->vel.z * p->vel.z);
    rig->followSpeed += (speed - rig->followSpeed) * k->k[kNetCamK025];
    rig->facing = float(p->facing);
    if (p->flags & kNetPlayerMoving)
        rig->flags |= kNetCamMoving;
    else
        rig->flags &= ~kNetCamMoving;
}

// The right stick turns the yaw (scaled by the frame time) and tilts the
// pitch (by a fixed step per frame); without tilt the pitch goes back to its
// rest once the hold has run out.
void NetWorkGameCamera_stick(NetCamRig* rig, const NetPlayer* p, const NetCamFactors* k, float dt) {
    const float sx = NetCam_DeadZone(p->stickX, kNetCamDeadZone);
    const float sy = NetCam_DeadZone(p->stickY, kNetCamDeadZone);
    rig->stickX = sx;
    rig->stickY = sy;
    if (rig->snapTimer <= 0.85f && rig->inputLock <= 0.5f && sx != 0.0f) {
        rig->snapTimer = 0.0f;
        rig->turnStrength = 8.0f;
        rig->turnTimer = 1.0f;
        const float sign = sx > 0.0f ? 1.0f : -1.0f;
        rig->yaw = NetCam_WrapYaw(rig->yaw + sign * sx * sx * rig->yawSpeed * 1.5f * 60.0f * dt);
    }
    if (sy != 0.0f && rig->inputLock <= 0.5f) {
        rig->pitchHold = 1.0f;
        rig->pitch = NetWorkGameCamera_clamp(rig->pitch - sy * rig->pitchSpeed, kNetCamPitchMin,
                                             kNetCamPitchMax);
    } else {
        if (rig->pitchHold > 0.0f)
            rig->pitchHold -= dt;
        if (rig->pitchHold <= 0.0f)
            rig->pitch += (kNetCamPitchRest - rig->pitch) * k->k[kNetCamK3];
    }
}

// The rig's behaviour between the stick and the probe (the look-ahead is
// placed by the probe step, which sets the look point):
// - the player's look toggle flips the look mode;
// - the turn timer counts down;
// - in the special mode the camera keeps the mode's target in view: while a
//   thin probe from just above the player reaches just above the target, and
//   for kNetCamSightGrace seconds after it stops reaching it, the yaw turns
//   (at most kNetCamTrackRate units a second) to put the player between the
//   camera and the target, while the pitch eases back toward its rest the
//   more the longer ago the stick turned it. The input lock runs the same
//   time, so the stick is held off until the last 0.5 s of the grace; a
//   stick that turns then wins over the tracking. Out of the special mode
//   the lock counts down.
void NetWorkGameCamera_behaviour(NetCamRig* rig, const NetPlayer* p, const NetCamFactors* k,
                                 float dt) {
    if (p->flags & kNetPlayerLookToggle)
        rig->flags ^= kNetCamLookMode;
    rig->turnTimer = NetWorkGameCamera_countDown(rig->turnTimer, dt);
    if (!(p->mode & kNetPlayerModeSpecial)) {
        rig->inputLock = NetWorkGameCamera_countDown(rig->inputLock, dt);
        return;
    }
    VuVec eye = p->pos, aim = p->modeTarget;
    eye.y += kNetCamSightHeight;
    aim.y += kNetCamSightHeight;
    if (!NetCam_Probe(p->world, &eye, &aim, nullptr, kNetCamSightRadius))
        rig->inputLock = kNetCamSightGrace;
    else
        rig->inputLock = NetWorkGameCamera_countDown(rig->inputLock, dt);
    const bool stickLetIn = rig->inputLock <= 0.5f && rig->stickX != 0.0f;
    if (rig->inputLock <= 0.0f || stickLetIn)
        return;
    const float dx = p->pos.x - p->modeTarget.x, dz = p->pos.z - p->modeTarget.z;
    if (dx != 0.0f || dz != 0.0f)
        NetWorkGameCamera_turnToward(rig, float(QoATan2Ang(dx, dz)), kNetCamTrackRate * dt);
    const float ease = 1.0f - NetWorkGameCamera_clamp(rig->turnTimer, 0.0f, 1.0f);
    rig->pitch += (kNetCamPitchRest - rig->pitch) * k->k[kNetCamK05] * ease;
}

// The distance probe: from the eye point along the orbit direction; a hit
// cuts the free distance and a current distance beyond it at once, then the
// distance eases toward the free distance.
void NetWorkGameCamera_probe(NetCamRig* rig, const NetPlayer* p, const NetCamFactors* k) {
    VuVec start = rig->target;
    start.y += rig->eyeHeight;
    VuVec direction, point;
    if (NetCam_OrbitPoint(rig, p->world, rig->pitch, &start, &direction, &point)) {
        rig->clearDistance = NetWorkGameCamera_distance(start, point);
        if (rig->distance > rig->clearDistance)
            rig->distance = rig->clearDistance;
    }
    rig->distance += (rig->clearDistance - rig->distance) * k->k[kNetCamK15];
    rig->lookPoint = start;
    if (p->flags & kNetPlayerLookAhead) {
        QoVec ahead;
        QoVecFromAngleY(&ahead, kNetCamLookAhead, QoFtoI(rig->yaw));
        rig->lookPoint.x -= ahead.x;
        rig->lookPoint.z -= ahead.z;
    }
    rig->cameraPos = point;
}

}  // namespace

void NetCam_Factors(float dt, NetCamFactors* out) {
    if (!(dt >= 0.0f))
        dt = 0.0f;
    for (int32_t i = 0; i < kNetCamFactorCount; ++i)
        out->k[i] = 1.0f - 1.0f / QoPowCached(2.0f, dt / kNetCamHalfLives[i]);
}

NetCamRecord::NetCamRecord() : camera(), matrix() {
    QoMtxSetIdentity(&camera.mtx);
    camera.fov = 0.75f;
    camera.nearclip = 0.15f;
    camera.farclip = 10000.0f;
    QoMtxSetIdentity(&matrix);
}

cNetWorkGameCameraMgr::cNetWorkGameCameraMgr() {
    for (NetCamRecord& r : records) {
        r.camera = *QoCameraCurrent;
        QoMtxSetIdentity(&r.matrix);
        r.activeRig = &r.rigs[0];
    }
}

void cNetWorkGameCameraMgr::Update(int32_t, ThingUpdateData* data) {
    if (!active)
        return;
    const float dt = data ? data->frameTime : 0.0f;
    NetCam_Factors(dt, &factors);
    if (GameFirstPlayer && records[0].activeRig)
        NetCam_UpdateRig(records[0].activeRig, GameFirstPlayer, &factors, dt);
    NetCameraMgr_Update(&coopCam);
}

bool cNetWorkGameCameraMgr::WantedActive(int32_t gameVariant) {
    return CoopCameraSetting > 0.0f || (gameVariant == 3 && NetworkModeFlag != 0);
}

float NetCam_DeadZone(float v, float d) {
    if (v > d)
        return (v - d) / (1.0f - d);
    if (v < -d)
        return (v + d) / (1.0f - d);
    return 0.0f;
}

bool NetCam_Probe(PholmWorld* world, const VuVec* from, const VuVec* to, VuVec* out, float radius) {
    if (out)
        *out = *to;
    if (!world)
        return false;
    const QoVec d{to->x - from->x, to->y - from->y, to->z - from->z};
    PholmRayQuery query;
    query.Init(PholmVec{from->x, from->y, from->z, 1.0f}, PholmVec{d.x, d.y, d.z, 1.0f});
    query.radius = radius;
    PholmRayHit hit = {};
    hit.distance = 1.0f;
    const bool found = radius > 0.0f ? world->SweepCast(query, &hit) : world->RayCast(query, &hit);
    if (found && out)
        out->Set(from->x + d.x * hit.distance, from->y + d.y * hit.distance,
                 from->z + d.z * hit.distance, to->w);
    return found;
}

bool NetCam_OrbitPoint(const NetCamRig* rig, PholmWorld* world, float pitch, const VuVec* start,
                       VuVec* outDirection, VuVec* outPoint) {
    const int32_t angle = QoFtoI(pitch);
    const QoVec up{0.0f, QoSinAng(angle), QoCosAng(angle)};
    QoVec direction;
    QoVecRotateY(&direction, &up, QoFtoI(rig->yaw));
    if (outDirection)
        outDirection->SetDirection(direction);
    VuVec desired = *start;
    desired.x += direction.x * rig->distance;
    desired.y += direction.y * rig->distance;
    desired.z += direction.z * rig->distance;
    VuVec point;
    const bool hit = NetCam_Probe(world, start, &desired, &point, kNetCamOrbitRadius);
    if (outPoint)
        *outPoint = point;
    return hit;
}

float NetCam_WrapYaw(float yaw) {
    if (!std::isfinite(yaw))
        return 0.0f;
    if (yaw > kNetCamYawLimit)
        yaw -= 65536.0f;
    else if (yaw < -kNetCamYawLimit)
        yaw += 65536.0f;
    if (yaw > kNetCamYawLimit || yaw < -kNetCamYawLimit)  // more than a turn beyond
        yaw = NetWorkGameCamera_clamp(std::remainder(yaw, 65536.0f), -kNetCamYawLimit,
                                      kNetCamYawLimit);
    return yaw;
}

float NetCam_YawGap(float from, float to) {
    const float gap = std::remainder(to - from, 65536.0f);
    return std::isfinite(gap) ? gap : 0.0f;
}

// The rig update, in order: the special mode's target group; then, while the
// global camera options let the camera follow, the follow, the player's two
// words and the free distance reset to the maximum, the snap, the stick and
// the behaviour step; last the distance probe.
void NetCam_UpdateRig(NetCamRig* rig, const NetPlayer* p, const NetCamFactors* k, float dt) {
    if ((p->mode & kNetPlayerModeSpecial) && (p->flags & kNetPlayerMoving))
        rig->targetId = AITeam_FindById(WorldInfo_Current, p->modeTargetId) ? p->modeTargetId : -1;
    if (GameCameraOptions & kGameCameraOrbitFollows) {
        NetWorkGameCamera_follow(rig, p, k);
        rig->playerWords[0] = p->words[0];
        rig->playerWords[1] = p->words[1];
        if (CoopCameraSetting > 0.0f)
            rig->maxDistance = CoopCameraSetting;
        rig->clearDistance = rig->maxDistance;
        NetCam_SnapStep(rig, p, k, dt);
        NetWorkGameCamera_stick(rig, p, k, dt);
        NetWorkGameCamera_behaviour(rig, p, k, dt);
    }
    NetWorkGameCamera_probe(rig, p, k);
}
