/*
 * Builds the frame's private draw lists out of render-buffer memory and writes commands into them.
 * QoRenderListOpen makes a list and chains it to the shared head; the object writers then append
 * commands to its drawList, each with a world record from QoWorldRecordBuild. The jump, end and
 * material-block writers store finished commands straight into slots the caller already has.
 * QoInstanceBoundsUpdate stands apart and fills one entry of a bounds table. The chain points into
 * frame memory, so QoRenderListFrameReset must drop it when the frame turns over.
 */
#include "davade/qo3d/qorenderlist.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constinit QoRenderList* QoRenderListHead = nullptr;
constinit QoRenderList* QoRenderListCurrent = nullptr;

QoRenderList* QoRenderListOpen() {
    QoRndrFrameBufBeginBlock(0);
    // One allocation holds the list and its material state, so list + 1 is the state's address and
    // both live or fail together.
    auto* list = static_cast<QoRenderList*>(
        QoRenderBufferAlloc(sizeof(QoRenderList) + sizeof(QoRenderListMtlState), 16));
    if (list) {
        // Buffer memory arrives uncleared. This zeroes the list record alone, which is why the
        // state behind it is filled field by field.
        std::memset(static_cast<void*>(list), 0, sizeof(QoRenderList));
        auto* state = reinterpret_cast<QoRenderListMtlState*>(list + 1);
        state->material = nullptr;
        state->lastTexture = -1;
        state->counter = 0;
        for (int16_t& s : state->slots)
            s = -1;
        state->slot32 = -1;
        list->group = -1;
        list->lit = 1;
        list->state = state;
        list->drawList = &list->list;
        list->next = QoRenderListHead;
        QoRenderListHead = list;
        QoRenderListCurrent = list;
    }
    QoRndrFrameBufEndBlock();
    return list;
}

QoWorldPrevRecord* QoWorldRecordBuild(const QoMtx* matrix, const QoMaterial*, const void*, int32_t,
                                      uint32_t) {
    auto* r = static_cast<QoWorldPrevRecord*>(QoRenderBufferAlloc(sizeof(QoWorldPrevRecord), 16));
    if (!r)
        return nullptr;
    if (matrix && !QoMtxIsIdentityRecord(matrix)) {
        QoMtxTranspose(&r->current, matrix);
    } else {
        QoMtxSetIdentity(&r->current);
    }
    // Copied before a caller writes the fade into current, so previous keeps the matrix's own
    // corner value.
    r->previous = r->current;
    return r;
}

void QoRenderListDrawObject(int32_t lightmapIndex, QoRenderList* list, const QoMaterial* material,
                            const QoRenderListObject* object, const QoMtx* matrix, float fade,
                            uint32_t worldFlags) {
    if (!list || !object)
        return;
    QoRndrFrameBufBeginBlock(0);
    QoDrawList* dl = list->drawList ? list->drawList : &list->list;
    const auto* owner = static_cast<const QoRenderListOwner*>(list->owner);
    // Index 0 means no lightmap. Every other condition must hold before the table is read, so a
    // negative or too large index drops the lightmap command but still draws the object.
    if (lightmapIndex != 0 && material && (material->inputs.options[2] & 0x4) && owner &&
        owner->lightmapCommands && lightmapIndex > 0 && lightmapIndex < owner->lightmapCount) {
        const QoDrawCmd& stored = owner->lightmapCommands[lightmapIndex];
        const uint8_t code =
            (material->inputs.options[5] & 0x1) ? uint8_t(kQoCmdLightmapA) : stored.code;
        QoDrawListPush(dl, code, kQoCmdKindCall, stored.data);
    }
    QoWorldPrevRecord* world =
        QoWorldRecordBuild(matrix, material, object->drawData, 0, worldFlags);
    QoDrawListPush(dl, kQoCmdWorldPrev, kQoCmdKindCall, world);
    QoDrawListPush(dl, object->code, kQoCmdKindCall, object->drawData);
    // The corner element sits on the diagonal, so the transposition did not move it. A fade of 1.5
    // is stored as 1.0 and -0.2 as 0.0.
    if (world)
        world->current.m[3][3] = std::clamp(fade, 0.0f, 1.0f);
    QoRndrFrameBufEndBlock();
}

void QoRenderListReserveObject(const QoMtx* matrix, QoDrawCmd** slots, QoRenderList* list,
                               const QoMaterial* material, const QoRenderListObject* object,
                               uint32_t worldFlags) {
    if (!list || !slots)
        return;
    QoRndrFrameBufBeginBlock(0);
    QoDrawList* dl = list->drawList ? list->drawList : &list->list;
    QoWorldPrevRecord* world =
        QoWorldRecordBuild(matrix, material, object ? object->drawData : nullptr, 0, worldFlags);
    // The slots point into the list's own block, so they die with the frame. A push can give null,
    // and the slot then holds null too.
    slots[0] = QoDrawListPush(dl, kQoCmdWorldPrev, kQoCmdKindCall, world);
    QoDrawListPush(dl, kQoCmdPlaceholder153, kQoCmdKindCall, nullptr);
    slots[1] = QoDrawListPush(dl, kQoCmdPlaceholder152, kQoCmdKindCall, const_cast<QoMtx*>(matrix));
    if (world)
        world->current.m[3][3] = 1.0f;
    QoRndrFrameBufEndBlock();
}

