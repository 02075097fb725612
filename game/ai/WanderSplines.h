// Spline wandering: hub creatures stroll along the level's wander splines
// instead of standing still. The level's set of up to 16 wander splines is
// built on the first "FollowSpline" of a level from the level's splines of
// the wander type: each source spline of more than 3 points gives a spline
// of min(points - 2, 63) points, point i a random point on the source's
// segment i. "FollowSpline" keeps choosing the spline's next point for its
// creature: points ahead of it score best, far, off-screen and occupied
// points and points towards a near player worse, with a random spread of
// heading so that no two walks look alike.
//
// Each call of the action refreshes one point of its spline (one camera
// test and one pass over the characters), so a walk costs the same every
// frame however long its spline is.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/ai/AIScript.h"

#include <cstdint>

struct AICreature;
struct AIScriptInst;
struct AISys;
struct QoSceneSpline;
struct WorldInfo;

constexpr int32_t kWanderSplines = 16;
constexpr int32_t kWanderSplinePoints = 63;
// A source spline needs more than this many points.
constexpr int32_t kWanderSplineMinSource = 3;

// WanderPoint::flags bits.
enum : uint32_t {
    kWanderPointVisible = 0x1,   // on screen when last refreshed
    kWanderPointOccupied = 0x2,  // a character stood on it when last refreshed
};

struct WanderPoint {
    float x, y, z;
    uint32_t flags;
};

struct WanderSpline {
    WanderPoint points[kWanderSplinePoints + 1];
    const QoSceneSpline* source;
    int32_t pointCount;  // at most 63
    int32_t scanIndex;   // the point refreshed last
    uint8_t valid;       // more than one point
    uint32_t nameHash;   // HubNames::NameHash of the source's name
};

struct WanderSplineSet {
    WanderSpline splines[kWanderSplines];
    uint8_t built;
    int32_t levelNumber;  // the level it was built for
};

// The choice of the next point.
constexpr float kWanderCloseRange = 0.15f;   // c without "closerange="
constexpr float kWanderArriveFactor = 0.8f;  // a new point once within 0.8 x c
constexpr float kWanderChoiceTime = 6.0f;    // seconds before a point is chosen anew
constexpr float kWanderOccupiedFactor = 10.0f;
constexpr uint8_t kWanderDefaultAngle = 35;
constexpr uint8_t kWanderNoPoint = 255;

// The set, built for the world's level when it is not (a set of another
// level is rebuilt). Null without a world.
WanderSplineSet* WanderSplines_Build(WorldInfo* world);
// The set as it stands (null before it was built or after the free).
WanderSplineSet* WanderSplines_Get();
// Frees the set (level end).
void WanderSplines_Free();
// The first spline whose name hash is the name's; null for a null name or
// none.
WanderSpline* WanderSplines_Find(const char* name);
// Advances the spline's scan index and refreshes that point's visible and
// occupied bits.
void WanderSplines_RefreshPoint(WanderSpline* spline);

// "FollowSpline" (the action table's signature).
int32_t WanderSplines_ActionFollowSpline(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt);

// The step's state as the action keeps it in the instance's work words.
struct FollowSplineState {
    WanderSpline* spline;
    float timer;   // seconds before the next choice
    QoVec target;  // the point walked to
    uint8_t current;
    uint8_t randomAngle;
    uint8_t stayOnScreen;
    uint8_t avoidPlayer;
    uint8_t range;
    uint8_t closeRange;
};
FollowSplineState WanderSplines_State(const AIScriptInst* instance);

void WanderSplinesResetForTests();
