/*
 * Turns the level's climb splines into a table of magnet-surface hits and throws sparks from it.
 * ClimbLedges_SetUp must run first: it clears ClimbSparks, walks the splines and lets Keep store
 * the points whose rays hit. Climbing_Update then works from that table, so during play rays are
 * cast only for spline points that the full table left out. The same stored hits give a player's
 * distance, which sets the rate of body sparks and the strength of the rumble. Chances are scaled
 * by frame time, so the density of sparks hardly depends on the frame rate.
 */
#include "game/characters/ClimbSparks.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/Climb.h"
#include "game/characters/PlayerSlots.h"
#include "game/hud/LevelSplines.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"

#include <cmath>

constinit ClimbSparkState ClimbSparks = {};
constinit ClimbSparkTest ClimbSparks_Vulnerable = nullptr;

namespace {

constexpr float kSampleStep = 0.15f;
constexpr float kRayLength = 0.4f;
constexpr int32_t kRayDirections = 8;
constexpr float kSparkChance = 0.8f;
constexpr float kUnsampledChance = 0.1f;
constexpr float kSparkDistance = 2.0f;
constexpr float kRumbleDistance = 1.0f;
constexpr float kRumbleStrength = 0.4f;
constexpr float kBodyRateNear = 0.05f;
constexpr float kBodyRateLeast = 0.001f;
constexpr float kBodyRateMost = 0.2f;

float Chance() { return float(Rand16()) / 65535.0f; }
// A pick among n (n > 0).
int32_t Pick(int32_t n) { return Rand16() / (0xFFFF / n + 1); }
float FrameScale() { return leap::FrameTime() * 60.0f; }

float Distance(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The nearest live-surface hit of the 8 level rays around p; false for none.
bool NearestLiveHit(const QoVec& p, QoVec* hit) {
    float best = 2.0f;
    for (int32_t i = 0; i < kRayDirections; ++i) {
        // 0x10000 is a full turn, so the steps are 0x2000; i = 2 gives 0x4000 and the ray (0.4, 0,
        // 0).
        const uint16_t yaw = uint16_t(i * (0x10000 / kRayDirections));
        QoVec disp = {QoSinAng(yaw) * kRayLength, 0.0f, QoCosAng(yaw) * kRayLength};
        // The hit getters take no ray, so they speak of the latest cast and must be read before
        // the next one.
        if (WorldRayCast(&p, &disp, 0.0f, nullptr, 0, kClimbRayGroups) == kWorldRayMiss ||
            WorldRayCast_GetHitSurface() != kSurfaceMagnet)
            continue;
        const float f = WorldRayCast_GetHitFraction();
        if (f < best) {
            best = f;
            *hit = {p.x + disp.x, p.y + disp.y, p.z + disp.z};
        }
    }
    return best <= 1.0f;
}

// Particles of the type at the point at its own rate over the frame.
void Emit(int32_t type, const QoVec& point) {
    const VuVec at(point);
    Particles_EmitAt(type, &at, nullptr, -1, leap::FrameTime(), nullptr, nullptr);
}

void Sparks(const QoVec& at) { Emit(kClimbSparkParticle, at); }

// Counts the sample for its spline as well. There is no bounds test here: the caller must have
// checked that the table has room.
void Keep(const QoVec& p, int32_t slot) {
    QoVec hit;
    if (NearestLiveHit(p, &hit)) {
        ClimbSparks.samples[ClimbSparks.sampleCount++] = {p, hit, int16_t(slot)};
        ++ClimbSparks.splineSamples[slot];
    }
}

// Samples one spline every kSampleStep along its polyline while room is left;
// the points whose stretch was sampled whole count as sampled.
QoVec SplinePoint(const EditorSpline* s, int32_t i) {
    return {s->points[3 * i], s->points[3 * i + 1], s->points[3 * i + 2]};
}

void SampleSpline(const EditorSpline* s, int32_t slot) {
    ClimbSparkState& st = ClimbSparks;
    int32_t done = 0;
    for (int32_t i = 0; i < s->pointCount; ++i) {
        const QoVec a = SplinePoint(s, i);
        // The last point has no next one; it is paired with itself, which makes a stretch of
        // length 0 and so one sample.
        const QoVec b = i + 1 < s->pointCount ? SplinePoint(s, i + 1) : a;
        const float length = Distance(a, b);
        bool whole = true;
        // A stretch of 0.4 is tried at 0, 0.15 and 0.3; its end is the first try of the next
        // stretch. The test for 0 lets a stretch without length through once.
        for (float along = 0.0f; whole && (along < length || along == 0.0f); along += kSampleStep) {
            if (st.sampleCount >= kClimbSparkSamples) {
                whole = false;
                break;
            }
            const float t = length > 0.0f ? along / length : 0.0f;
            Keep({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}, slot);
            if (length == 0.0f)
                break;
        }
        if (!whole)
            break;
        // A point whose stretch was cut short is not counted, so it stays among the rest that
        // SplineSparks tests during play.
        done = i + 1;
    }
    st.splineSampled[slot] = done;
}

void SplineSparks(int32_t slot) {
    const ClimbSparkState& st = ClimbSparks;
    const int32_t n = st.splineSamples[slot];
    // With 64 of the 128 samples on this spline, the chance at 60 frames a second is 64 / 128 *
    // 0.8 = 0.4.
    if (n > 0 && Chance() < FrameScale() * (float(n) / kClimbSparkSamples) * kSparkChance) {
        // The splines share one table, so the pick is counted down over this spline's entries
        // alone.
        int32_t pick = Pick(n);
        for (int32_t i = 0; i < st.sampleCount; ++i)
            if (st.samples[i].spline == slot && pick-- == 0) {
                Sparks(st.samples[i].hit);
                break;
            }
    }
    const EditorSpline* s = static_cast<const EditorSpline*>(st.splines[slot]);
    const int32_t rest = s->pointCount - st.splineSampled[slot];
    if (rest > 0 && Chance() < kUnsampledChance * FrameScale()) {
        QoVec hit;
        if (NearestLiveHit(SplinePoint(s, st.splineSampled[slot] + Pick(rest)), &hit))
            Sparks(hit);
    }
}

void PlayerSparks(GameObject* ch) {
    if (!ch || !leap::IsPlayer(ch) || leap::In(ch, CharContextId_Climb))
        return;
    if (ClimbSparks_Vulnerable && !ClimbSparks_Vulnerable(ch))
        return;
    float d = 1e9f;
    for (int32_t i = 0; i < ClimbSparks.sampleCount; ++i)
        d = std::fmin(d, Distance(ch->centre, ClimbSparks.samples[i].hit));
    if (!(d < kSparkDistance))
        return;
    // At 0.5 from a hit the rate is 0.05 / 0.5 = 0.1; at 0.25 or nearer the upper bound of 0.2
    // holds.
    const float rate = d > 0.0f ? kBodyRateNear / d : kBodyRateMost;
    ClimbSparks_BodyJoints(ch, std::fmin(std::fmax(rate, kBodyRateLeast), kBodyRateMost));
    if (d < kRumbleDistance)
        leap::Rumble(ch, (1.0f - d / kRumbleDistance) * kRumbleStrength);
}

}  // namespace

void ClimbLedges_SetUp(WorldInfo* world) {
    ClimbSparkState& st = ClimbSparks;
    st = ClimbSparkState{};
    const EditorSpline* splines[kClimbSparkSplines];
    const int32_t n =
        Level_CollectSplinesByType(world, kLevelSplineClimb, splines, kClimbSparkSplines);
    for (int32_t i = 0; i < n; ++i) {
        if (!splines[i]->points || splines[i]->pointCount <= 0)
            continue;
        // Skipped splines leave no gap: slot, not i, indexes the per-spline arrays and is stored
        // in the samples.
        const int32_t slot = st.splineCount++;
        // The pointer is kept and its points are read again during play, so the spline must stay
        // loaded until the next set-up.
        st.splines[slot] = splines[i];
        SampleSpline(splines[i], slot);
    }
}

void Climbing_Update() {
    if (ClimbSparks.suspended)
        return;
    for (int32_t i = 0; i < ClimbSparks.splineCount; ++i)
        SplineSparks(i);
    if (ClimbSparks.sampleCount == 0)
        return;
    for (GameObject* p : PlayerCharacters)
        PlayerSparks(p);
}

void ClimbSparks_BodyJoints(GameObject* ch, float rate) {
    // One draw decides for the whole body, so the marked joints all spark in the same frame.
    if (!ch || !(Chance() < rate * FrameScale()))
        return;
    const CharTypeData* data = leap::Data(ch);
    const uint64_t joints = data ? data->sparkJoints : 0;
    const CharInst* inst = ch->charInst;
    if (!joints || !inst || !inst->joints)
        return;
    for (int32_t j = 0; j < kBodySparkJoints && j < inst->jointCount; ++j) {
        if (!((joints >> j) & 1u))
            continue;
        QoVec local, at;
        QoMtxGetTrans(&inst->joints[j], &local);
        QoVecMtxTransform(&at, &local, &inst->world);
        Emit(kBodySparkParticle, at);
    }
}

void ClimbSparksResetForTests() {
    ClimbSparks = ClimbSparkState{};
    ClimbSparks_Vulnerable = nullptr;
}
