/*
 * Supplies the boss code with scalar, vector and matrix helpers, a solver for thrown objects and
 * null-checked access to the critter swarm. Many helpers pass straight to the engine; the rest
 * build on each other, with lengths and normalising resting on the dot product, QoSqrt and
 * QoSafeDiv. Nothing here keeps state between calls. Vectors have four components, but lengths,
 * dot products and point transforms read x, y and z only, while add, subtract and scale also work
 * on w.
 */
#include "game/bosses/BossMaths.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "game/creatures/SwarmOps.h"
#include "game/gizmos/gizmomanager.h"

#include <cmath>

float BossMaths_Sin(int32_t angle) { return QoSinAng(angle); }
float BossMaths_Cos(int32_t angle) { return QoCosAng(angle); }
float BossMaths_ATan(float x) { return QoATan(x); }
float BossMaths_ATan2(float x, float z) { return QoATan2(x, z); }
int32_t BossMaths_ASin16(float x) { return QoASinAng(x); }
int32_t BossMaths_AngleDiff(int32_t a, int32_t b) { return QoAngleDiff(a, b); }
float BossMaths_Sign(float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }
float BossMaths_Abs(float x) { return std::fabs(x); }
float BossMaths_Min(float a, float b) { return b < a ? b : a; }
float BossMaths_Select(float a, float b, float c) { return a >= 0.0f ? b : c; }
float BossMaths_SafeDiv(float a, float b) { return QoSafeDiv(a, b); }
float BossMaths_SafeSqrt(float x) { return QoSqrt(x); }

// The angles are cut to 16 bits, so they wrap by whole turns: -0x4000 becomes 0xC000, the same
// direction. A null out is ignored.
void BossMaths_RotationFromAngles(QoMtx* out, int32_t x, int32_t y, int32_t z) {
    if (out)
        Gizmo_MtxFromAngles(out, uint16_t(x), uint16_t(y), uint16_t(z));
}

void BossMaths_MtxMul(const QoMtx* a, const QoMtx* b, QoMtx* out) {
    // The product is built in a local so that out may be one of the inputs.
    QoMtx t;
    QoMtxMul(&t, b, a);
    // Keeps the result affine, whatever the inputs held in their last column.
    t.m[0][3] = t.m[1][3] = t.m[2][3] = 0.0f;
    t.m[3][3] = 1.0f;
    *out = t;
}

void BossMaths_MtxCopy(const QoMtx* src, QoMtx* dst) { QoMtxCopy(src, dst); }
void BossMaths_MtxCopy2(const QoMtx* src, QoMtx* dst) { QoMtxCopy(src, dst); }
void BossMaths_MtxInvRigid(QoMtx* out, const QoMtx* m) { QoMtxInvRotTrans(out, m); }

// Keeps the direction of row 0 and uses row 1 only to fix the plane; the old row 2 is never read,
// so a mirrored matrix comes out unmirrored. Rows (2,0,0) and (1,3,0) give (1,0,0), (0,1,0) and
// (0,0,1). The translation and the last column stay as they were. If rows 0 and 1 are parallel,
// rows 1 and 2 become zero.
void BossMaths_MtxOrthonormalise(QoMtx* m) {
    QoVec4 x = {m->m[0][0], m->m[0][1], m->m[0][2], 0.0f};
    const QoVec4 y = {m->m[1][0], m->m[1][1], m->m[1][2], 0.0f};
    QoVec4 z;
    const float lx = BossMaths_VecLength(&x);
    BossMaths_VecScale(&x, &x, QoSafeDiv(1.0f, lx));
    BossMaths_VecCross(&z, &x, &y);
    BossMaths_VecScale(&z, &z, QoSafeDiv(1.0f, BossMaths_VecLength(&z)));
    QoVec4 y2;
    // Needs no normalising: z and x are already unit length and at right angles.
    BossMaths_VecCross(&y2, &z, &x);
    const QoVec4* rows[3] = {&x, &y2, &z};
    for (int r = 0; r < 3; ++r) {
        m->m[r][0] = rows[r]->x;
        m->m[r][1] = rows[r]->y;
        m->m[r][2] = rows[r]->z;
    }
}

