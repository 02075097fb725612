// What the object-draw code uses while it queues an object: the object's
// matrix with its uniform scale (built once per scale and matrix), the
// material from the object's colour and texture and back, the push of a
// transform block into the frame's render buffer, and the small records it
// keeps. Main thread, while the draw lists are built.
#pragma once

#include "davade/qo3d/qomtl.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

// Object kinds drawn with their uniform scale.
constexpr uint8_t kQoObjKindScaled = 129;
constexpr uint8_t kQoObjKindScaledAlt = 133;

// The material an object carries: the shading attributes, the packed colour
// (red in the low byte, then green, blue, alpha in the high byte), the
// texture (0 or less: none), the layer count, the mode byte and the flag
// byte.
struct QoObjMtl {
    QoMaterial shading;
    uint32_t colour;
    int32_t texture;
    uint8_t layers;
    uint8_t mode;
    uint8_t flags;
};

struct QoDrawObject {
    uint8_t kind;
    float scale;      // uniform, 0 taken as 1
    float colour[3];  // red, green, blue in [0, 1]
    int32_t texture;
    QoObjMtl mtl;
};

// The object-draw code's current object matrix.
extern QoMtx QoObjCurrentMatrix;

// The scaled matrix last built: its scale and the matrix it was built from.
struct QoObjScaledCacheRecord {
    float scale;  // 0: none built
    QoMtx source;
    QoMtx matrix;
    uint32_t builds;  // how often it was built
};
extern QoObjScaledCacheRecord QoObjScaledCache;

// Objects of kind 129 or 133 receive the current object matrix scaled
// uniformly by their scale (0 as 1; 1 an unscaled copy), built again only
// when the scale or the current matrix differs from the cache's; other
// kinds receive the current matrix as it is.
void QoObjMatrix(QoMtx* destination, const QoDrawObject* object);

// Without a texture (0 or less) the packed colour becomes alpha 255 and the
// colour floats x 255 (truncated, clamped to a byte); with one the material
// takes the texture, at least one layer, and, when its mode byte has none of
// bits 3 to 5, bit 3 (bits 4 and 5 cleared). Without `keep`, bit 2 of the
// flag byte is set.
void QoObjSetMaterial(QoDrawObject* object, int32_t keep);
// The source's shading attributes copied into the object's material
// (QoMtlShaderAttrCopy) and the object's colour floats set to the source's
// red, green and blue bytes / 255.
void QoObjColourFromMaterial(QoDrawObject* object, const QoObjMtl* source);

// A transform block of the frame's render buffer.
struct alignas(16) QoTransformBlock {
    QoMtx matrix;
    float scale;  // sqrt of the summed squared lengths of rows 0 to 2 (0 when not above 0)
    float spare[3];
    QoMtx second;  // the normal matrix, or the identity
};
static_assert(sizeof(QoTransformBlock) == 144);

// In an accounting block of the render buffer (category `category`): a
// 16-byte aligned transform block with the matrix, its scale measure and,
// with `normals`, the normal matrix (the inverse transpose of its 3 x 3
// part), else the identity. Null when the render buffer has no room.
QoTransformBlock* QoRndrPushTransform(const QoMtx* matrix, int32_t category, int32_t normals);

// The object-draw code's static tables.
constexpr int32_t kQoObjDrawTableSize = 256;
struct QoObjDrawPair {
    int32_t first, second;
};
struct QoObjDrawSlot {
    uint8_t bytes[2];
    uint8_t state;
    uint32_t word;
};
struct QoObjDrawTablesRecord {
    QoObjDrawPair pairs[kQoObjDrawTableSize];
    QoObjDrawSlot slots[kQoObjDrawTableSize];
};
extern QoObjDrawTablesRecord QoObjDrawTables;
// Every pair {1, 0}, every slot cleared.
void QoObjDrawTablesInit();

// Three words set to 0.
struct QoObjTriple {
    uint32_t words[3];
};
void QoObjTripleReset(QoObjTriple* record);

// A record holding an object with a table of operations: the forwarding
// callback runs the object's operation 12 and returns 1 (nothing to run:
// still 1).
using QoObjOperation = void (*)(void* object);
constexpr int32_t kQoObjForwardSlot = 12;
struct QoObjWithOps {
    const QoObjOperation* operations;  // at least kQoObjForwardSlot + 1
};
struct QoObjForwardRecord {
    QoObjWithOps* object;
};
int32_t QoObjForward(QoObjForwardRecord* record);

void QoObjDrawResetForTests();
