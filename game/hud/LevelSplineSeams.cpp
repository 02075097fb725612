#include "game/hud/LevelSplineSeams.h"

#include <cmath>

constinit LevelSpline LevelSplines_Table[kLevelSplinesMax] = {};
constinit int32_t LevelSplines_Count = 0;

int32_t Level_CollectSplinesByType(const WorldInfo* level, int32_t type, const LevelSpline** out,
                                   int32_t maximum) {
    if (!level || !out)
        return 0;
    int32_t found = 0;
    for (int32_t i = 0; i < LevelSplines_Count && i < kLevelSplinesMax && found < maximum; ++i)
        if (LevelSplines_Table[i].type == type)
            out[found++] = &LevelSplines_Table[i];
    return found;
}

namespace {

constexpr float kNoSplineDistance = 1e9f;

float DistanceSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The point of segment a-b nearest to p.
QoVec NearestOnSegment(const QoVec& a, const QoVec& b, const QoVec& p) {
    const QoVec d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = d.x * d.x + d.y * d.y + d.z * d.z;
    float t =
        length > 0.0f ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return {a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
}

}  // namespace

float Spline_NearestPoint(const LevelSpline* spline, const QoVec* point, QoVec* out) {
    if (!spline || !point || !spline->points || spline->pointCount <= 0)
        return kNoSplineDistance;
    QoVec best = spline->points[0];
    float bestSq = DistanceSq(best, *point);
    for (int32_t i = 1; i < spline->pointCount; ++i) {
        const QoVec q = NearestOnSegment(spline->points[i - 1], spline->points[i], *point);
        const float sq = DistanceSq(q, *point);
        if (sq < bestSq) {
            bestSq = sq;
            best = q;
        }
    }
    if (out)
        *out = best;
    return std::sqrt(bestSq);
}

const LevelSpline* Level_FindNearestSpline(const WorldInfo* level, const QoVec* point,
                                           float* distance, int32_t, int32_t type) {
    if (distance)
        *distance = kNoSplineDistance;
    if (!level || !point)
        return nullptr;
    const LevelSpline* best = nullptr;
    float bestDistance = kNoSplineDistance;
    for (int32_t i = 0; i < LevelSplines_Count && i < kLevelSplinesMax; ++i) {
        const LevelSpline& s = LevelSplines_Table[i];
        if (s.type != type)
            continue;
        const float d = Spline_NearestPoint(&s, point, nullptr);
        if (d < bestDistance) {
            bestDistance = d;
            best = &s;
        }
    }
    if (distance)
        *distance = bestDistance;
    return best;
}
constinit int32_t Level_ParachuteSplineType = -1;

void LevelSplineSeamsResetForTests() {
    Level_ParachuteSplineType = -1;
    for (LevelSpline& s : LevelSplines_Table)
        s = LevelSpline{};
    LevelSplines_Count = 0;
}