void BossMaths_MtxTranslation(QoMtx* out, const QoVec4* t) {
    BossMaths_MtxDiagonal(out, 1.0f, 1.0f, 1.0f, 1.0f);
    BossMaths_MtxSetTranslation(out, t);
}

void BossMaths_MtxSetTranslation(QoMtx* m, const QoVec4* t) {
    m->m[3][0] = t->x;
    m->m[3][1] = t->y;
    m->m[3][2] = t->z;
    m->m[3][3] = 1.0f;
}

void BossMaths_MtxDiagonal(QoMtx* out, float a, float b, float c, float d) {
    *out = {};
    out->m[0][0] = a;
    out->m[1][1] = b;
    out->m[2][2] = c;
    out->m[3][3] = d;
}

void BossMaths_TransformPoint(QoVec4* out, const QoMtx* m, const QoVec4* p) {
    // Copied first, because out may be p and x would be overwritten before y and z are worked out.
    // The w of p is ignored and taken as 1.
    const QoVec4 v = *p;
    out->x = v.x * m->m[0][0] + v.y * m->m[1][0] + v.z * m->m[2][0] + m->m[3][0];
    out->y = v.x * m->m[0][1] + v.y * m->m[1][1] + v.z * m->m[2][1] + m->m[3][1];
    out->z = v.x * m->m[0][2] + v.y * m->m[1][2] + v.z * m->m[2][2] + m->m[3][2];
    out->w = 1.0f;
}

// Only right for a matrix of rotation and translation, because the inverse transposes the rotation
// and would not undo a scale.
void BossMaths_InvTransformPoint(QoVec4* out, const QoMtx* m, const QoVec4* p) {
    QoMtx inv;
    QoMtxInvRotTrans(&inv, m);
    BossMaths_TransformPoint(out, &inv, p);
}

