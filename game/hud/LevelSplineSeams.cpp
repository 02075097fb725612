/*
 * Finds splines by type in a fixed table filled from outside and measures how near their polylines
 * come to a point. Level_FindNearestSpline runs Spline_NearestPoint over the entries of the wanted
 * type and keeps the smallest distance. The level is only tested for null: entries name no level,
 * so the same table answers for whichever one is passed.
 */
#include "game/hud/LevelSplineSeams.h"

#include "dovidaz/Maths/vugeom.h"

constinit LevelSpline LevelSplines_Table[kLevelSplinesMax] = {};
constinit int32_t LevelSplines_Count = 0;

int32_t Level_CollectSplinesByType(const WorldInfo* level, int32_t type, const LevelSpline** out,
                                   int32_t maximum) {
    if (!level || !out)
        return 0;
    int32_t found = 0;
    // The limit is tested before each write, so a maximum of 0 or less writes nothing.
    for (int32_t i = 0; i < LevelSplines_Count && i < kLevelSplinesMax && found < maximum; ++i)
        if (LevelSplines_Table[i].type == type)
            out[found++] = &LevelSplines_Table[i];
    return found;
}

namespace {

constexpr float kNoSplineDistance = 1e9f;

}  // namespace

float Spline_NearestPoint(const LevelSpline* spline, const QoVec* point, QoVec* out) {
    if (!spline || !point || !spline->points || spline->pointCount <= 0)
        return kNoSplineDistance;
    const VuVec p(*point);
    const VuVec none(QoVec{});
    VuVec best(spline->points[0]);
    // The first point is measured as a segment of no length, so a spline with one point still has
    // a distance and best is valid before the loop.
    float bestDistance = Geo_PointSegmentDistance(&best, &none, &p, nullptr);
    // Three points make two segments. Each is passed as its start and the vector to its end, not
    // as two end points.
    for (int32_t i = 1; i < spline->pointCount; ++i) {
        const VuVec a(spline->points[i - 1]);
        const QoVec& b = spline->points[i];
        const VuVec along(QoVec{b.x - a.x, b.y - a.y, b.z - a.z});
        VuVec q;
        const float d = Geo_PointSegmentDistance(&a, &along, &p, &q);
        // At equal distance the earlier segment's point stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    if (out)
        *out = best;
    return bestDistance;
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
        // A spline without points answers 1e9, which is not below the starting value, so it can't
        // be chosen. On a tie the earlier table entry wins.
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
