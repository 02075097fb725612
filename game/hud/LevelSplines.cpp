/*
 * Loads a level's editor splines from a binary file into arena memory, then searches and draws
 * them along with the splines held by the scenes. LoadEditorSplines reads each record with
 * LevelSplines_readOne. A spline attached to a scene object also gets an offset copy, from which
 * LevelSplines_place works out the world points, at load and again in Level_UpdateAttachedSplines.
 * Look-ups return pointers into the arena or the scene, which last no longer than that memory. The
 * nearest-point functions return squared distances, with 1e9 for none.
 */
#include "game/hud/LevelSplines.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenespline.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "game/flow/gameflow.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit uint8_t Level_DrawSceneSplinesOn = 0;
constinit int32_t Level_ParachuteSplineType = -1;

namespace {

constexpr char kLevelSplinesMagic[12] = {'E', 'D', 'S', 'P', 'L', 'I',
                                         'N', 'E', ' ', 'v', '.', ' '};
constexpr float kLevelSplinesFar = 1e9f;
constexpr int32_t kLevelSplinesMaxPoints = 32767;
constexpr int32_t kLevelSplinesAttachBuffer = 256;
constexpr int32_t kLevelSplinesTypeBuffer = 128;
// The least bytes of one spline record: the spare byte and two ints.
constexpr int64_t kLevelSplinesLeastRecord = 9;
constexpr uint32_t kLevelSplinesRed = 0xFF0000FFu;
constexpr uint32_t kLevelSplinesWhite = 0xFFFFFFFFu;

// The order is part of the meaning: a name's type is its index plus 1, so "flock_krolin" is 1 and
// "Wander" is 8. Moving a name changes the type it loads as.
constexpr const char* kLevelSplinesTypeNames[kSplineTypeCount] = {
    "flock_krolin", "climb_krolin", "pushobstacle_krolin", "wodrel_bomb",
    "ghost_fenn",   "Bug_Swarm",    "Parachute",           "Wander",
};

// Case does not matter. An empty, null or unknown name is untyped rather than an error, so a file
// with a new type name still loads.
int32_t LevelSplines_typeOf(const char* name) {
    if (!name || !name[0])
        return kSplineTypeUntyped;
    for (int32_t i = 0; i < kSplineTypeCount; ++i)
        if (QoStrICmp(kLevelSplinesTypeNames[i], name) == 0)
            return i + 1;
    return kSplineTypeUntyped;
}

QoVec LevelSplines_point(const EditorSpline* s, int32_t i) {
    return {s->points[3 * i], s->points[3 * i + 1], s->points[3 * i + 2]};
}

// Reads n bytes of a name field into buffer (capacity bytes), keeping at most
// capacity - 1 of them and always terminating it.
void LevelSplines_readName(char* buffer, int32_t capacity, int32_t n) {
    // With a capacity of 128 and 200 bytes in the file, 127 are kept and the other 73 skipped,
    // which leaves the reader at the start of the next field.
    const int32_t kept = n < capacity - 1 ? n : capacity - 1;
    BinFileRead(buffer, kept);
    buffer[kept] = '\0';
    if (n > kept)
        BinFileSkip(n - kept);
}

// A field of n bytes fits what is left of the file.
bool LevelSplines_fits(int64_t n) { return n >= 0 && n <= BinFileBytesLeft(); }

// Recomputes the world points of an attached spline from its offset points and the object's
// matrix. It always starts from the offsets, so repeated calls do not add up errors. Without a
// matrix the points stay as they were.
void LevelSplines_place(const LevelSplineEntry& e) {
    if (!e.offset || !e.spline || !QoSpecialExists(&e.attachment))
        return;
    const QoMtx* m = QoSpecialGetMtx(&e.attachment);
    if (!m)
        return;
    // The loader allocated these points as writable floats; the spline merely exposes them as
    // const.
    float* out = const_cast<float*>(e.spline->points);
    const float* in = e.offset->points;
    for (int32_t i = 0; i < e.spline->pointCount && i < e.offset->pointCount; ++i) {
        const float x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
        // The point is a row vector: rows 0 to 2 are the axes and row 3 is the translation. With
        // unit axes and a translation of (10, 0, 0), the offset (1, 2, 0) lands at (11, 2, 0).
        for (int32_t c = 0; c < 3; ++c)
            out[3 * i + c] = x * m->m[0][c] + y * m->m[1][c] + z * m->m[2][c] + m->m[3][c];
    }
}

// Reads one spline record into the entry; false when the file is damaged or
// the arena refuses a block.
bool LevelSplines_readOne(WorldInfo* world, int32_t version, LevelSplineEntry* e, uintptr_t* cursor,
                          uintptr_t* end) {
    BinFileSkip(1);
    const int32_t nameLength = BinFileReadInt();
    const int32_t pointCount = BinFileReadInt();
    // The lengths come from the file and are checked before they size a block. The point cap keeps
    // the size at 393204 bytes or less and lets the count fit the 16-bit field below.
    if (!LevelSplines_fits(nameLength) || pointCount < 0 || pointCount > kLevelSplinesMaxPoints ||
        !LevelSplines_fits(int64_t(pointCount) * 12))
        return false;
    auto* spline =
        static_cast<EditorSpline*>(ArenaAlloc16(cursor, end, uint32_t(sizeof(EditorSpline))));
    // One byte more than the name, for the terminator written after the read.
    auto* name = static_cast<char*>(ArenaAlloc16(cursor, end, uint32_t(nameLength) + 1));
    auto* points = static_cast<float*>(ArenaAlloc16(cursor, end, uint32_t(pointCount) * 12));
    if (!spline || !name || (pointCount > 0 && !points))
        return false;
    BinFileRead(name, nameLength);
    name[nameLength] = '\0';
    spline->pointCount = uint16_t(pointCount);
    spline->name = name;
    spline->points = points;
    spline->pointCapacity = pointCount;
    e->spline = spline;
    float* readInto = points;
    // The fields follow the file's order: name, attachment from version 2 on, points, type from
    // version 3 on. Reading them in another order would misread the rest of the file.
    if (version >= 2) {
        const int16_t attachLength = BinFileReadShort();
        if (!LevelSplines_fits(attachLength))
            return false;
        char attach[kLevelSplinesAttachBuffer];
        LevelSplines_readName(attach, kLevelSplinesAttachBuffer, attachLength);
        // The level scene must be set before the splines are loaded. Without it, or when the
        // object isn't found, no offset copy is made and the floats are taken as world points.
        if (attach[0] && world->levelScene &&
            QoSpecialFind(world->levelScene, &e->attachment, attach)) {
            // "_offset" has 7 characters: the name "rail" needs 11 and, with the terminator, a
            // block of 12.
            const int32_t offsetNameBytes = nameLength + 7;
            auto* offset = static_cast<EditorSpline*>(
                ArenaAlloc16(cursor, end, uint32_t(sizeof(EditorSpline))));
            auto* offsetName =
                static_cast<char*>(ArenaAlloc16(cursor, end, uint32_t(offsetNameBytes) + 1));
            auto* offsetPoints =
                static_cast<float*>(ArenaAlloc16(cursor, end, uint32_t(pointCount) * 12));
            if (!offset || !offsetName || (pointCount > 0 && !offsetPoints))
                return false;
            std::snprintf(offsetName, size_t(offsetNameBytes) + 1, "%s_offset", name);
            *offset = *spline;
            // The copy above took over the count and capacity but also the name and points
            // pointers. Both must be replaced, or offsets and world points would share one block.
            offset->name = offsetName;
            offset->points = offsetPoints;
            e->offset = offset;
            // The floats in the file are relative to the object, so they go into the offset copy
            // and not into the spline's own points.
            readInto = offsetPoints;
            QoSpecialGetMtx(&e->attachment);
        }
    }
    for (int32_t i = 0; i < 3 * pointCount; ++i)
        readInto[i] = BinFileReadFloat();
    // For an attached spline the world points are first filled here; until then only its offsets
    // have been read.
    LevelSplines_place(*e);
    e->type = kSplineTypeUntyped;
    if (version >= 3) {
        const int32_t typeLength = BinFileReadByte();
        if (!LevelSplines_fits(typeLength))
            return false;
        char typeName[kLevelSplinesTypeBuffer];
        LevelSplines_readName(typeName, kLevelSplinesTypeBuffer, typeLength);
        e->type = int16_t(LevelSplines_typeOf(typeName));
    }
    // The name and the points were each checked against the bytes left, not their sum, so a record
    // can pass those checks and still run out of file. This rejects it.
    return BinFileBytesPastEnd() == 0;
}

// Adds the splines that pass the test, first the level's, then (with the
// scene) the level scene's, to out up to capacity.
template <typename Test>
int32_t LevelSplines_collect(const WorldInfo* world, const EditorSpline** out, int32_t capacity,
                             bool withScene, Test test) {
    if (!world || !out || capacity <= 0)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; world->editorSplines && i < world->editorSplineCount && n < capacity; ++i)
        if (test(world->editorSplines[i]))
            out[n++] = world->editorSplines[i].spline;
    const QoScene* scene = world->levelScene;
    if (withScene && scene && scene->splines)
        for (int32_t i = 0; i < scene->splineCount && n < capacity; ++i) {
            // Scene splines have no entry, so one is built on the stack just for the test. What
            // goes to out is the scene's own spline, never this temporary.
            const LevelSplineEntry e = {const_cast<EditorSpline*>(&scene->splines[i]),
                                        nullptr,
                                        {},
                                        kSplineTypeUntyped,
                                        0,
                                        0};
            if (test(e))
                out[n++] = &scene->splines[i];
        }
    return n;
}

