/*
 * Walks creatures between random points laid along a level's splines. The first call of the
 * FollowSpline action builds the shared set if needed, turns the script's words into a
 * FollowSplineState and stores it in the instance's work words. Later calls load that state,
 * refresh one point's flags, choose a new target when one is due, pass the target to the
 * creature's movement and store the state back. The point flags and the scan index belong to the
 * spline, so creatures on the same spline share them. Stored states keep plain pointers into the
 * set.
 */
#include "game/ai/WanderSplines.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/Locators.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondParse.h"
#include "game/ai/BusStops.h"
#include "game/ai/CharAIRecord.h"
#include "game/ai/HubScript.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/ai/PurchaseSys.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelSplines.h"
#include "game/maths/gamemaths.h"
#include "game/vehicles/VehicleHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The one set, in static storage. A build or a free overwrites it in place, so a spline pointer
// kept in a state still points at a slot, though the slot's contents may have changed.
constinit WanderSplineSet g_wander = {};

constexpr float kWanderRandomMax = 65535.0f;
constexpr float kWanderRadiansPerUnit = 6.283185307f / 65536.0f;
constexpr double kWanderUnitsPerDegree = 182.04445;
constexpr int32_t kWanderMaxAngleByte = 128;
constexpr float kWanderVisibleRadius = 0.1f;
constexpr float kWanderVisibleFar = 100.0f;
constexpr float kWanderOccupiedGap = 0.2f;
constexpr float kWanderTenth = 0.1f;
// Added to the overshoot before squaring, so the penalty starts with a jump: a point just past the
// range already weighs about 4 x 4 = 16 times its distance.
constexpr float kWanderRangeSlack = 4.0f;

// The state is copied into the instance's work words byte by byte, so it has to fit there and stay
// trivially copyable.
static_assert(sizeof(FollowSplineState) <= sizeof(AIScriptInst::work), "fits the work words");

void StoreState(AIScriptInst* instance, const FollowSplineState& s) {
    std::memcpy(instance->work, &s, sizeof s);
}

float Random01() { return float(Rand16()) / kWanderRandomMax; }

// Clamps before narrowing: 300 gives 255 and -5 gives 0, where a plain cast of 300 would wrap to
// 44.
uint8_t ClampByte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// degrees x 182.04445 cut to a whole number, as a byte of 256 angle units;
// negative gives 0, at most 128 (half a turn of spread).
uint8_t AngleByte(int32_t degrees) {
    // For example 35 degrees is 6371 units after the cut, and 6371 / 256 gives 24. 360 degrees
    // gives 256, which the cap brings down to 128 and so into a byte.
    const double units = std::trunc(double(degrees) * kWanderUnitsPerDegree);
    if (units < 0.0)
        return 0;
    return uint8_t(std::min(double(kWanderMaxAngleByte), std::floor(units / 256.0)));
}

void FillSpline(WanderSpline& w, const EditorSpline& src) {
    // A source of 10 points gives 8: segment i runs from source point i to i + 1, so the last read
    // is point 8 and the source's final point goes unused. From 65 source points on the count
    // stays 63.
    w.pointCount = std::min(int32_t(src.pointCount) - 2, kWanderSplinePoints);
    for (int32_t i = 0; i < w.pointCount; ++i) {
        const float* a3 = &src.points[3 * i];
        const QoVec a = {a3[0], a3[1], a3[2]};
        const QoVec b = {a3[3], a3[4], a3[5]};
        // One fraction serves all three axes, which keeps the point on the straight line between
        // the two source points.
        const float t = Random01();
        w.points[i] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0u};
    }
    w.source = &src;
    w.nameHash = HubNames::NameHash(src.name ? src.name : "");
    w.valid = w.pointCount > 1 ? 1 : 0;
}

bool Occupied(const QoVec& p) {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject& c = GameObjects[i];
        if (!AICond_Alive(&c) || !c.onScreen || !c.locatorsPosed)
            continue;
        if (QoVecDistOnly(&c.pos, &p) < c.radius + kWanderOccupiedGap)
            return true;
    }
    return false;
}

