// Occlusion: large opaque quads ("occluders") submitted while a frame is
// built hide the boxes and spheres that lie wholly behind them.
//
// The manager keeps two occluder lists used in turn: submissions of the frame
// being built go to `fill`, the tests read `test`, and QoOcclusionFrameSwap
// exchanges them. A list hides nothing until it has been prepared with a
// camera's matrices: its quads projected, the ones off screen or behind the
// eye rejected, the rest sorted front to back by their farthest corner, so a
// test stops at the first quad that is not wholly in front of what it tests.
//
// Everything here runs on the main thread. The background job that marks
// hidden objects in a visibility array is in qoocclusionjob.h.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// One submitted quad.
struct QoOccluder {
    QoVec4 corners[4];             // world corners, w = 1
    QoVec4 screenCorners[4];       // (x/w, y/w, z/w, w) after projection
    float minX, maxX, minY, maxY;  // screen rectangle, -1 to 1 on screen
    float minW, maxW;              // nearest and farthest corner depth
};

struct QoOccluderList {
    // Empties the list: no quads, none valid, not prepared (the storage
    // stays).
    void Clear();
    // Appends the quad a..d (w = 1) and marks the list unprepared; nothing
    // when the list is full.
    void Add(const QoVec* a, const QoVec* b, const QoVec* c, const QoVec* d);
    // The list must be prepared again before it hides anything.
    void ClearProcessed();

    QoOccluder* items;  // `capacity` occluders
    int32_t* order;     // prepared: visible ones front to back, then -1 each
    int32_t capacity;
    int32_t count;       // occluders submitted
    int32_t validCount;  // leading entries of `order` that are not -1
    uint8_t prepared;    // order, screen fields and validCount are current
    QoMtx viewProj;      // the matrices of the last preparation
    QoMtx view;
};

struct QoOcclusionManager {
    uint8_t enabled;  // every operation does nothing unless both are set
    uint8_t active = 1;
    QoOccluderList lists[2];
    QoOccluderList* fill;    // receives this frame's submissions
    QoOccluderList* test;    // the previous submission, read by the tests
    float minFacing = 0.3f;  // smallest |z| of a submitted quad's unit normal
    float minArea = -1.0f;   // smallest screen area, a fraction of the screen; <= 0: none
    int32_t hitsThisFrame;   // manager tests that found the object hidden
    int32_t testsThisFrame;  // all manager tests
};
extern QoOcclusionManager QoOcclusionMgr;

// A test walks at most this many occluders.
constexpr int32_t kQoOcclusionMaxWalk = 100;

// Start-up step: with a capacity above 0, carves both lists (room for
// `capacity` occluders and indices each) from the block between *cursor and
// *end, advancing *cursor, and switches occlusion on with a facing limit of
// 0.3 and no area limit. With capacity 0 or less, or when the block cannot
// hold the lists (reported), occlusion stays off and nothing is taken.
void QoOcclusionManagerInit(int32_t capacity, uintptr_t* cursor, uintptr_t* end);
// Swaps `fill` and `test`, empties the new `fill` and zeroes both counters.
void QoOcclusionFrameSwap();
// The `test` list must be prepared again before it hides anything; called
// whenever a camera is made current.
void QoOcclusionInvalidate();
// Submits the quad c0..c3 (convex, world space) to `fill` unless the list is
// full or the quad fails the facing or area test against the current
// camera's view-projection matrix.
void QoOcclusionAddQuad(const QoVec* c0, const QoVec* c1, const QoVec* c2, const QoVec* c3);

// The order of a prepared list's indices: -1 (a rejected quad) after every
// other; else a before b (-1) when its farthest corner is nearer, after it
// (1) when farther. Equal depths fall back to the index order, so that the
// order stays strict for the sort; 0 only for equal indices.
int32_t QoOccluderCompare(const QoOccluderList* list, int32_t a, int32_t b);

// The manager's switches: the first (start-up) switch, both switches, the
// second switch set, and the facing and area limits of submitted quads.
bool QoOccluderIsEnabled();
bool QoOccluderIsFullyEnabled();
void QoOccluderSetSecondEnable(uint8_t on);
void QoOccluderSetMinSize(float minFacing);
void QoOccluderSetMinArea(float minArea);

// Projects the list's quads with the view-projection matrix, rejects those
// with a corner behind the eye or wholly off screen, and sorts the rest by
// ascending farthest depth.
void QoOccluderListPrepare(QoOccluderList* list, const QoMtx* view, const QoMtx* viewProj);
// True when the box (min, max, in the space of `object` when given, else
// world space) is hidden by the prepared list.
bool QoOccluderListTestBox(const QoOccluderList* list, const QoVec* min, const QoVec* max,
                           const QoMtx* object);
// True when the world-space sphere is hidden by the prepared list.
bool QoOccluderListTestSphere(const QoOccluderList* list, const QoVec* centre, float radius);

// The renderer's questions against the `test` list: false while occlusion is
// off; otherwise the list is prepared with the current camera's matrices
// when it is not prepared, the test is counted, and a hidden answer counted
// as a hit.
bool QoOcclusionTestSphere(const QoVec* centre, float radius);
bool QoOcclusionTestBox(const QoVec* min, const QoVec* max, const QoMtx* object);

// The manager back to its start-up state: off, no lists.
void QoOcclusionResetForTests();