// The squared distance from p to the segment a-b, its nearest point to q.
float LevelSplines_segmentDistSq(const QoVec& a, const QoVec& b, const QoVec& p, QoVec* q) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float lengthSq = dx * dx + dy * dy + dz * dz;
    float t = 0.0f;
    // Two equal points give a length of 0; t then stays 0, which avoids the division and makes q
    // the point a.
    if (lengthSq > 0.0f) {
        t = ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / lengthSq;
        // The clamp keeps q on the segment. From (0, 0, 0) to (10, 0, 0) with p at (12, 3, 0), t
        // is 1.2 and becomes 1, q is the end point and the result is 4 + 9 = 13.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    *q = {a.x + dx * t, a.y + dy * t, a.z + dz * t};
    const float ex = p.x - q->x, ey = p.y - q->y, ez = p.z - q->z;
    return ex * ex + ey * ey + ez * ez;
}

float LevelSplines_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void LevelSplines_drawOne(const EditorSpline* s) {
    if (!s || !s->points)
        return;
    for (int32_t k = 1; k < s->pointCount; ++k) {
        QoPrimVertex v[2] = {};
        const QoVec a = LevelSplines_point(s, k - 1), b = LevelSplines_point(s, k);
        // Each segment runs from the red constant at its earlier point to the white one at its
        // later point, which shows the order of the points.
        v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = kLevelSplinesRed;
        v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = kLevelSplinesWhite;
        QoPrimLine3dVerts(v, nullptr, nullptr);
    }
}

}  // namespace

