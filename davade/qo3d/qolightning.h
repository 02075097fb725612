// Lightning bolts: flat, viewer-facing ribbons between two world points.
//
// Game code queues a bolt for one frame with QoLightningAdd; once per frame
// the draw pass calls QoLightningDraw, which projects both ends, walks from
// the first to the second in world steps of the bolt's segment length,
// displaces each step sideways by the engine's 16-bit random generator
// (seeded per bolt), narrows the ribbon towards the far end and draws each
// step as a four-vertex strip in clip space. The draw empties the queue;
// QoLightningDraw(1) for a further view of the same frame draws the same
// bolts again.
//
// A second queue holds arched bolts (QoLightningArcAdd): each step is bent
// sideways by sin(pi t) times an arch vector and drawn on the virtual screen
// with the material and texture span of its kind (QoLightningSetKind).
#pragma once

#include <cstddef>
#include <cstdint>

struct QoMaterial;
struct QoVec;

constexpr int32_t kQoLightningMax = 64;
constexpr int32_t kQoLightningArcMax = 16;
constexpr int32_t kQoLightningArcKinds = 4;
// Scratch bytes a draw takes for its working points.
constexpr uint32_t kQoLightningScratchBytes = 132;

struct QoLightningBolt {
    float start[3];
    float end[3];
    float width;          // half-width in clip units before perspective
    float segmentLength;  // world length of one zig-zag step
    float jitter;         // sideways displacement per unit of random value
    float endWidthScale;  // width at the far end as a fraction of width
    float taperLength;    // world length over which the ribbon narrows
    uint8_t kind;         // the caller's kind number
    uint8_t fade;         // 0
    uint8_t pad[2];
    uint32_t colour;  // engine colour word of the whole bolt
    uint32_t seed;    // 16-bit seed of the zig-zag; 0 draws a straight ribbon
};
static_assert(sizeof(QoLightningBolt) == 56);
static_assert(offsetof(QoLightningBolt, kind) == 44 && offsetof(QoLightningBolt, colour) == 48 &&
              offsetof(QoLightningBolt, seed) == 52);

struct QoLightningArc {
    float start[3];
    float end[3];
    float arch[3];        // sideways bend at the middle; its length is the arch height
    float width;          // the given width times 200
    float segmentLength;  // world length of one step
    uint8_t kind;         // 0..3, the style of QoLightningSetKind
    uint8_t pad[3];
    uint32_t colour;
};

// Texture span of a bolt style: far u and near u of each step, v of the
// left and of the right side.
struct QoLightningStyle {
    QoMaterial* material;  // nothing is drawn while null
    float farU;
    float leftV;
    float nearU;
    float rightV;
};

// The queues (read by tests and the view loop).
extern QoLightningBolt QoLightningQueue[kQoLightningMax];
extern int32_t QoLightningCount;
extern int32_t QoLightningCountDrawn;  // the count the last draw drew
extern QoLightningStyle QoLightningBoltStyle;
extern QoLightningArc QoLightningArcQueue[kQoLightningArcMax];
extern int32_t QoLightningArcCount;
extern int32_t QoLightningArcCountDrawn;
extern QoLightningStyle QoLightningArcStyles[kQoLightningArcKinds];
// Advanced once per frame by the non-repeat QoLightningArcDraw.
extern uint32_t QoLightningFrameCounter;

// Queues a bolt from start to start + delta for this frame. Returns the new
// record's byte offset in the queue (0 for the first), or 0 without queueing
// when the queue is full. The end width scale is endWidth / width.
int32_t QoLightningAdd(int32_t kind, float width, float segmentLength, float jitter,
                       const QoVec* start, const QoVec* delta, uint32_t colour, float endWidth,
                       float taperLength);
void QoLightningSetStyle(QoMaterial* material, float farU, float leftV, float nearU, float rightV);
// Draws the queue with the current camera and empties it; a nonzero repeat
// first restores the count drawn last time.
void QoLightningDraw(int32_t repeat);
// True when either queue holds a bolt.
bool QoLightningPending();

// Queues an arched bolt of a kind (0..3) from start to end: returns its byte
// offset in the arc queue, or -1 when the queue is full or the kind is out
// of range.
int32_t QoLightningArcAdd(int32_t kind, float width, float segmentLength, const QoVec* start,
                          const QoVec* end, const QoVec* arch, uint32_t colour);
// The material and texture span of an arc kind; an out-of-range kind is
// ignored.
void QoLightningSetKind(int32_t kind, QoMaterial* material, float farU, float leftV, float nearU,
                        float rightV);
// Draws the arc queue and empties it (repeat as for QoLightningDraw); the
// non-repeat call advances the bolt frame counter.
void QoLightningArcDraw(int32_t repeat);

// Both queues empty, styles cleared, the frame counter 0.
void QoLightningResetForTests();