void BossMaths_VecAdd(QoVec4* out, const QoVec4* a, const QoVec4* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}
void BossMaths_VecSub(QoVec4* out, const QoVec4* a, const QoVec4* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}
void BossMaths_VecScale(QoVec4* out, const QoVec4* a, float s) {
    *out = {a->x * s, a->y * s, a->z * s, a->w * s};
}
// The right-hand side is complete before it is stored, so out may be a or b.
void BossMaths_VecCross(QoVec4* out, const QoVec4* a, const QoVec4* b) {
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, 0.0f};
}
float BossMaths_VecDot(const QoVec4* a, const QoVec4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
float BossMaths_VecLengthSq(const QoVec4* a) { return BossMaths_VecDot(a, a); }
float BossMaths_VecLength(const QoVec4* a) { return QoSqrt(BossMaths_VecLengthSq(a)); }
// A zero vector comes out as (0, 0, 0, 1), since the safe division yields 0. The w is set last
// because the scaling also changes it.
void BossMaths_VecNormW(QoVec4* out, const QoVec4* a) {
    BossMaths_VecScale(out, a, QoSafeDiv(1.0f, BossMaths_VecLength(a)));
    out->w = 1.0f;
}
void BossMaths_Vec4Set(QoVec4* out, float x, float y, float z, float w) { *out = {x, y, z, w}; }
void BossMaths_Vec4Copy(const QoVec4* src, QoVec4* dst) { *dst = *src; }
const void* BossMaths_Identity(const void* value) { return value; }
float BossMaths_DistXZSq(const QoVec4* a, const QoVec4* b) {
    const float dx = a->x - b->x;
    const float dz = a->z - b->z;
    return dx * dx + dz * dz;
}
float BossMaths_DistXZ(const QoVec4* a, const QoVec4* b) {
    return QoSqrt(BossMaths_DistXZSq(a, b));
}

// ---- Throws and the critter swarm ----

bool BossMaths_SolveLob(const QoVec4* start, const QoVec4* target, float speed, QoVec4* out,
                        QoVec4* outCopy, const QoVec4* targetVelocity, float minRise, float maxRise,
                        int32_t attempts) {
    // Each attempt takes the flight time from the horizontal distance and the speed, then the rise
    // needed to meet the target's height at that time. A rise out of range changes the speed for
    // the next attempt. With distance 10, equal heights and speed 5, the time is 2 and the rise
    // 1.225 x 2 = 2.45.
    if (!start || !target)
        return false;
    float dx = target->x - start->x;
    const float dy = target->y - start->y;
    float dz = target->z - start->z;
    const float distSq = dx * dx + dz * dz;
    const float dist = QoSqrt(distSq);
    // Also keeps the divisions by dist below away from zero.
    if (distSq <= 0.0f || dist < 1.0f)
        return false;
    float closing = 0.0f;
    if (targetVelocity) {
        // The part of the target's velocity along the line to it: positive when it moves away,
        // negative when it approaches.
        closing = (targetVelocity->x * dx + targetVelocity->z * dz) / dist;
        if (closing < speed) {
            // The time to catch up with the target. At distance 10 and speed 5, with the target
            // leaving at 3, it is 10 / 2 = 5; the aim moves 15 further to 25, and 25 / 5 is again
            // the speed of 5.
            const float lead = dist / (speed - closing);
            dx += targetVelocity->x * lead;
            dz += targetVelocity->z * lead;
        }
    }
    float v = speed;
    bool done = false;
    float t = 0.0f;
    float vy = 0.0f;
    int32_t made = 0;
    for (int32_t left = attempts; left > 0 && !done; --left) {
        // Tested on every attempt, as slowing down can bring v to the target's own pace. Leaves
        // out and outCopy unwritten.
        if (closing >= v)
            return false;
        t = dist / (v - closing);
        // Solves dy = vy x t - 1.225 x t x t for vy, 1.225 being half the gravity.
        vy = dy / t + 1.225f * t;
        ++made;
        // For a target above the start only the upper limit counts, and the last attempt keeps its
        // computed rise and speed.
        if (dy > 0.0f) {
            if (vy <= maxRise * v) {
                done = true;
            } else if (left > 1) {
                vy = maxRise * v;
                v *= 0.8f;
            }
        } else if (vy > maxRise * v) {
            // For a level or lower target a longer flight means a higher rise, so too steep a lob
            // is thrown faster and too flat a one slower.
            vy = maxRise * v;
            v *= 1.1f;
        } else if (vy < minRise * v) {
            vy = minRise * v;
            v *= 0.9f;
        } else {
            done = true;
        }
    }
    // With no attempts t is still 0 and the division below would fail.
    if (made == 0)
        return false;
    const QoVec4 velocity = {dx / t, vy, dz / t, 0.0f};
    if (out)
        *out = velocity;
    if (outCopy)
        *outCopy = velocity;
    // The velocities have been stored even when this returns false.
    return done || attempts == 2;
}

// The null point is tested first, since without a swarm the answer is the point's own height.
float BossSwarm_GetGroundHeight(Swarm* swarm, const QoVec4* point) {
    if (!point)
        return 0.0f;
    if (!swarm)
        return point->y;
    VuVec p;
    p.Set(point->x, point->y, point->z, 1.0f);
    return Swarm_GetGroundHeight(swarm, &p);
}

void BossSwarm_Disturb(Swarm* swarm, const QoVec4* point, float radius, float height, float level) {
    if (!swarm || !point)
        return;
    VuVec p;
    p.Set(point->x, point->y, point->z, 1.0f);
    Swarm_Disturb(swarm, &p, radius, height, level);
}

// A missing swarm ends the test before the call, so it reads the same as a full one.
bool BossSwarm_AddCritter(Swarm* swarm, const SwarmSpawn* spawn) {
    return swarm && Swarm_AddCritter(swarm, spawn);
}