QoDrawCmd* QoDrawListPushJump(QoRenderList* list, QoDrawCmd* target, QoDrawCmd* returnCommand) {
    if (!list)
        return nullptr;
    QoDrawList* dl = list->drawList ? list->drawList : &list->list;
    QoDrawCmd* c = QoDrawListPush(dl, kQoCmdContinue, kQoCmdKindJump, target);
    if (!c)
        return nullptr;
    // The slot after the jump: in this block, or the next block once the
    // list grows (the return then lands on the block's continuation jump).
    QoDrawCmd* after = c + 1;
    // The return command may sit in another list; it is overwritten whole, so replay comes back
    // here once the target's commands are done.
    if (returnCommand)
        *returnCommand = QoDrawCmd{kQoCmdContinue, kQoCmdKindJump, {0, 0}, 0, after};
    return after;
}

void QoRenderListMaterialBlock(QoMaterial* material, QoDrawCmd** cursor) {
    if (!cursor || !*cursor)
        return;
    QoDrawCmd* b = *cursor;
    // Both jumps aim at the end command in b[7]. Replay entering at b[0] therefore skips the
    // material, while replay entering at b[1] passes the markers, runs the material in b[3] and
    // leaves through b[6]. The caller must own eight writable commands at the cursor.
    QoDrawCmd* last = b + (kQoRenderListBlockLength - 1);
    b[0] = QoDrawCmd{kQoCmdBlockJumpA, kQoCmdKindJump, {0, 0}, 0, last};
    b[1] = QoDrawCmd{kQoCmdMarker, kQoCmdKindSkip, {0, 0}, 0, nullptr};
    b[2] = b[1];
    b[3] = QoDrawCmd{kQoCmdMaterial, kQoCmdKindCall, {0, 0}, 0, material};
    b[4] = b[1];
    b[5] = b[1];
    b[6] = QoDrawCmd{kQoCmdBlockJumpB, kQoCmdKindJump, {0, 0}, 0, last};
    b[7] = QoDrawCmd{kQoCmdListEnd, kQoCmdKindEnd, {0, 0}, 0, nullptr};
    *cursor = b + kQoRenderListBlockLength;
}

void QoDrawListWriteJump(QoDrawList* list, QoDrawCmd* target) {
    if (!list || !list->current)
        return;
    // The count stays as it is, so the block needs a free slot at that position.
    list->current[list->count] = QoDrawCmd{kQoCmdContinue, kQoCmdKindJump, {0, 0}, 0, target};
}

void QoDrawListWriteEnd(QoDrawList* list) {
    if (!list || !list->current)
        return;
    list->current[list->count] = QoDrawCmd{kQoCmdListEnd, kQoCmdKindEnd, {0, 0}, 0, nullptr};
}

void QoInstanceBoundsUpdate(const QoInstanceBoundsContext* k) {
    if (!k || !k->table || k->boundsIndex < 0 || k->boundsIndex >= k->tableCount)
        return;
    // Null and the all-ones pointer both select the instance's own matrix; the all-ones value must
    // never be dereferenced.
    const QoMtx& m = k->matrix && k->matrix != reinterpret_cast<const QoMtx*>(~uintptr_t(0))
                         ? *k->matrix
                         : k->ownMatrix;
    const float h[3] = {(k->boxMax.x - k->boxMin.x) * 0.5f, (k->boxMax.y - k->boxMin.y) * 0.5f,
                        (k->boxMax.z - k->boxMin.z) * 0.5f};
    const float c[3] = {(k->boxMax.x + k->boxMin.x) * 0.5f, (k->boxMax.y + k->boxMin.y) * 0.5f,
                        (k->boxMax.z + k->boxMin.z) * 0.5f};
    QoInstanceBoundsEntry& e = k->table[k->boundsIndex];
    // Row-vector transform of a box. Absolute values make the half extents cover the turned box:
    // halves (1, 2, 3) under a quarter turn about z become (2, 1, 3). The centre keeps its signs
    // and takes the translation in row 3.
    for (int j = 0; j < 3; ++j) {
        e.half[j] =
            h[0] * std::fabs(m.m[0][j]) + h[1] * std::fabs(m.m[1][j]) + h[2] * std::fabs(m.m[2][j]);
        e.centre[j] = c[0] * m.m[0][j] + c[1] * m.m[1][j] + c[2] * m.m[2][j] + m.m[3][j];
    }
    // The root is of the plain sum, not of squares: (2, 1, 3) gives sqrt(6), about 2.449. An
    // inverted box can make the sum negative, and the test then stores 0.
    const float sum = e.half[0] + e.half[1] + e.half[2];
    e.size = sum > 0.0f ? std::sqrt(sum) : 0.0f;
}

void QoRenderListFrameReset() {
    QoRenderListHead = nullptr;
    QoRenderListCurrent = nullptr;
}