int32_t LoadEditorSplines(WorldInfo* world, const char* file, uintptr_t* cursor, uintptr_t* end) {
    if (!world)
        return 0;
    // Cleared before anything can fail, so each return of 0 from here on leaves the level without
    // editor splines instead of with an old list.
    world->editorSplines = nullptr;
    world->editorSplineCount = 0;
    if (!file || !cursor || !end)
        return 0;
    // The source is chosen just before the open and put back by hand when the open fails, so the
    // choice does not carry over to a later file.
    BinFileSetNextSource(kBinFileSourceFile);
    if (!BinFileOpen(file, kBinFileRead)) {
        BinFileSetNextSource(kBinFileSourceNone);
        return 0;
    }
    // A file with another header is closed and gives 0 without the warning that a damaged one
    // gets.
    for (char c : kLevelSplinesMagic)
        if (char(BinFileReadByte()) != c) {
            BinFileClose();
            return 0;
        }
    const int32_t version = BinFileReadInt();
    const int32_t count = BinFileReadInt();
    // These two ints are not used, but must be read to reach the first record.
    BinFileReadInt();
    BinFileReadInt();
    // Entries, names and points are all taken through the cursor, so putting this value back on
    // failure releases everything a partly read file had claimed.
    const uintptr_t start = *cursor;
    // With 90 bytes left at most 10 records fit, so a count of 11 is refused before any memory is
    // asked for.
    bool ok = count >= 0 && count <= BinFileBytesLeft() / kLevelSplinesLeastRecord;
    auto* entries = ok ? static_cast<LevelSplineEntry*>(ArenaAlloc16(
                             cursor, end, uint32_t(count) * uint32_t(sizeof(LevelSplineEntry))))
                       : nullptr;
    // A count of 0 is a valid file, even when the arena gives null for an empty block.
    ok = ok && (entries || count == 0);
    // Stops at the first bad record; the whole file is then given up, not just that spline.
    for (int32_t i = 0; ok && i < count; ++i)
        ok = LevelSplines_readOne(world, version, &entries[i], cursor, end);
    BinFileClose();
    if (!ok) {
        QoWarning("%s: damaged spline file, the level has no editor splines\n", file);
        *cursor = start;
        return 0;
    }
    // The world gets the list only once all records have been read, so it never holds a partly
    // filled one.
    world->editorSplines = count > 0 ? entries : nullptr;
    world->editorSplineCount = count;
    return count;
}

