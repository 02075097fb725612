/*
 * Turns an object's fields into what the renderer consumes: a matrix, a filled-in material and a
 * transform block in the frame's render buffer. QoObjMatrix reads the global QoObjCurrentMatrix,
 * so that has to be set before the call, and all scaled objects share its single cache entry.
 * QoRndrPushTransform works from the matrix it is given and looks at neither global. The remaining
 * functions reset small records or forward a call through a table of function pointers.
 */
#include "davade/qo3d/qoobjdraw.h"

#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qomath/qomtx.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kObjDrawModeBits = 0x38;  // bits 3 to 5
constexpr uint8_t kObjDrawModeTextured = 0x08;
constexpr uint8_t kObjDrawFlagRefreshed = 0x04;
constexpr int32_t kObjDrawTransformCategory = 0;

// Truncates instead of rounding: 0.5 gives 127.5 and so 127. The negated comparison also sends NaN
// to 0, which keeps the conversion to an integer defined.
uint32_t ObjDrawByte(float v) {
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

}  // namespace

constinit QoMtx QoObjCurrentMatrix = {};
constinit QoObjScaledCacheRecord QoObjScaledCache = {};
constinit QoObjDrawTablesRecord QoObjDrawTables = {};

void QoObjMatrix(QoMtx* destination, const QoDrawObject* object) {
    if (!destination)
        return;
    if (!object || (object->kind != kQoObjKindScaled && object->kind != kQoObjKindScaledAlt)) {
        *destination = QoObjCurrentMatrix;
        return;
    }
    // Mapping 0 to 1 also means the scale looked up is never 0, so a zeroed cache record cannot
    // match and the first scaled object builds its matrix.
    const float scale = object->scale == 0.0f ? 1.0f : object->scale;
    QoObjScaledCacheRecord& c = QoObjScaledCache;
    // Keyed by the matrix too: another object of the same scale at another
    // place must not receive the first one's matrix.
    if (c.scale != scale || std::memcmp(&c.source, &QoObjCurrentMatrix, sizeof c.source) != 0) {
        c.scale = scale;
        c.source = QoObjCurrentMatrix;
        c.matrix = QoObjCurrentMatrix;
        if (scale != 1.0f)
            QoMtxScale3x3(&c.matrix, scale);
        ++c.builds;
    }
    *destination = c.matrix;
}

void QoObjSetMaterial(QoDrawObject* object, int32_t keep) {
    if (!object)
        return;
    QoObjMtl& m = object->mtl;
    if (object->texture <= 0) {
        // Red 1, green 0.5, blue 0 packs to 0xFF007FFF.
        m.colour = 0xFF000000u | ObjDrawByte(object->colour[2]) << 16 |
                   ObjDrawByte(object->colour[1]) << 8 | ObjDrawByte(object->colour[0]);
    } else {
        m.texture = object->texture;
        if (m.layers < 1)
            m.layers = 1;
        // Mode 0x03 becomes 0x0B, while 0x13 already has bit 4 and stays as it is.
        if (!(m.mode & kObjDrawModeBits))
            m.mode = uint8_t((m.mode & ~0x30u) | kObjDrawModeTextured);
    }
    if (!keep)
        m.flags |= kObjDrawFlagRefreshed;
}

void QoObjColourFromMaterial(QoDrawObject* object, const QoObjMtl* source) {
    if (!object || !source)
        return;
    QoMtlShaderAttrCopy(&object->mtl.shading, &source->shading);
    for (int32_t k = 0; k < 3; ++k)
        object->colour[k] = float((source->colour >> (8 * k)) & 0xFFu) / 255.0f;
}

QoTransformBlock* QoRndrPushTransform(const QoMtx* matrix, int32_t category, int32_t normals) {
    if (!matrix)
        return nullptr;
    QoRndrFrameBufBeginBlock(category < 0 ? kObjDrawTransformCategory : category);
    auto* t =
        static_cast<QoTransformBlock*>(QoRenderBufferAlloc(uint32_t(sizeof(QoTransformBlock)), 16));
    // Without room the fill is skipped, but the accounting block opened above is still ended
    // below, so begin and end stay paired.
    if (t) {
        t->matrix = *matrix;
        // The nine squares are summed, not averaged, so the identity measures sqrt(3), about 1.73,
        // and not 1.
        float sum = 0.0f;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t k = 0; k < 3; ++k)
                sum += matrix->m[r][k] * matrix->m[r][k];
        t->scale = sum > 0.0f ? std::sqrt(sum) : 0.0f;
        t->spare[0] = t->spare[1] = t->spare[2] = 0.0f;
        if (normals) {
            QoMtxSetIdentity(&t->second);
            QoMtxInvTranspose3x3(&t->second, matrix);
        } else {
            QoMtxSetIdentity(&t->second);
            t->second.m[0][3] = t->second.m[1][3] = t->second.m[2][3] = 0.0f;
        }
    }
    QoRndrFrameBufEndBlock();
    return t;
}

void QoObjDrawTablesInit() {
    for (int32_t i = 0; i < kQoObjDrawTableSize; ++i) {
        QoObjDrawTables.pairs[i] = {1, 0};
        QoObjDrawTables.slots[i] = {};
    }
}

void QoObjTripleReset(QoObjTriple* record) {
    if (record)
        *record = {};
}

int32_t QoObjForward(QoObjForwardRecord* record) {
    if (record && record->object && record->object->operations &&
        record->object->operations[kQoObjForwardSlot])
        record->object->operations[kQoObjForwardSlot](record->object);
    return 1;
}

// Leaves the pairs at {0, 0}, their value at start-up; QoObjDrawTablesInit has to run again to
// make them {1, 0}.
void QoObjDrawResetForTests() {
    QoObjCurrentMatrix = {};
    QoObjScaledCache = {};
    QoObjDrawTables = {};
}
