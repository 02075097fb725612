// Instanced ribbon objects (shader level 6): objects of kind 2 made of many
// strips laid along curves, each strip drawn as one instance of the small
// strip mesh of a ribbon batch (qoribbonbatch.h). This keeps the registry of
// such objects, each with its batch and working arrays, and builds the
// per-point frames along an object's curves that the instances read.
//
// The registry is a count and one array of entries, made again one entry
// larger or smaller (the kept entries copied in order) at every change. All
// blocks come from memory that QoMemFree gives back (qoheap.h).
#pragma once

#include "davade/qo3d/qoribbonbatch.h"

#include <cstdint>

struct QoVec;

constexpr int32_t kQoRibbonObjectKind = 2;
constexpr int32_t kQoRibbonFrameBytes = 192;  // three 4 x 4 float matrices

// The parts of a ribbon object the registry reads: its kind word, its strip
// sets (each with its strip count in its second word) and its curves (each
// with its point count in its second word).
struct QoRibbonStripSet {
    int32_t flags;
    int32_t stripCount;
};
struct QoRibbonCurve {
    int32_t flags;
    int32_t pointCount;
};
struct QoRibbonObject {
    int32_t kind;
    int32_t stripSetCount;
    QoRibbonStripSet* stripSets;
    int32_t curveCount;
    QoRibbonCurve* curves;
};

// A curve set at a time: its point count and the curve code's evaluation,
// which gives the three directions of one point (a null evaluation gives
// zero directions).
struct QoRibbonCurveSet {
    int32_t pointCount;
    void (*evaluate)(const QoRibbonCurveSet* set, float time, int32_t point, QoVec* directions);
    void* owner;
};

struct QoRibbonEntry {
    QoRibbonObject* object;  // the lookup key
    int32_t instanceCount;   // strips over all strip sets
    int32_t frameCapacity;   // points + 1 of the frame block, 0 without one
    uint32_t* indices;       // a triple {j, 0, 0} per instance, 16-aligned
    void* indexBlock;        // instanceCount x 12 + 16 bytes
    float* frames;           // frameCapacity x 192 bytes
    QoRibbonBatch batch;
    uint32_t frameStamp;  // frame number of the last frame build, 0 at registration
};

struct QoRibbonRegistry {
    int32_t count;
    QoRibbonEntry* entries;
};
extern QoRibbonRegistry QoRibbonObjects;

// A shared growing working buffer: its block, the first 128-byte boundary
// inside it, and its recorded size (-1 after a failed allocation, so that
// the next registration tries again).
struct QoRibbonWorkBuffer {
    void* block;
    void* data;
    int32_t size;
};
// (c + 2) x 64 bytes for the largest curve point count c met.
extern QoRibbonWorkBuffer QoRibbonCurveWork;
// n x 80 + 128 bytes for the largest instance count n met.
extern QoRibbonWorkBuffer QoRibbonInstanceStaging;

// The frame-building switch: while off, QoRibbonObjectFrames writes only the
// three identities.
extern bool QoRibbonFramesOn;

// Registers a ribbon object: false below shader level 6, for a null object,
// one of another kind or without strips, one with a negative or too large
// count, or when the ribbon system will not start. An entry whose batch or
// index array cannot be made stays registered (false).
bool QoRibbonObjectRegister(QoRibbonObject* object);
// Removes the object's entry with its device buffers and blocks. True while
// other entries remain; false when this was the last one (the registry and
// the ribbon system are then released) and for an object not registered
// (with an empty registry the ribbon system is released as well).
bool QoRibbonObjectUnregister(QoRibbonObject* object);
// Builds the entry's frame block for the curve set at the time: (p + 1)
// matrices of 192 bytes for p points, the first three identities, then per
// point three frames from its three directions d (rows u, s, d with
// s = d x (1, 0, 0), or d x (0, 1, 0) for a d along the x axis, and
// u = s x d; a zero direction gives the identity). The points are built only
// while frames are switched on, with a curve set, once per frame number;
// a build stamps the entry. False for an object not registered, a negative
// or too large point count, or when the block cannot be made.
bool QoRibbonObjectFrames(QoRibbonObject* object, const QoRibbonCurveSet* curves, float time);

// The registered entry of the object, or null.
QoRibbonEntry* QoRibbonObjectFind(const QoRibbonObject* object);

// Every entry and working buffer released, the switch on.
void QoRibbonObjectsResetForTests();