// Gives the squared distance on the ground plane. The callers compare it with closeRange as it is,
// so the default 0.15 stands for about 0.39 units of distance.
float DistanceSqXZ(const QoVec& a, const QoVec& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// The wander-spline name a "spline=" value gives.
const char* SplineName(const GameObject* own, const AIScriptInst* instance, const char* value,
                       char (&locatorName)[kAIRecordNameSize + 1]) {
    if (QoStrICmp(value, "frombusstop") == 0)
        return BusStops_GetWanderSpline(own, 1);
    if (QoStrICmp(value, "fromcurrentbusstop") == 0) {
        const BusStop* stop = BusStops_GetCurrentStop();
        return stop && stop->valid ? stop->wanderSpline : nullptr;
    }
    if (QoStrICmp(value, "fromlocatorname") == 0) {
        if (!instance->locator)
            return nullptr;
        AIRecordName_Get(instance->locator->fixedName, locatorName);
        return locatorName;
    }
    return value;
}

// These values index kFollowKeys, so both lists must keep the same order.
enum : int32_t {
    kKeySpline,
    kKeyRandomAngle,
    kKeyAvoidPlayer,
    kKeyStayOnScreen,
    kKeyCloseRange,
    kKeyRange,
    kKeyCount,
};
// A word serves the key it holds earliest, so "closerange=" is not read as
// "range=".
constexpr const char* kFollowKeys[kKeyCount] = {
    "spline=", "randomangle=", "avoidplayer=", "stayonscreen=", "closerange=", "range=",
};

void ReadWords(FollowSplineState& s, AICreature* creature, AIScriptInst* instance,
               const GameObject* own, char** words, int32_t count) {
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w || HubScript_MoveModeWord(creature, w) ||
            LevelScriptArgs_IsWord(w, "GetSplineFromLocator"))
            continue;
        const char* value = nullptr;
        switch (LevelScriptArgs_FirstKey(w, kFollowKeys, kKeyCount, &value)) {
            case -1:
                break;
            case kKeySpline: {
                char locatorName[kAIRecordNameSize + 1];
                // A name that finds nothing leaves the spline null, which ends the action on its
                // next call. The buffer may go out of scope here because the lookup keeps the hash
                // and not the text.
                s.spline = WanderSplines_Find(SplineName(own, instance, value, locatorName));
                break;
            }
            case kKeyRandomAngle:
                s.randomAngle = AngleByte(AICond_ReadInt(value));
                break;
            case kKeyAvoidPlayer:
                s.avoidPlayer = ClampByte(AICond_ReadInt(value));
                break;
            case kKeyStayOnScreen:
                s.stayOnScreen = ClampByte(AICond_ReadInt(value));
                break;
            case kKeyCloseRange:
                s.closeRange = ClampByte(AICond_ReadInt(value));
                break;
            case kKeyRange:
                s.range = ClampByte(AICond_ReadInt(value));
                break;
        }
    }
}

