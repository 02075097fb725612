/*
 * Steers a point inside a frame's local space from the pad and works out the velocity that draws a
 * body or character after it. Control reads the stick, sets the input and keeps the point within
 * its leash and box; Update then turns input into velocity and position, adds wobble and jitter
 * and clears the one-frame flags, so it belongs after Control in a frame. Follow and
 * RotateTowardYaw read the result and hand velocities back to the caller. The leash and the near
 * and far distances are loaded from the tuning by Update.
 */
#include "game/interactions/MagicMover.h"

#include "davade/pc/qopad.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/interactions/GameSfx.h"
#include "game/maths/gamemaths.h"
#include "game/maths/swarmmaths.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

// constinit has the tuning ready before any dynamic initialiser runs; its numbers are the defaults
// of the struct's members.
constinit const MagicMoverTuning MagicMover_Tuning = {};
constinit uint8_t MagicMover_DebugDraw = 0;

namespace {

constexpr float kMagicMoverPi = 3.14159265f;
// Maps a stick reading of 0 to 255 onto -1 to 1, with the centre at 127.5.
constexpr float kMagicMoverStickHalf = 127.5f;
constexpr float kMagicMoverDeadZone = 0.25f;

QoVec MagicMover_xyz(const QoVec4& v) { return {v.x, v.y, v.z}; }

QoVec MagicMover_bodyPos(const Entity* body) {
    if (!body)
        return {0.0f, 0.0f, 0.0f};
    // Row 3 of the matrix holds the translation.
    const QoMtx& m = body->GetMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// The target's place: its body's, else its point (a character), else the
// origin.
QoVec MagicMover_targetPos(const MagicMoverTarget* target) {
    if (target && !target->body && target->point)
        return *target->point;
    return MagicMover_bodyPos(target ? target->body : nullptr);
}

// A world point into the frame's local space.
QoVec MagicMover_toLocal(const QoVec& p, const QoMtx& frame) {
    // The inverse is worked out anew for each point, as the frame may have moved since the last
    // call.
    QoMtx inv;
    QoMtxInvAffine(&inv, &frame);
    QoVec out;
    QoVecMtxTransform(&out, &p, &inv);
    return out;
}

float MagicMover_len(const QoVec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Gives a reference, so callers change the vector through it. An index other than 0 or 1 means z.
float& MagicMover_axis(QoVec4& v, int32_t a) { return a == 0 ? v.x : (a == 1 ? v.y : v.z); }

// The extent and margin of an axis (0 x, 1 y, 2 z); y's half extent is
// half its full size.
void MagicMover_extent(const MagicMoverFrame* f, int32_t a, float* half, float* margin) {
    if (a == 0) {
        *half = f->extentX;
        *margin = f->marginX;
    } else if (a == 1) {
        *half = f->extentY * 0.5f;
        *margin = f->marginY;
    } else {
        *half = f->extentZ;
        *margin = f->marginZ;
    }
}

}  // namespace

// Assigns a freshly made mover, so a member added later is reset as well.
void MagicMover::Reset() { *this = MagicMover{}; }

// The point is placed only when the hold time has run out. Calls made while it still runs just
// renew it, so the hold can be kept up every frame without the point jumping back.
void MagicMover::Begin(const QoVec* point, const MagicMoverFrame* frame) {
    if (holdTime == 0.0f && point && frame) {
        const QoVec local = MagicMover_toLocal(*point, frame->matrix);
        position = {local.x, local.y, local.z, 1.0f};
        rotateMode = 0;
        phase = phase2 = 0.0f;
        strain = 0.0f;
    }
    holdTime = MagicMover_Tuning.holdTime;
}

void MagicMover::Control(GameObject* ch, MagicMoverTarget* target, const MagicMoverFrame* frame,
                         const QoVec* push, float scale) {
    if (!frame)
        return;
    // GetPoint works with this copy, so the world point belongs to the frame of the latest
    // Control.
    frameMatrix = frame->matrix;
    runFlags |= kMagicMoverSteered;
    nearDist = MagicMover_Tuning.nearDist;
    const QoPad* pad = ch && ch->input ? ch->input->enginePad : nullptr;
    if (!pad)
        return;
    // The push goes straight into the velocity, where Update's speed limit still applies to it.
    if (push) {
        velocity.x += push->x;
        velocity.y += push->y;
        velocity.z += push->z;
    }
    // The stick, with a dead zone on each axis; a still stick falls back on
    // the pressure buttons (right less left, up less down).
    float sx = (float(pad->state.sticks[0]) - kMagicMoverStickHalf) / kMagicMoverStickHalf;
    // The vertical axis is turned round so that up is positive. With the dead zone at 0.25,
    // readings of 96 to 159 count as centred; 160 gives about 0.255 and passes unchanged.
    float sy = -(float(pad->state.sticks[1]) - kMagicMoverStickHalf) / kMagicMoverStickHalf;
    if (std::fabs(sx) < kMagicMoverDeadZone)
        sx = 0.0f;
    if (std::fabs(sy) < kMagicMoverDeadZone)
        sy = 0.0f;
    if (sx == 0.0f && sy == 0.0f) {
        sx = float(int32_t(pad->state.pressure[1]) - int32_t(pad->state.pressure[0]));
        sy = float(int32_t(pad->state.pressure[2]) - int32_t(pad->state.pressure[3]));
    }
    sx *= scale;
    sy *= scale;
    if (sx == 0.0f && sy == 0.0f && !(flags & kMagicMoverStillIsInput))
        runFlags |= kMagicMoverNoInput;

    const QoVec body = MagicMover_targetPos(target);
    QoVec in = {};
    switch (frame->plane) {
        case kMagicPlaneXZ:
            in = {sx * inputSpeed, 0.0f, sy * inputSpeed};
            break;
        case kMagicPlaneXY:
            in = {sx * inputSpeed, sy * inputSpeed, 0.0f};
            break;
        // The stick's up and down range of -1 to 1 becomes 0 to full speed, so this plane has no
        // backward input.
        case kMagicPlanePush:
            in = {sx * inputSpeed, MagicMover_Tuning.pushLift, (sy + 1.0f) * inputSpeed * 0.5f};
            break;
        default: {
            // Without a fixed plane, up moves the point away from the frame's origin through the
            // target, flat, and sideways is a quarter turn from that. A target right above the
            // origin gives no direction, so z is used.
            QoVec d = {body.x - frame->matrix.m[3][0], 0.0f, body.z - frame->matrix.m[3][2]};
            const float l = std::sqrt(d.x * d.x + d.z * d.z);
            d = l > 0.0f ? QoVec{d.x / l, 0.0f, d.z / l} : QoVec{0.0f, 0.0f, 1.0f};
            const QoVec side = {d.z, 0.0f, -d.x};  // a quarter turn about y
            in = {(side.x * sx + d.x * sy) * inputSpeed, 0.0f,
                  (side.z * sx + d.z * sy) * inputSpeed};
            break;
        }
    }
    if (frame->flags & kMagicFrameLocalInput) {
        QoVec local;
        QoVecMtxRotateInv(&local, &in, &frame->matrix);
        in = local;
    }
    input = {in.x, in.y, in.z, 0.0f};
    if (frame->plane == kMagicPlaneXZ)
        position.y = frame->extentY;

    // The leash: the point is kept within reach of the body.
    QoVec point;
    // The leash is measured on the visible point, which includes wobble and jitter. With a leash
    // of 2 and a distance of 4 the point is pulled to halfway. The offsets are then taken off
    // again, because GetPoint adds them back.
    GetPoint(&point);
    const QoVec d = {point.x - body.x, point.y - body.y, point.z - body.z};
    const float s = MagicMover_len(d);
    if (s > leashDist && s > 0.0f) {
        const QoVec pulled = {body.x + d.x / s * leashDist, body.y + d.y / s * leashDist,
                              body.z + d.z / s * leashDist};
        const QoVec local = MagicMover_toLocal(pulled, frameMatrix);
        position = {local.x - wobble.x - jitter.x, local.y - wobble.y - jitter.y,
                    local.z - wobble.z - jitter.z, 1.0f};
    }

    // The box: the point is brought back by at most one correction step; the
    // coordinate the plane fixes stays.
    const bool grown = (frame->flags & kMagicFrameClampGrown) != 0;
    if ((frame->flags & kMagicFrameClamp) || grown) {
        const float step = MagicMover_Tuning.correctionStep;
        // The box runs from -half to half on x and z, but from 0 to the full extent on y. Grown
        // bounds widen by the margin as a fraction: extent 2 with margin 0.5 allows 3. With a step
        // of 0.1, a coordinate at 5 moves to 4.9 in this call.
        for (int32_t a = 0; a < 3; ++a) {
            if ((frame->plane == kMagicPlaneXZ && a == 1) ||
                (frame->plane == kMagicPlaneXY && a == 2))
                continue;
            float half, margin;
            MagicMover_extent(frame, a, &half, &margin);
            if (grown)
                half *= 1.0f + margin;
            float& v = MagicMover_axis(position, a);
            const float lo = a == 1 ? 0.0f : -half;
            const float hi = a == 1 ? 2.0f * half : half;
            if (v > hi)
                v -= std::fmin(step, v - hi);
            else if (v < lo)
                v += std::fmin(step, lo - v);
        }
        // The loop skips y in this plane, but the leash may have pulled the point below the
        // frame's floor.
        if (frame->plane == kMagicPlaneXZ && position.y < 0.0f)
            position.y += std::fmin(MagicMover_Tuning.correctionStep, -position.y);
    }

    // Soft walls: each axis beyond its extent slows linearly across its
    // margin; in the XY plane the input along a saturated axis stops.
    axisScale = {1.0f, 1.0f, 1.0f, 1.0f};
    if (frame->flags & kMagicFrameSoftWalls) {
        QoVec n;
        GetNormalisedPosition(&n, frame);
        const float nv[3] = {n.x, n.y, n.z};
        for (int32_t a = 0; a < 3; ++a) {
            float half, margin;
            MagicMover_extent(frame, a, &half, &margin);
            const float over = std::fabs(nv[a]) - 1.0f;
            if (over <= 0.0f)
                continue;
            // Both values are fractions of the extent: a normalised position of 1.25 is 0.25 over,
            // and a margin of 0.5 then leaves a scale of 0.5. Without a margin the axis stops at
            // once. Update and Follow both apply this scale.
            const float f = margin > 0.0f ? std::fmax(0.0f, 1.0f - over / margin) : 0.0f;
            MagicMover_axis(axisScale, a) = f;
            // Only input that leads further out is dropped, so the player can still steer back in.
            if (frame->plane == kMagicPlaneXY && f == 0.0f &&
                MagicMover_axis(input, a) * nv[a] > 0.0f)
                MagicMover_axis(input, a) = 0.0f;
        }
    }

    // A released stick leaves the object where it is.
    if (runFlags & kMagicMoverNoInput) {
        // The point eases back to the target, so the distance that drives Follow shrinks and the
        // pull dies away.
        const QoVec local = MagicMover_toLocal(body, frameMatrix);
        QoVec cur = MagicMover_xyz(position);
        VecLerpFrameScaled(&cur, &cur, &local, 5.0f);
        position = {cur.x, cur.y, cur.z, 1.0f};
    }

    if (target) {
        if (ch->input && (pad->state.pressed & kMagicMoverTurnButton)) {
            // The mask cycles through four quarter turns; the last one, 3 * 0x4000 = 0xC000, still
            // fits the 16 bit yaw.
            target->turn = (target->turn + 1) & 3;
            target->yaw = uint16_t(target->turn * 0x4000);
        }
        target->flags |= 1;
    }
}

void MagicMover::Update(float dt, const MagicMoverFrame* frame) {
    const MagicMoverTuning& t = MagicMover_Tuning;
    nearDist = t.nearDist;
    farDist = t.farDist;
    leashDist = t.leash;
    holdTime = std::fmax(0.0f, holdTime - dt);

    if (runFlags & kMagicMoverNoInput) {
        strain = std::fmax(0.0f, strain - t.strainDecay * dt);
    } else {
        // Strain is driven by the input as a share of full speed. With a threshold of 0.5, a share
        // of 0.75 grows it at half the full rate; below the threshold it holds, and it stops at 1.
        const float r =
            inputSpeed != 0.0f ? MagicMover_len(MagicMover_xyz(input)) / inputSpeed : 0.0f;
        if (r >= t.strainThreshold)
            strain += (r - t.strainThreshold) / (1.0f - t.strainThreshold) * t.strainGrowth * dt;
        strain = std::fmin(strain, 1.0f);
    }
    runFlags &= uint8_t(~kMagicMoverNoInput);

    // Dropping the whole part keeps the phase from 0 up to 1: 0.9 plus 0.2 becomes 0.1.
    phase += dt / t.wobblePeriod;
    phase -= std::floor(phase);
    if (flags & kMagicMoverNoWobble) {
        wobble = {0.0f, 0.0f, 0.0f, 1.0f};
    } else {
        const float s = QoSinAng(int(phase * 32768.0f));
        // Scaled by strain, so a point that has not been pushed hard does not bob.
        wobble = {0.0f, (t.wobbleAmplitude * s - t.wobbleAmplitude * 0.5f) * strain, 0.0f, 1.0f};
    }

    // When Control has not run since the last Update, the old input fades out instead of stopping
    // dead.
    if (!(runFlags & kMagicMoverSteered)) {
        QoVec in = MagicMover_xyz(input);
        const QoVec zero = {};
        VecLerpFrameScaled(&in, &in, &zero, 5.0f);
        input = {in.x, in.y, in.z, 0.0f};
    }
    velocity.x += input.x;
    velocity.y += input.y;
    velocity.z += input.z;
    // The limit scales the whole vector and so keeps its direction: speed 5 with a maximum of 4
    // multiplies each axis by 0.8.
    const float speed = MagicMover_len(MagicMover_xyz(velocity));
    if (speed > maxSpeed && speed > 0.0f) {
        const float k = maxSpeed / speed;
        velocity.x *= k;
        velocity.y *= k;
        velocity.z *= k;
    }
    const float keep = 1.0f - t.damping;
    velocity.x *= keep * axisScale.x;
    velocity.y *= keep * axisScale.y;
    velocity.z *= keep * axisScale.z;
    position.x += velocity.x * dt;
    position.y += velocity.y * dt;
    position.z += velocity.z * dt;

    // The jitter fades unless the flag is set. The flag is cleared below, so it has to be set
    // again for each frame that should keep the jitter.
    if (!(runFlags & kMagicMoverKeepJitter))
        jitterAmount = LerpFrameScaled(jitterAmount, 0.0f, 1.0f);
    phase2 += dt / t.wobblePeriod;
    phase2 -= std::floor(phase2);
    if (jitterAmount < 0.0f)
        jitterAmount = 1.0f;
    const float u = QoRandFloat();
    const float v = QoRandFloat();
    // Each random value is spread over plus and minus jitterAmount, on x and y alone.
    jitter = {(2.0f * u - 1.0f) * jitterAmount, (2.0f * v - 1.0f) * jitterAmount, 0.0f};
    runFlags &= uint8_t(~kMagicMoverKeepJitter);

    if (frame && (frame->flags & kMagicFrameSoftWalls)) {
        QoVec n;
        GetNormalisedPosition(&n, frame);
        const float nv[3] = {n.x, n.y, n.z};
        for (int32_t a = 0; a < 3; ++a) {
            float half, margin;
            MagicMover_extent(frame, a, &half, &margin);
            const float over = std::fabs(nv[a]) - 1.0f;
            if (over <= 0.0f || margin <= 0.0f)
                continue;
            // The push back grows along a quarter sine: halfway through the margin it is about
            // 0.014 of maxSpeed, at the far side and beyond 0.02. It comes after the position
            // step, so it shows in the next Update.
            const float angle = std::fmin(over / margin, 1.0f) * kMagicMoverPi * 0.5f;
            const float back = maxSpeed * std::sin(angle) * 0.02f;
            MagicMover_axis(velocity, a) += nv[a] > 0.0f ? -back : back;
        }
    }

    // The hum is updated only in frames that were steered. Its handle is stored in two members,
    // the index in soundHandle and the serial in turnHandle, and both must be written back to
    // carry on the same sound.
    if (runFlags & kMagicMoverSteered) {
        QoVec point;
        GetPoint(&point);
        SoundHandle handle;
        handle.index = soundHandle;
        handle.serial = int16_t(turnHandle);
        Sfx_PlayOrUpdate(kMagicMoverHumSfx, &point, 1.0f, &handle);
        soundHandle = handle.index;
        turnHandle = uint16_t(handle.serial);
    }
    runFlags &= uint8_t(~kMagicMoverSteered);
}

// Gives the direction and velocity from the target to the point without setting the velocity on
// the body itself; that is left to the caller. Only the body's spin is changed here.
void MagicMover::Follow(MagicMoverTarget* target, const MagicMoverFrame* frame, QoVec* outDir,
                        QoVec* outVelocity, float, PholmWorld* world) {
    const MagicMoverTuning& t = MagicMover_Tuning;
    Entity* body = target ? target->body : nullptr;
    QoVec p;
    GetPoint(&p);
    const QoVec b = MagicMover_targetPos(target);
    const QoVec d = {p.x - b.x, p.y - b.y, p.z - b.z};
    const float s = MagicMover_len(d);
    float speed, damp;
    // Speed rises from 0 at the point to nearSpeed at the near distance, then on to farSpeed. With
    // distances 1 and 3 and speeds 2 and 6, a gap of 0.5 gives 1 and a gap of 2 gives 4. The spin
    // factor is blended over the same range.
    if (s < nearDist) {
        speed = nearSpeed * (s / t.nearDist);
        damp = t.angularDampNear;
    } else if (s < farDist) {
        const float f = (s - t.nearDist) / (t.farDist - t.nearDist);
        speed = nearSpeed + (farSpeed - nearSpeed) * f;
        damp = t.angularDampNear + (t.angularDampFar - t.angularDampNear) * f;
    } else {
        speed = farSpeed;
        damp = t.angularDampFar;
    }
    // A target exactly on the point gets a zero direction instead of a division by zero.
    const QoVec dir = s > 0.0f ? QoVec{d.x / s, d.y / s, d.z / s} : QoVec{};
    QoVec vel = {dir.x * speed, dir.y * speed, dir.z * speed};
    if (body) {
        // Subtracting gravity lifts the body when gravity is negative: -10 with a compensation of
        // 0.1 and a factor of 1 adds 1. Characters without a body skip this whole block.
        const float g = world ? world->GetGravity() : kPholmDefaultGravity;
        vel.y -= g * t.gravityCompensation * (target ? target->gravityFactor : 1.0f);
        if (frame && (frame->flags & kMagicFrameSoftWalls)) {
            vel.x *= axisScale.x;
            vel.y *= axisScale.y;
            vel.z *= axisScale.z;
        }
        // The kind must be checked before the cast, as other entities are not RigidBody objects.
        if (body->GetKind() == kPholmEntityRigidBody) {
            body->Wake();
            if (PholmDynamics* dyn = static_cast<RigidBody*>(body)->dynamics) {
                dyn->angularVelocity.x *= damp;
                dyn->angularVelocity.y *= damp;
                dyn->angularVelocity.z *= damp;
            }
        }
    }
    if (outDir)
        *outDir = dir;
    if (outVelocity)
        *outVelocity = vel;
}

// Writes the turn towards the target's yaw to outAngular, which is zeroed first so that a target
// without a body asks for no turn. The return value is 0 on every path.
int32_t MagicMover::RotateTowardYaw(const MagicMoverTarget* target, QoVec* outAngular, float dt,
                                    float) {
    if (outAngular)
        *outAngular = {};
    if (!target || !target->body || !outAngular)
        return 0;
    QoQuat current;
    QoMtx rot = target->body->GetMatrix();
    // The translation is cleared so that the matrix holds nothing but the orientation.
    rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0.0f;
    QoMtxToQuat(&rot, &current);
    QoMtx want;
    QoMtxSetRotY(&want, target->yaw);
    QoQuat goal;
    QoMtxToQuat(&want, &goal);
    QoQuatAlign(&current, &goal);
    // The turn from the current orientation to the goal: goal x current^-1.
    QoQuat inv;
    QoQuatInverse(&inv, &current);
    QoQuat delta;
    QoQuatMul(&delta, &inv, &goal);
    // A quaternion and its negative are the same rotation; a positive w picks the shorter way
    // round.
    if (delta.w < 0.0f)
        delta = {-delta.x, -delta.y, -delta.z, -delta.w};
    // The vector part is the axis times the sine of half the angle, so a quarter turn gives about
    // 0.707 of k and the turn slows as the goal nears.
    const float k = MagicMover_Tuning.headingRate * dt;
    *outAngular = {delta.x * k, delta.y * k, delta.z * k};
    rotateMode = 0;
    return 0;
}

// The world point that is heard, drawn and followed: position with its offsets, through the last
// frame given to Control.
void MagicMover::GetPoint(QoVec* out) const {
    if (!out)
        return;
    const QoVec local = {position.x + wobble.x + jitter.x, position.y + wobble.y + jitter.y,
                         position.z + wobble.z + jitter.z};
    QoVecMtxTransform(out, &local, &frameMatrix);
}

// Measures the bare position, without wobble or jitter, in half extents. With extentX 4 an x of 5
// gives 1.25; with extentY 4 a y of 3 gives 1.5. A zero extent gives 0 rather than a division by
// zero.
void MagicMover::GetNormalisedPosition(QoVec* out, const MagicMoverFrame* frame) const {
    if (!out)
        return;
    *out = {};
    if (!frame)
        return;
    const float hy = frame->extentY * 0.5f;
    out->x = frame->extentX != 0.0f ? position.x / frame->extentX : 0.0f;
    out->y = hy != 0.0f ? position.y / hy : 0.0f;
    out->z = frame->extentZ != 0.0f ? position.z / frame->extentZ : 0.0f;
}

void MagicMover::DrawDebug() const {
    if (!MagicMover_DebugDraw)
        return;
    QoVec p;
    GetPoint(&p);
    constexpr float r = 0.05f;
    constexpr uint32_t colour = 0xFF40C0FFu;
    const QoVec ends[6] = {{p.x - r, p.y, p.z}, {p.x + r, p.y, p.z}, {p.x, p.y - r, p.z},
                           {p.x, p.y + r, p.z}, {p.x, p.y, p.z - r}, {p.x, p.y, p.z + r}};
    // The ends are stored in pairs, one line per axis, which together form a small cross.
    for (int32_t i = 0; i < 6; i += 2)
        DrawLine3(&ends[i], &ends[i + 1], colour);
}

void MagicMoverResetForTests() { MagicMover_DebugDraw = 0; }
