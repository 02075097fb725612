// The level's editor splines: named polylines with a type, read from the
// level's ".spl" file during the level load, kept in place on the specials
// they are attached to, and the queries by name, by type and by nearness
// (which also search the splines baked into the level scene).
//
// A level spline and a scene spline are the same record (QoSceneSpline,
// davade/qo3d/qoscene.h): a point count, a name and count x 3 floats.
//
// The ".spl" file (integers little-endian unless the stream's swap switch is
// set):
//   "EDSPLINE v. " (12 bytes), version (1 to 3), count, two spare ints;
//   per spline: a spare byte, name length n (terminator included), point
//   count, n name bytes; from version 2 an int16 length and the name of the
//   special of the level scene the spline is attached to; the points
//   (x, y, z floats, in the special's frame when attached); from version 3
//   a length byte and the spline's type name.
// Names longer than their buffers (255 bytes for the special, 127 for the
// type) are read whole and cut. A negative length, a length or point count
// reaching past the file's end, a point count above 32,767 or an arena too
// small fails the whole load: the level then has no editor splines.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoScene;
struct QoSceneSpline;
struct WorldInfo;

using EditorSpline = QoSceneSpline;

// One level spline: the spline, its copy in the special's frame when it is
// attached (else null), the special, its type and its update flag (bit 0:
// placed again every frame).
struct LevelSplineEntry {
    EditorSpline* spline;
    EditorSpline* offset;
    QoHSpecial attachment;
    int16_t type;
    uint8_t update;
    uint8_t spare;
};

// Type keys of the queries.
constexpr int32_t kSplineTypeAny = -2;
constexpr int32_t kSplineTypeNone = -1;
constexpr int32_t kSplineTypeUntyped = 0;
// The spline types, numbered in the order of the type names a file gives
// ("flock_krolin", "climb_krolin", "pushobstacle_krolin", "wodrel_bomb",
// "ghost_fenn", "Bug_Swarm", "Parachute", "Wander").
constexpr int32_t kSplineTypeFlock = 1;
constexpr int32_t kLevelSplineClimb = 2;
constexpr int32_t kSplineTypePushObstacle = 3;
constexpr int32_t kSplineTypeWodrelBomb = 4;
constexpr int32_t kSplineTypeGhost = 5;
constexpr int32_t kSplineTypeBugSwarm = 6;
constexpr int32_t kSplineTypeParachute = 7;
constexpr int32_t kLevelSplineWander = 8;
constexpr int32_t kSplineTypeCount = 8;

// Reads the file into the world's entry list, carved from the arena window:
// the number of splines. 0 (list null, count 0, the window as it was) when
// the file does not open, its magic is wrong or it is damaged.
int32_t LoadEditorSplines(WorldInfo* world, const char* file, uintptr_t* cursor, uintptr_t* end);

// Places the attached splines again whose special exists and either has the
// update flag or an animation.
void Level_UpdateAttachedSplines(WorldInfo* world);

// The first level spline of that name (any case), else the level scene's;
// null when neither has one.
const EditorSpline* Level_FindSplineByName(const WorldInfo* world, const char* name);
// Level splines of the type (kSplineTypeAny is no wildcard here), in list
// order, at most capacity: how many were written.
int32_t Level_CollectSplinesByType(const WorldInfo* world, int32_t type, const EditorSpline** out,
                                   int32_t capacity);
// Level splines, then the level scene's, whose name equals name (any case);
// at most capacity (0 or less gives 0).
int32_t Level_CollectSplinesByName(const WorldInfo* world, const char* name,
                                   const EditorSpline** out, int32_t capacity);
// The same for names that contain text (any case).
int32_t Level_CollectSplinesContaining(const WorldInfo* world, const char* text,
                                       const EditorSpline** out, int32_t capacity);

// The squared distance from point to the spline's polyline (1e9 for a null
// spline or one of fewer than 2 points, the indices and fractions then
// unwritten). Every out argument may be null: the nearest point, the indices
// of the nearest segment's end nearer to it and of the other end, the
// fraction of that segment and of the whole spline at the nearest point
// (measured from the segment's first point), and the spline's length.
float Spline_NearestPoint(const EditorSpline* spline, const QoVec* point, QoVec* nearest,
                          int32_t* nearIndex, int32_t* farIndex, float* segmentFraction,
                          float* splineFraction, float* totalLength);

// The spline nearest to point: level splines of the type (all for
// kSplineTypeAny), then for kSplineTypeAny and kSplineTypeUntyped the level
// scene's from the last; the first met wins a tie. *entry takes the winning
// level entry (null for a scene spline or none), *distanceSq and *nearest
// the result's squared distance and nearest point. Null without a level
// scene, a point, for kSplineTypeNone or when nothing is found.
const EditorSpline* Level_FindNearestSpline(const WorldInfo* world, const QoVec* point,
                                            float* distanceSq, QoVec* nearest, int32_t type,
                                            const LevelSplineEntry** entry);

// Debug drawing of the level splines (and, while Level_DrawSceneSplinesOn is
// set, the splines of the level scene and of the camera scene), and of one
// scene's splines: 3-D lines, the first vertex red, the others white.
void Level_DrawSplines(const WorldInfo* world);
void Scene_DrawSplines(const QoScene* scene);
extern uint8_t Level_DrawSceneSplinesOn;

// The spline type a level marks its parachute landing points with: -1 (the
// level has none) until the game or a test sets it.
extern int32_t Level_ParachuteSplineType;

void LevelSplinesResetForTests();