// The nearer of the player-controlled P1 and P2 to own; null none.
const GameObject* NearerPlayer(const GameObject* own) {
    const GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (const GameObject* p : CurrentPlayerChar) {
        if (!p || !(p->charFlags & kCharFlagPlayerControlled))
            continue;
        const float d = QoVecDistOnly(&p->centre, &own->centre);
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

// The index of the best point, or -1 when none qualifies.
int32_t ChoosePoint(const FollowSplineState& s, const GameObject* own, const AICreature* creature,
                    float closeRange) {
    // The lowest score wins. The byte counts 256 heading units, so 24 gives a spread of 6144
    // units, or about 17 degrees to either side of the creature's heading.
    const float spread = float(s.randomAngle) * 256.0f;
    const float heading = float(own->heading) + (Random01() * spread - spread * 0.5f);
    const float h = heading * kWanderRadiansPerUnit;
    const float dx = std::sin(h);
    const float dz = std::cos(h);

    const GameObject* player = NearerPlayer(own);
    const float spacing = std::max(creature->moveRadius, 1.0f);
    QoVec away = {};
    bool avoid = false;
    if (player && s.avoidPlayer) {
        // The away direction is a unit vector from player to creature; the test for d above 0
        // keeps the division from running when both share one centre.
        const float d = QoVecDistOnly(&player->centre, &own->centre);
        if (d < spacing && d > 0.0f) {
            away = {(own->centre.x - player->centre.x) / d, (own->centre.y - player->centre.y) / d,
                    (own->centre.z - player->centre.z) / d};
            avoid = true;
        }
    }
    const float rangeLimit = float(s.range) * kWanderTenth;
    int32_t best = -1;
    float bestScore = 0.0f;
    const WanderSpline& w = *s.spline;
    for (int32_t i = 0; i < w.pointCount; ++i) {
        const WanderPoint& pt = w.points[i];
        const QoVec p = {pt.x, pt.y, pt.z};
        // closeRange is above zero here, so skipping points this near also keeps n above zero for
        // the division that follows. The no-point value 255 matches no index.
        if (i == s.current || DistanceSqXZ(own->pos, p) <= closeRange)
            continue;
        const QoVec v = {p.x - own->pos.x, p.y - own->pos.y, p.z - own->pos.z};
        const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const QoVec u = {v.x / n, v.y / n, v.z / n};
        float weight = n;
        if (s.range && n > rangeLimit) {
            // With range=50 the limit is 5 units. A point 7 units off gets over = 6 and a weight
            // of 7 x 36 = 252 in place of 7.
            const float over = n - rangeLimit + kWanderRangeSlack;
            weight = n * over * over;
        }
        // The direction factor is 1 straight ahead, 4 at a right angle and 7 behind, so a point 10
        // units ahead (10) beats one 2 units behind (14).
        float score = ((1.0f - (u.x * dx + u.z * dz)) * 3.0f + 1.0f) * weight;
        if (avoid) {
            // Straight away from the player t is 0 and the score is unchanged. Straight towards
            // the player t is 2, so avoidPlayer 128 multiplies the score by 5.
            const float t = 1.0f - (away.x * u.x + away.y * u.y + away.z * u.z);
            score *= t * t * 2.0f * float(s.avoidPlayer) / 256.0f + 1.0f;
        }
        if (s.stayOnScreen && !(pt.flags & kWanderPointVisible))
            score *= 2.0f * float(s.stayOnScreen) / 256.0f + 1.0f;
        // An occupied point is made worse but not ruled out, so it can still win when the others
        // score worse or do not qualify.
        if (pt.flags & kWanderPointOccupied)
            score *= kWanderOccupiedFactor;
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

WanderSplineSet* WanderSplines_Build(WorldInfo* world) {
    if (!world)
        return nullptr;
    if (g_wander.built && g_wander.levelNumber == world->levelIndex)
        return &g_wander;
    g_wander = WanderSplineSet{};
    const EditorSpline* sources[kWanderSplines] = {};
    const int32_t found =
        std::min(Level_CollectSplinesByType(world, kLevelSplineWander, sources, kWanderSplines),
                 kWanderSplines);
    // Counts the slots filled, apart from the sources looked at, so a source that is skipped
    // leaves no gap.
    int32_t next = 0;
    for (int32_t i = 0; i < found; ++i) {
        const EditorSpline* src = sources[i];
        if (src && src->points && src->pointCount > kWanderSplineMinSource)
            FillSpline(g_wander.splines[next++], *src);
    }
    g_wander.built = 1;
    g_wander.levelNumber = world->levelIndex;
    return &g_wander;
}

WanderSplineSet* WanderSplines_Get() { return g_wander.built ? &g_wander : nullptr; }

// A state stored earlier then points at a slot with no points: no new choice can be made and its
// creature keeps the last target.
void WanderSplines_Free() { g_wander = WanderSplineSet{}; }

WanderSpline* WanderSplines_Find(const char* name) {
    if (!name || !g_wander.built)
        return nullptr;
    const uint32_t hash = HubNames::NameHash(name);
    for (WanderSpline& w : g_wander.splines)
        if (w.source && w.nameHash == hash)
            return &w;
    return nullptr;
}

void WanderSplines_RefreshPoint(WanderSpline* w) {
    if (!w || !w->valid || w->pointCount <= 0)
        return;
    // Goes round the points one per call. A spline of 20 points needs 20 calls to renew all its
    // flags, and until its first turn a point counts as off screen and free.
    w->scanIndex = w->scanIndex + 1 >= w->pointCount ? 0 : w->scanIndex + 1;
    WanderPoint& pt = w->points[w->scanIndex];
    const QoVec p = {pt.x, pt.y, pt.z};
    pt.flags &= ~(kWanderPointVisible | kWanderPointOccupied);
    if (View_IsSphereVisible(&p, kWanderVisibleRadius, 0.0f, kWanderVisibleFar))
        pt.flags |= kWanderPointVisible;
    if (Occupied(p))
        pt.flags |= kWanderPointOccupied;
}

FollowSplineState WanderSplines_State(const AIScriptInst* instance) {
    FollowSplineState s;
    std::memcpy(&s, instance->work, sizeof s);
    return s;
}

int32_t WanderSplines_ActionFollowSpline(AISys*, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt) {
    const GameObject* own = AICond_Own(creature);
    if (!own || !instance)
        return 1;
    if (firstCall) {
        // Has to come before the words are read, since "spline=" is looked up in the built set.
        WanderSplines_Build(WorldInfo_Current);
        FollowSplineState s = {};
        // Already in the byte's units and not in degrees: 35 x 256 is 8960 heading units, about 49
        // degrees of spread.
        s.randomAngle = kWanderDefaultAngle;
        ReadWords(s, creature, instance, own, words, count);
        if (s.spline) {
            s.target = own->pos;
            s.current = kWanderNoPoint;
            s.timer = 0.0f;
        }
        StoreState(instance, s);
        return 0;
    }
    FollowSplineState s = WanderSplines_State(instance);
    if (!s.spline)
        return 1;
    WanderSplines_RefreshPoint(s.spline);
    s.timer -= dt;
    const float closeRange = s.closeRange ? float(s.closeRange) * kWanderTenth : kWanderCloseRange;
    // The index test also covers the no-point value 255, which would lie outside the points array.
    const bool occupied = s.current < s.spline->pointCount &&
                          (s.spline->points[s.current].flags & kWanderPointOccupied);
    if (s.current == kWanderNoPoint || occupied || s.timer <= 0.0f ||
        DistanceSqXZ(own->pos, s.target) < kWanderArriveFactor * closeRange) {
        const int32_t best = ChoosePoint(s, own, creature, closeRange);
        // When no point qualifies, the old target and the run-out timer stay, so the next call
        // tries again.
        if (best >= 0) {
            const WanderPoint& pt = s.spline->points[best];
            s.current = uint8_t(best);
            s.target = {pt.x, pt.y, pt.z};
            s.timer = kWanderChoiceTime;
        }
    }
    const VuVec goal(s.target);
    AICreature_SetMoveTarget(creature, &goal, 0.0f, nullptr, 1);
    // The state was changed in a local copy; without this the timer and the choice would be lost.
    StoreState(instance, s);
    return 0;
}

void WanderSplinesResetForTests() { WanderSplines_Free(); }