void Level_UpdateAttachedSplines(WorldInfo* world) {
    if (!world || !world->editorSplines)
        return;
    for (int32_t i = 0; i < world->editorSplineCount; ++i) {
        const LevelSplineEntry& e = world->editorSplines[i];
        // Recomputes only what may have moved: bit 0 of update asks for it outright, otherwise the
        // object must have an animation. Other attached splines keep the points placed at load.
        if (e.offset && QoSpecialExists(&e.attachment) &&
            ((e.update & 1) || QoSpecialHasAnim(&e.attachment)))
            LevelSplines_place(e);
    }
}

const EditorSpline* Level_FindSplineByName(const WorldInfo* world, const char* name) {
    if (!world || !name)
        return nullptr;
    for (int32_t i = 0; world->editorSplines && i < world->editorSplineCount; ++i) {
        const EditorSpline* s = world->editorSplines[i].spline;
        if (s && s->name && QoStrICmp(s->name, name) == 0)
            return s;
    }
    // Searched last, so an editor spline hides a scene spline of the same name.
    return Scene_FindSplineByName(world->levelScene, name);
}

int32_t Level_CollectSplinesByType(const WorldInfo* world, int32_t type, const EditorSpline** out,
                                   int32_t capacity) {
    // Scene splines carry no type and are left out. The type is compared as it is, so
    // kSplineTypeAny is no wildcard here, unlike in Level_FindNearestSpline.
    return LevelSplines_collect(world, out, capacity, false,
                                [type](const LevelSplineEntry& e) { return e.type == type; });
}

int32_t Level_CollectSplinesByName(const WorldInfo* world, const char* name,
                                   const EditorSpline** out, int32_t capacity) {
    if (!name)
        return 0;
    return LevelSplines_collect(world, out, capacity, true, [name](const LevelSplineEntry& e) {
        // The spline pointer needs no test: the loader gives each entry one before it accepts the
        // record, and the temporary entry for a scene spline has one too.
        return e.spline->name && QoStrICmp(e.spline->name, name) == 0;
    });
}

int32_t Level_CollectSplinesContaining(const WorldInfo* world, const char* text,
                                       const EditorSpline** out, int32_t capacity) {
    if (!text)
        return 0;
    return LevelSplines_collect(world, out, capacity, true, [text](const LevelSplineEntry& e) {
        return e.spline->name && QoStrIStr(e.spline->name, text) != nullptr;
    });
}

float Spline_NearestPoint(const EditorSpline* spline, const QoVec* point, QoVec* nearest,
                          int32_t* nearIndex, int32_t* farIndex, float* segmentFraction,
                          float* splineFraction, float* totalLength) {
    if (!spline || !point || !spline->points)
        return kLevelSplinesFar;
    // The limit applies to the squared distance, so a spline more than about 31622 units away
    // counts as not found.
    float best = kLevelSplinesFar;
    float total = 0.0f;
    QoVec bestPoint = {}, bestA = {}, bestB = {};
    float bestLength = 0.0f, lengthBefore = 0.0f;
    int32_t bestSegment = -1;
    for (int32_t k = 1; k < spline->pointCount; ++k) {
        const QoVec a = LevelSplines_point(spline, k - 1), b = LevelSplines_point(spline, k);
        QoVec q;
        const float d = LevelSplines_segmentDistSq(a, b, *point, &q);
        const float length = std::sqrt(LevelSplines_distSq(a, b));
        if (d < best) {
            best = d;
            bestPoint = q;
            bestA = a;
            bestB = b;
            bestLength = length;
            lengthBefore = total;
            bestSegment = k - 1;
        }
        // Added after the comparison, so lengthBefore holds the length up to the start of the best
        // segment, without that segment itself.
        total += length;
    }
    if (totalLength)
        *totalLength = total;
    // Reached with fewer than two points or when all segments are too far. Only totalLength has
    // been written; the other outputs keep the caller's values.
    if (bestSegment < 0)
        return best;
    if (nearest)
        *nearest = bestPoint;
    const float toStart = LevelSplines_distSq(bestPoint, bestA);
    const float toEnd = LevelSplines_distSq(bestPoint, bestB);
    float along;
    // Near and far are the ends of the best segment, ordered by distance from the found point; on
    // a tie the later end is the near one. For points at x = 0, 10 and 30 and a found point at 12,
    // near is 1, far is 2 and along is 2.
    if (toEnd > toStart) {
        if (nearIndex)
            *nearIndex = bestSegment;
        if (farIndex)
            *farIndex = bestSegment + 1;
        along = std::sqrt(toStart);
    } else {
        if (nearIndex)
            *nearIndex = bestSegment + 1;
        if (farIndex)
            *farIndex = bestSegment;
        // Still measured from the segment's start. With the same points and a found point at 25,
        // near is 2, far is 1 and along is 20 - 5 = 15.
        along = bestLength - std::sqrt(toEnd);
    }
    // For along = 2 on the segment of length 20 this gives 0.1. A segment of no length gives 0
    // instead of dividing by zero.
    if (segmentFraction)
        *segmentFraction = bestLength > 0.0f ? along / bestLength : 0.0f;
    // Uses the length of the whole spline, so it can only be worked out after the loop: (2 + 10) /
    // 30 = 0.4 in the example above.
    if (splineFraction)
        *splineFraction = total > 0.0f ? (along + lengthBefore) / total : 0.0f;
    return best;
}

const EditorSpline* Level_FindNearestSpline(const WorldInfo* world, const QoVec* point,
                                            float* distanceSq, QoVec* nearest, int32_t type,
                                            const LevelSplineEntry** entry) {
    if (entry)
        *entry = nullptr;
    // A level scene is required even though the editor splines are searched first.
    if (!world || !world->levelScene || !point || type == kSplineTypeNone)
        return nullptr;
    float best = kLevelSplinesFar;
    QoVec bestPoint = {};
    const EditorSpline* result = nullptr;
    const LevelSplineEntry* winner = nullptr;
    for (int32_t i = 0; world->editorSplines && i < world->editorSplineCount; ++i) {
        const LevelSplineEntry& e = world->editorSplines[i];
        if (type != kSplineTypeAny && type != e.type)
            continue;
        QoVec q;
        const float d =
            Spline_NearestPoint(e.spline, point, &q, nullptr, nullptr, nullptr, nullptr, nullptr);
        // q is set only when a segment was found. Otherwise d is 1e9 and fails this test, so the
        // unset q is not read.
        if (d < best) {
            best = d;
            bestPoint = q;
            result = e.spline;
            winner = &e;
        }
    }
    const QoScene* scene = world->levelScene;
    // Scene splines count as untyped, so a search for a particular type skips them.
    if ((type == kSplineTypeAny || type == kSplineTypeUntyped) && scene->splines)
        for (int32_t i = scene->splineCount - 1; i >= 0; --i) {
            QoVec q;
            const float d = Spline_NearestPoint(&scene->splines[i], point, &q, nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
            if (d < best) {
                best = d;
                bestPoint = q;
                result = &scene->splines[i];
                // A scene spline has no entry, so the entry of an editor spline that was ahead
                // until now must be dropped.
                winner = nullptr;
            }
        }
    if (entry)
        *entry = winner;
    // When nothing is found, distanceSq and nearest keep the caller's values; only entry has been
    // set to null.
    if (!result)
        return nullptr;
    if (distanceSq)
        *distanceSq = best;
    if (nearest)
        *nearest = bestPoint;
    return result;
}

void Scene_DrawSplines(const QoScene* scene) {
    if (!scene || !scene->splines)
        return;
    for (int32_t i = 0; i < scene->splineCount; ++i)
        LevelSplines_drawOne(&scene->splines[i]);
}

void Level_DrawSplines(const WorldInfo* world) {
    if (!world)
        return;
    for (int32_t i = 0; world->editorSplines && i < world->editorSplineCount; ++i)
        LevelSplines_drawOne(world->editorSplines[i].spline);
    // The switch covers the splines of the level and camera scenes; the editor splines above are
    // drawn either way.
    if (Level_DrawSceneSplinesOn) {
        Scene_DrawSplines(world->levelScene);
        Scene_DrawSplines(world->camScene);
    }
}

// Resets the two globals only. The loaded lists belong to their WorldInfo and are not touched.
void LevelSplinesResetForTests() {
    Level_DrawSceneSplinesOn = 0;
    Level_ParachuteSplineType = -1;
}
