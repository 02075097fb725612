/*
 * Builds batches of vertices directly in locked vertex buffers and turns each finished batch into
 * a draw command. A batch lives in a slot: the begin call picks the material, queues state
 * commands, creates the draw record and takes room in the buffer of the vertex format. Attribute
 * calls then fill the vertex at the write pointer, the position call moves that pointer on, and
 * the end call queues the draw. 2-D batches share one screen list, while 3-D batches go to their
 * material's list. QoPrimInit must run first, and batches must be ended before QoPrimFrameTurnOver
 * unlocks the buffers.
 */
#include "davade/qo3d/qoprim.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprimmesh.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qocore/qomem.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

namespace {

struct ScreenMode {
    float scaleX, scaleY, offsetX, offsetY, invX, invY;
};

// The inverse factors are stored rather than computed, as they are not the reciprocals of the
// scales in each row: mode 2 pairs a Y scale of 0.5 with 1, and mode 4 pairs 1 with -1. Mode 3
// takes x from -1..1 to 0..640 and y from 1..-1 to 0..224 when applied as value * scale + offset.
// A mode without a row of its own gets the 1/16 scale.
ScreenMode ModeTable(int32_t mode) {
    switch (mode) {
        case 2:
            return {1.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f};
        case 3:
            return {320.0f, -112.0f, 320.0f, 112.0f, 1.0f / 320.0f, -1.0f / 112.0f};
        case 4:
            return {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f};
        default:
            return {0.0625f, 0.0625f, 0.0f, 0.0f, 16.0f, 16.0f};
    }
}

// These start values match what QoPrimSetScreenMode(1) sets, so the getters agree with each other
// before the first call.
constinit int32_t g_mode = 1;
constinit ScreenMode g_primCurrent = {0.0625f, 0.0625f, 0.0f, 0.0f, 16.0f, 16.0f};
constinit int32_t g_stack[kQoPrimScreenModeDepth] = {};
constinit int32_t g_depth = 0;
constinit float g_primAspect = 1.0f;

}  // namespace

// Returns the mode it replaces, so a caller can restore it without using the stack.
int32_t QoPrimSetScreenMode(int32_t mode) {
    int32_t previous = g_mode;
    g_mode = mode;
    g_primCurrent = ModeTable(mode);
    return previous;
}

// With the stack full the current mode is not saved, but the new one is still set and the old one
// is still returned.
int32_t QoPrimPushScreenMode(int32_t mode) {
    if (g_depth < kQoPrimScreenModeDepth)
        g_stack[g_depth++] = g_mode;
    return QoPrimSetScreenMode(mode);
}

void QoPrimPopScreenMode() {
    // An empty stack leaves the mode as it is.
    if (g_depth > 0)
        QoPrimSetScreenMode(g_stack[--g_depth]);
}

int32_t QoPrimGetScreenMode() { return g_mode; }
float QoPrimGetInvScaleX() { return g_primCurrent.invX; }
float QoPrimGetInvScaleY() { return g_primCurrent.invY; }

void QoPrimGetScreenTransform(float* scaleX, float* scaleY, float* offsetX, float* offsetY) {
    *scaleX = g_primCurrent.scaleX;
    *scaleY = g_primCurrent.scaleY;
    *offsetX = g_primCurrent.offsetX;
    *offsetY = g_primCurrent.offsetY;
}

void QoPrimSetAspect(float factor) { g_primAspect = factor; }
float QoPrimGetAspect() { return g_primAspect; }

void QoPrimResetForTests() {
    g_primAspect = 1.0f;
    g_depth = 0;
    QoPrimSetScreenMode(1);
}

// ---------------------------------------------------------------------------
// Batches

constinit QoPrimVtxDesc QoPrimVtxDescs[kQoPrimFormats] = {};
constinit QoPrimSlot QoPrimSlots[kQoPrimSlots] = {};
constinit QoPrimFormatBuffer QoPrimBuffers[kQoPrimFormats] = {};
constinit QoPrimMtlHandle QoPrimDefaultMtl2D = {};
constinit QoPrimMtlHandle QoPrimDefaultMtl3D = {};

namespace {

// Two buffer records a format, one for each half of the render buffer.
constinit QoVtxBuffer g_primBufferRecords[kQoPrimFormats][2] = {};
constinit uint8_t g_primBufferMade[kQoPrimFormats][2] = {};
constinit int32_t g_primBufferHalf[kQoPrimFormats] = {};
constinit QoRenderList g_primScreenList = {};
constinit QoRenderListMtlState g_primScreenState = {};
constinit QoMaterial g_primFallbackMaterials[2] = {};
// Each format's vertex declaration, made at start-up when there is a device.
constinit QoMeshLayout g_primLayouts[kQoPrimFormats] = {};
// The device that made format 0x26's own declaration.
constinit plat::gfx::Device* g_primHomogeneousDeclDevice = nullptr;

// Draw records come out of the render buffer and are not freed one by one, which is why the code
// below can drop a record by clearing its pointer.
void* PrimFrameAlloc(uint32_t size, uint32_t alignment) {
    return QoRenderBufferAlloc(size, alignment < 16 ? 16 : alignment);
}
void PrimFrameFree(void*) {}
constinit QoAllocator g_primFrameAllocator = QoAllocatorCallbacks(PrimFrameAlloc, PrimFrameFree);

// A stride of 0 marks a format without a layout; PrimBufferRecord turns it away before it divides
// by the stride.
constexpr QoPrimVtxDesc kPrimNoFormat = {
    0, 0, kQoPrimNoAttr, kQoPrimNoAttr, kQoPrimNoAttr, kQoPrimNoAttr, 0};

bool PrimSlotValid(int32_t slot) { return slot >= 0 && slot < kQoPrimSlots; }

int32_t PrimDrawKind(int32_t type) {
    switch (type) {
        case kQoPrimTypeTriStrip:
            return 1;
        case kQoPrimTypeLineList:
            return 2;
        case kQoPrimTypeLineStrip:
            return 3;
        case kQoPrimTypeNone:
            return 4;
        // Rectangle lists land here with the triangle lists, as QoPrimQuadToTris has made two
        // triangles of each rectangle by the time it is drawn.
        default:
            return 0;
    }
}

// Works out the slot's 2-D transform, applied as x * scale + offset, from the top of its
// coordinate stack. Mode 0 takes 0..640 to -1..1 and 0..224 to 1..-1; mode 2 does the same for
// 0..1. It runs at QoPrim2dBegin, so a push or pop inside an open batch only shows in the next
// one.
void PrimCoordMode(QoPrimSlot& s) {
    switch (s.coordStack[s.coordDepth]) {
        case 0:
            s.scaleX = 1.0f / 320.0f, s.scaleY = -1.0f / 112.0f, s.offsetX = -1.0f,
            s.offsetY = 1.0f;
            break;
        case 1:
            s.scaleX = 1.0f, s.scaleY = 1.0f, s.offsetX = 0.0f, s.offsetY = 0.0f;
            break;
        case 2:
            s.scaleX = 2.0f, s.scaleY = -2.0f, s.offsetX = -1.0f, s.offsetY = 1.0f;
            break;
        default:
            break;  // the slot keeps what it had
    }
    // The viewport placement is folded in after the mode's own transform, using only its diagonal
    // and translation. With m[0][0] = 0.5 and m[3][0] = -0.5, mode 0 gets an X offset of -1, so x
    // = 640 lands at 0 instead of 1 and the batch fills the left half.
    const QoMtx& m = QoRndrViewportState.placement;
    s.scaleX *= m.m[0][0];
    s.scaleY *= m.m[1][1];
    s.offsetX = s.offsetX * m.m[0][0] + m.m[3][0];
    s.offsetY = s.offsetY * m.m[1][1] + m.m[3][1];
}

void PrimHalving(QoPrimSlot& s) {
    const QoMaterial* m = s.material;
    s.halveColours = m && m->textureHandle == 0 && m->kind != 168 ? 1 : 0;
}

// Returns the format's buffer for the current half of the render buffer, locked, or null when it
// cannot be made or locked. The record is created on first use and then locked once; it stays
// locked across batches until QoPrimFrameTurnOver, which is what lets batches write through plain
// pointers.
QoVtxBuffer* PrimBufferRecord(int32_t format) {
    const int32_t half = QoRenderBufferRecord.current.load(std::memory_order_relaxed) & 1;
    QoPrimFormatBuffer& fb = QoPrimBuffers[format];
    const QoPrimVtxDesc& d = QoPrimVtxDescs[format];
    if (!d.stride)
        return nullptr;
    if (!g_primBufferMade[format][half]) {
        g_primBufferMade[format][half] = 1;
        const uint32_t flags = QoDevice ? kQoVtxBufferDynamic : kQoVtxBufferSystem;
        if (!QoVtxBufferInit(&g_primBufferRecords[format][half],
                             int32_t(kQoPrimBufferBytes / d.stride), d.stride, flags))
            return nullptr;
    }
    QoVtxBuffer* b = &g_primBufferRecords[format][half];
    if (fb.buffer != b) {  // a new half: the other half's record is unlocked at the flip
        fb.buffer = b;
        fb.base = nullptr;
        fb.used = 0;
        g_primBufferHalf[format] = half;
    }
    if (!fb.base) {
        fb.base = static_cast<uint8_t*>(QoRndrBufferLock(b));
        // Counted from the size the buffer really has, in whole vertices, so a remainder smaller
        // than a stride is not used.
        fb.capacity = b->size > 0 ? uint32_t(b->size) / d.stride : 0;
        fb.used = 0;
    }
    return fb.base ? b : nullptr;
}

// Points the batch's draw record at the batch's first vertex.
void PrimStreamAt(QoPrimSlot& s) {
    if (!s.drawRecord || s.drawRecord->streams.Count() == 0 || !s.start)
        return;
    const QoPrimFormatBuffer& fb = QoPrimBuffers[s.format];
    // Vertex 0 of the draw is thus the batch's own first vertex: a batch that starts at vertex 10
    // with a stride of 24 gets an offset of 240. It has to be set again whenever the start moves.
    s.drawRecord->streams[0].baseOffset = uint32_t(s.start - fb.base);
}

// Stores the colour word as it is and, in formats with a packed normal, its alpha in the normal's
// fourth byte, doubled and capped: 0x40 becomes 128, while 0x80 would be 256 and becomes 255.
void PrimAppendAttr(QoPrimSlot& s, uint32_t raw) {
    const QoPrimVtxDesc* d = s.layout;
    if (d->colour != kQoPrimNoAttr)
        std::memcpy(s.write + d->colour, &raw, 4);
    if (d->normal != kQoPrimNoAttr) {
        const uint32_t t = (raw >> 24) * 2;
        s.write[d->normal + 3] = uint8_t(t > 255 ? 255 : t);
    }
}

// True when the slot can take a position write.
bool PrimWritable(const QoPrimSlot& s) {
    // A batch without a reserved count has no limit of its own, since it already owns the one
    // vertex that the write pointer stands on.
    return s.write && (s.reservedCount == 0 || s.vertexCount < s.reservedCount);
}

void PrimCopyVertex(const QoPrimSlot& s, int32_t to, int32_t from) {
    const uint32_t stride = s.layout->stride;
    // Vertex numbers count from the write pointer, so -1 is the last finished vertex. They are
    // widened to a signed type first because a negative int32_t times the unsigned stride would
    // wrap.
    std::memmove(s.write + intptr_t(to) * stride, s.write + intptr_t(from) * stride, stride);
}

float* PrimAttrFloat(const QoPrimSlot& s, int32_t vertex, uint16_t offset) {
    return reinterpret_cast<float*>(s.write + intptr_t(vertex) * s.layout->stride + offset);
}

// A reserved batch took its whole room at the start and only steps through it; an open-ended one
// takes each further vertex from the format's buffer.
void PrimAdvance(QoPrimSlot& s, int32_t slot, uint32_t n) {
    if (s.reservedCount) {
        s.write += size_t(n) * s.layout->stride;
        s.vertexCount += n;
    } else {
        QoPrimReserve(n, slot);
    }
}

// Shared second half of both begin calls. When a step fails the draw record and the write pointer
// are both left null, which turns the attribute and position calls into no-ops and makes the end
// call return at once.
uint8_t* PrimBeginCommon(QoPrimSlot& s, int32_t type, int32_t format, uint32_t count) {
    s.primType = type;
    s.format = format;
    s.layout = &QoPrimVtxDescs[format];
    QoMeshStream stream{};
    QoMeshArgs args{};
    args.primitiveType = PrimDrawKind(type);
    args.layout = g_primLayouts[format].decls[0] ? &g_primLayouts[format] : nullptr;
    s.drawRecord = QoMeshCreate(&g_primFrameAllocator, &args);
    s.reservedCount = count;
    s.vertexCount = 0;
    // Cleared before the steps that can fail, so that the pointers of the slot's previous batch
    // cannot be written through.
    s.write = s.start = nullptr;
    QoVtxBuffer* buffer = PrimBufferRecord(format);
    if (!buffer || !s.drawRecord) {
        s.drawRecord = nullptr;
        return nullptr;
    }
    if (!QoMeshAddStream(s.drawRecord, buffer, 0, 0xFFFFFFFFu, 0)) {
        s.drawRecord = nullptr;
        return nullptr;
    }
    (void)stream;
    bool over = false;
    // A reserved batch takes one vertex more, so that attribute writes after
    // its last position stay inside what it took.
    uint8_t* p = QoPrimBufferTake(format, count ? count + 1 : 1, &over);
    if (!p) {
        s.drawRecord = nullptr;
        return nullptr;
    }
    s.write = s.start = p;
    // The stream was added at offset 0 because the batch's place in the buffer is known only now.
    PrimStreamAt(s);
    return p;
}

}  // namespace

uint8_t* QoPrimBufferTake(int32_t format, uint32_t n, bool* startedOver) {
    *startedOver = false;
    if (format < 0 || format >= kQoPrimFormats || !PrimBufferRecord(format))
        return nullptr;
    // PrimBufferRecord has just run, so base, used and capacity belong to the current half.
    QoPrimFormatBuffer& fb = QoPrimBuffers[format];
    // Refusing more than the whole buffer first means that a request fits after a start-over and
    // that the sum below cannot wrap.
    if (n == 0 || n > fb.capacity)
        return nullptr;
    // With a capacity of 100 and 98 used, a request for 3 does not fit: the take restarts at
    // vertex 0, leaves used at 3 and reports the start-over, so that a growing batch can tell that
    // its vertices are no longer contiguous.
    if (fb.used + n > fb.capacity) {
        fb.used = 0;
        *startedOver = true;
    }
    uint8_t* p = fb.base + size_t(fb.used) * QoPrimVtxDescs[format].stride;
    fb.used += n;
    return p;
}

void QoPrimInit() {
    for (QoPrimVtxDesc& d : QoPrimVtxDescs)
        d = kPrimNoFormat;
    // Each row gives the stride and byte offsets. In 0x25 the position fills bytes 0 to 11, the
    // colour is at 12 and the texture pair at 16, which makes 24. The declarations made below must
    // describe the same bytes.
    QoPrimVtxDescs[0x05] = {20, 0, 12, 16, kQoPrimNoAttr, kQoPrimNoAttr, 0};
    QoPrimVtxDescs[0x21] = {20, 0, kQoPrimNoAttr, kQoPrimNoAttr, kQoPrimNoAttr, 12, 0};
    QoPrimVtxDescs[0x25] = {24, 0, kQoPrimNoAttr, 12, kQoPrimNoAttr, 16, 0};
    QoPrimVtxDescs[0x26] = {28, 0, kQoPrimNoAttr, 16, kQoPrimNoAttr, 20, 0};
    QoPrimVtxDescs[0x2d] = {28, 0, 12, 16, kQoPrimNoAttr, 20, 0};
    // The same layouts as device format words (0x26, a four-float position,
    // has none: its declaration is made from element slots below).
    const struct {
        int32_t format;
        uint32_t word;
    } words[] = {
        {0x05, kQoVtxFmtPosition | kQoVtxFmtNormalPacked | kQoVtxFmtColour0},
        {0x21, kQoVtxFmtPosition | (1u << kQoVtxFmtTexShift)},
        {0x25, kQoVtxFmtPosition | kQoVtxFmtColour0 | (1u << kQoVtxFmtTexShift)},
        {0x2d,
         kQoVtxFmtPosition | kQoVtxFmtNormalPacked | kQoVtxFmtColour0 | (1u << kQoVtxFmtTexShift)},
    };
    // A declaration whose stride disagrees with the table is not used, and the format's draw
    // records are then created without a layout.
    for (const auto& w : words) {
        int32_t stride = 0;
        plat::gfx::VertexDeclaration* decl = QoDevice ? QoRndrVertexDecl(w.word, &stride) : nullptr;
        if (decl && stride == QoPrimVtxDescs[w.format].stride)
            g_primLayouts[w.format].decls[0] = g_primLayouts[w.format].decls[1] = decl;
    }
    // 0x26 from element slots: a four-float position, the colour and one
    // texture pair. This declaration is the prims' own (released at reset).
    if (QoDevice && !g_primLayouts[0x26].decls[0]) {
        // The offsets 0, 16 and 20 repeat row 0x26 of the table and have to change together with
        // it. The check above keeps a second QoPrimInit from making another declaration over the
        // one already held.
        QoVtxDecl slots{};
        slots.elements[0] = {0, 4};
        slots.elements[2] = {16, 9};
        slots.elements[5] = {20, 2};
        g_primLayouts[0x26].decls[0] = g_primLayouts[0x26].decls[1] =
            QoRndrVertexDeclFromSlots(&slots, 1, 0xFFFFu);
        g_primHomogeneousDeclDevice = QoDevice->device;
    }
    // A handle that already has a material is skipped, so calling QoPrimInit again keeps the
    // default materials.
    for (int i = 0; i < 2; ++i) {
        QoPrimMtlHandle& h = i ? QoPrimDefaultMtl3D : QoPrimDefaultMtl2D;
        if (h.material)
            continue;
        h.material = QoMtlCreate(0, 0);
        if (h.material) {
            QoMtlSetCullMode(h.material, 2);  // drawn whichever way they face
            // The vertex colours as written, unlit: a white diffuse times the
            // vertex colour (which the shaders double, undoing the halving of
            // untextured batches).
            QoShaderAttrSetFeature(&h.material->shaderAttr, kQoFeatUnlit, true);
            QoShaderAttrSetVertex(&h.material->shaderAttr, kQoVtxLayer0Colour, true);
            h.material->constValues.diffuseColor[0] = 0xFFFFFFFFu;
            QoMtlUpdate(h.material);
        } else {  // no material system: a record of its own, without a list
            h.material = &g_primFallbackMaterials[i];
            QoMtlReset(h.material);
        }
    }
    // The unit meshes need the device's buffers.
    if (QoDevice && QoDevice->device)
        QoPrimBuildMeshes(&g_qoDefaultAllocator);
}

// Stamps the handle with the current frame serial on each access, so the handle records when its
// material was last asked for. A null reference or a null handle gives null.
QoMaterial* QoMtlRefTouch(QoPrimMtlHandle* const* reference) {
    QoPrimMtlHandle* entry = reference ? *reference : nullptr;
    if (!entry)
        return nullptr;
    entry->frame = QoMtlFrameSerial;
    return entry->material;
}

QoMaterial* QoPrimGetDefaultMtl(QoPrimMtlHandle* handle) {
    QoPrimMtlHandle* const reference = handle;
    return QoMtlRefTouch(&reference);
}

QoRenderList* QoRndrScreenList() {
    // The state pointer doubles as the sign that the list is set up, so clearing the list in
    // QoPrimSlotsResetForTests makes the next call set it up again. The list points into itself
    // through drawList and must not be copied.
    if (!g_primScreenList.state) {
        g_primScreenList.group = -1;
        g_primScreenList.lit = 1;
        g_primScreenList.screenSpace = 1;
        g_primScreenList.state = &g_primScreenState;
        g_primScreenList.drawList = &g_primScreenList.list;
        g_primScreenState.lastTexture = -1;
    }
    return &g_primScreenList;
}

// Swaps red and blue and leaves alpha alone, even when halving. 0x80402010 becomes 0x80102040, or
// 0x80081020 when halved.
uint32_t QoPrimConvertColour(uint32_t c, int32_t halve) {
    uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (halve)
        r >>= 1, g >>= 1, b >>= 1;
    return (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

uint8_t* QoPrim2dBegin(int32_t type, int32_t format, QoMaterial* material, uint32_t count,
                       int32_t slot) {
    if (!PrimSlotValid(slot) || format < 0 || format >= kQoPrimFormats)
        return nullptr;
    QoPrimSlot& s = QoPrimSlots[slot];
    s.castsShadow = 0;
    // Each pair of corners grows into six vertices, so four corners need room for twelve. A count
    // of 0 stays 0 and leaves the batch open-ended.
    if (type == kQoPrimTypeRectList)
        count *= 3;
    if (!material)
        material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D);
    QoRenderList* list = QoRndrScreenList();
    s.renderList = list;
    QoRenderListMtlState& st = *list->state;
    // The list remembers its last material and texture, so consecutive batches with the same
    // material queue its commands once. These go in before the draw, which only QoPrim2dEnd adds.
    if (material && material != st.material) {
        if (material->textureHandle > 0 && material->textureHandle != st.lastTexture) {
            QoDrawListPush(&list->list, kQoCmdMarker, kQoCmdKindSkip, nullptr);
            QoDrawListPush(&list->list, kQoCmdMarker, kQoCmdKindSkip, nullptr);
            st.lastTexture = material->textureHandle;
        }
        QoDrawListPush(&list->list, kQoCmdMaterial, kQoCmdKindCall, material);
        QoDrawListPush(&list->list, kQoCmdMarker, kQoCmdKindSkip, nullptr);
        st.material = material;
    }
    QoRndrListSyncLighting(list, &list->lighting, &QoRndrStateRec, &list->list);
    s.material = material;
    PrimCoordMode(s);
    PrimHalving(s);
    return PrimBeginCommon(s, type, format, count);
}

uint8_t* QoPrim3dBegin(int32_t type, int32_t format, QoMaterial* material, const QoMtx* matrix,
                       uint32_t count, int32_t castsShadow, int32_t slot,
                       const uint32_t* shadowPassMasks) {
    if (!PrimSlotValid(slot) || format < 0 || format >= kQoPrimFormats)
        return nullptr;
    QoPrimSlot& s = QoPrimSlots[slot];
    s.castsShadow = uint8_t(castsShadow ? 1 : 0);
    // Only the pointer is kept, so the masks must stay valid until QoPrim3dEnd hands them on.
    s.shadowPassMasks = shadowPassMasks;
    if (!material)
        material = QoPrimGetDefaultMtl(&QoPrimDefaultMtl3D);
    s.material = material;
    // Without a list no commands are queued here, and QoPrim3dEnd queues no draw either.
    s.renderList = material ? material->renderList : nullptr;
    QoDrawList* dl = QoMtlUseList(material, true);
    if (dl)
        QoRndrListSyncLighting(s.renderList, &s.renderList->lighting, &QoRndrStateRec, dl);
    QoRndrFrameBufBeginBlock(0);
    // A missing matrix counts as identity; both cases build a record without a matrix and use the
    // shorter identity command.
    const bool identity = !matrix || QoMtxIsIdentityRecord(matrix);
    QoWorldPrevRecord* world =
        QoWorldRecordBuild(identity ? nullptr : matrix, material, nullptr, 0, 0);
    // Kept for QoPrim3dEnd, which passes the same world record to the shadow caster draws.
    s.matrixCopy = world;
    if (dl)
        QoDrawListPush(dl, identity ? kQoCmdWorldIdentity : kQoCmdWorldPrev, kQoCmdKindCall, world);
    QoRndrFrameBufEndBlock();
    PrimHalving(s);
    return PrimBeginCommon(s, type, format, count);
}

// Extends an open-ended batch by n vertices and keeps one more taken than is counted, the one
// under the write pointer. A batch begun at vertex 5 has used at 6; reserving 1 brings used to 7
// and the pointer to vertex 6. No other batch may take from the same format meanwhile, or the
// vertices would not be contiguous. An n of 0 is refused like a failed take and ends all writing
// to the batch.
uint8_t* QoPrimReserve(uint32_t n, int32_t slot) {
    if (!PrimSlotValid(slot))
        return nullptr;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (!s.write)
        return nullptr;
    bool over = false;
    uint8_t* p = QoPrimBufferTake(s.format, n, &over);
    if (!p) {
        s.write = nullptr;  // nothing more can be written; what was is drawn
        return nullptr;
    }
    if (over) {
        // The batch restarts at the buffer's start; what it had is not drawn.
        QoPrimBuffers[s.format].used = 1;
        s.vertexCount = 0;
        s.write = s.start = p;
        PrimStreamAt(s);
        return p;
    }
    s.vertexCount += n;
    s.write += size_t(n) * s.layout->stride;
    return s.write;
}

// Expands the last two vertices, opposite corners A and B, into two triangles. For A (0,0) and B
// (10,5) the six vertices are (0,0), (10,0), (10,5) and (10,5), (0,5), (0,0). The other attributes
// are copied whole, so the vertices at A's height carry A's colour and those at B's height carry
// B's.
void QoPrimQuadToTris(int32_t slot) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    // An odd count means that only the first corner is there. Each expansion adds four to two, so
    // the count is even again when the next pair is complete.
    if (!s.write || (s.vertexCount & 1))
        return;
    if (s.reservedCount) {
        if (s.vertexCount + 4 > s.reservedCount)
            return;
    } else {
        // Reserve first, so that the four vertices lie inside the buffer; a
        // rectangle that meets a start-over is dropped whole.
        uint8_t* before = s.write;
        // A count of 0 after a successful reserve means the buffer started over, and the two
        // corners are gone with it.
        if (!QoPrimReserve(4, slot) || s.vertexCount == 0)
            return;
        // Steps back over the reserved vertices so that the copies below can count from the end of
        // corner B; the room stays taken.
        s.write = before;
        s.vertexCount -= 4;
    }
    // B is copied forward before vertex -1 is overwritten with a copy of A, and its x is saved for
    // the same reason. Only x and the first texture value are patched, since y and the second one
    // already come from the right corner.
    PrimCopyVertex(s, 0, -1);
    PrimCopyVertex(s, 1, -1);
    PrimCopyVertex(s, 3, -2);
    PrimCopyVertex(s, 2, -1);
    *PrimAttrFloat(s, 2, 0) = *PrimAttrFloat(s, -2, 0);
    const float bx = *PrimAttrFloat(s, -1, 0);
    PrimCopyVertex(s, -1, -2);
    *PrimAttrFloat(s, -1, 0) = bx;
    const uint16_t uv = s.layout->uv;
    if (uv != kQoPrimNoAttr) {
        *PrimAttrFloat(s, 2, uv) = *PrimAttrFloat(s, -2, uv);
        *PrimAttrFloat(s, -1, uv) = *PrimAttrFloat(s, 0, uv);
    }
    s.write += size_t(4) * s.layout->stride;
    s.vertexCount += 4;
}

// Repeats the last vertex, and on each fourth one squares the four up by exchanging x values.
// Position (0,0), next, position (10,5), next gives (0,0), (10,0), (10,5), (0,5), the corners in
// order around the rectangle.
void QoPrimVtxNext(int32_t slot) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (!PrimWritable(s) || s.vertexCount == 0)
        return;
    PrimCopyVertex(s, 0, -1);
    if (s.vertexCount % 4 == 3 && s.vertexCount >= 3) {
        const uint16_t uv = s.layout->uv;
        *PrimAttrFloat(s, -2, 0) = *PrimAttrFloat(s, -1, 0);
        *PrimAttrFloat(s, 0, 0) = *PrimAttrFloat(s, -3, 0);
        if (uv != kQoPrimNoAttr) {
            *PrimAttrFloat(s, -2, uv) = *PrimAttrFloat(s, -1, uv);
            *PrimAttrFloat(s, 0, uv) = *PrimAttrFloat(s, -3, uv);
        }
    }
    PrimAdvance(s, slot, 1);
}

namespace {

// Writes a position (through the slot's 2-D transform when asked) and moves
// on; a 2-D rectangle list expands its pairs of corners.
void PrimWritePosition(int32_t slot, float x, float y, float z, bool screen) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (!PrimWritable(s))
        return;
    float* p = PrimAttrFloat(s, 0, 0);
    p[0] = screen ? x * s.scaleX + s.offsetX : x;
    p[1] = screen ? y * s.scaleY + s.offsetY : y;
    p[2] = z;
    // Moving on finishes the vertex, so its colour, normal and texture values must be written
    // before its position.
    PrimAdvance(s, slot, 1);
    // The count is 0 when moving on made the buffer start over, and then there are no corners to
    // expand.
    if (screen && s.primType == kQoPrimTypeRectList && s.vertexCount > 0)
        QoPrimQuadToTris(slot);
}

}  // namespace

void QoPrimVtxPos2D(int32_t slot, float x, float y, float z) {
    PrimWritePosition(slot, x, y, z, true);
}

void QoPrimVtxPos(int32_t slot, float x, float y, float z) {
    PrimWritePosition(slot, x, y, z, false);
}

void QoPrimVtxPosDirect(int32_t slot, float x, float y, float z) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (!s.write || !s.reservedCount || s.vertexCount >= s.reservedCount)
        return;  // only inside what a reserved batch took
    float* p = PrimAttrFloat(s, 0, 0);
    p[0] = x;
    p[1] = y;
    p[2] = z;
    s.write += s.layout->stride;
    ++s.vertexCount;
}

// For positions that are still to be divided by w: the offset is multiplied by w so that it
// survives the division. With x = 320, w = 2, a scale of 1/320 and an offset of -1 the result is
// -1, which divides to -0.5, the same as transforming x / w = 160.
void QoPrimVtxScreenPosW(int32_t slot, float x, float y, float z, float w) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    // The stride check keeps the four floats inside one vertex. Batches without a reserved count
    // are ignored.
    if (!s.write || !s.reservedCount || s.vertexCount >= s.reservedCount || s.layout->stride < 16)
        return;
    float* p = PrimAttrFloat(s, 0, 0);
    p[0] = x * s.scaleX + s.offsetX * w;
    p[1] = y * s.scaleY + s.offsetY * w;
    p[2] = z;
    p[3] = w;
    s.write += s.layout->stride;
    ++s.vertexCount;
    if (s.primType == kQoPrimTypeRectList)
        QoPrimQuadToTris(slot);
}

void QoPrimVtxNormal(int32_t slot, float x, float y, float z) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (!s.write || s.layout->normal == kQoPrimNoAttr)
        return;
    const float c[3] = {x, y, z};
    for (int32_t i = 0; i < 3; ++i) {
        // A NaN fails the comparison with itself and becomes 0; the clamp keeps the conversion to
        // an integer in range. -1, 0 and 1 give 0, 127 and 254, while 2 gives 381, which the mask
        // cuts to 125. The normal's fourth byte is left to the colour calls.
        const float v = c[i] == c[i] ? std::clamp(c[i], -1000.0f, 1000.0f) : 0.0f;
        s.write[s.layout->normal + i] = uint8_t(int32_t(v * 127.0f + 127.0f) & 0xFF);
    }
}

void QoPrimVtxColour(int32_t slot, uint32_t colour) {
    if (!PrimSlotValid(slot))
        return;
    // Halving was decided from the material when the batch began. QoPrimVtxColourRaw skips this
    // conversion and expects the swapped channel order.
    QoPrimVtxColourRaw(slot, QoPrimConvertColour(colour, QoPrimSlots[slot].halveColours));
}

void QoPrimVtxColourRaw(int32_t slot, uint32_t colour) {
    if (!PrimSlotValid(slot) || !QoPrimSlots[slot].write)
        return;
    PrimAppendAttr(QoPrimSlots[slot], colour);
}

void QoPrimVtxUV(int32_t slot, float u, float v) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (!s.write || s.layout->uv == kQoPrimNoAttr)
        return;
    float* p = PrimAttrFloat(s, 0, s.layout->uv);
    p[0] = u;
    p[1] = v;
}

namespace {

void PrimEndCommon(QoPrimSlot& s) {
    // Gives back the spare vertex under the write pointer, so that the next batch of the format
    // starts right after this one. A reserved batch keeps all it took, even when fewer vertices
    // were written.
    if (!s.reservedCount) {
        QoPrimFormatBuffer& fb = QoPrimBuffers[s.format];
        if (fb.used > 0)
            --fb.used;
    }
}

}  // namespace

void QoPrim2dEnd(int32_t slot) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (!s.drawRecord)
        return;
    PrimEndCommon(s);
    // An empty batch queues no draw, but the material commands from its begin call stay in the
    // list. The count drawn is what was written, not what was reserved.
    if (s.vertexCount > 0 && s.renderList) {
        QoDrawListPush(&s.renderList->list, kQoCmdDrawMesh, kQoCmdKindCall, s.drawRecord);
        s.drawRecord->vertexCount = int32_t(s.vertexCount);
    }
    s.drawRecord = nullptr;
    s.write = nullptr;
}

QoRenderMesh* QoPrim3dEnd(int32_t slot) {
    if (!PrimSlotValid(slot))
        return nullptr;
    QoPrimSlot& s = QoPrimSlots[slot];
    QoRenderMesh* record = s.drawRecord;
    if (!record)
        return nullptr;
    PrimEndCommon(s);
    if (s.vertexCount > 0 && s.renderList) {
        QoDrawListPush(&s.renderList->list, kQoCmdDrawMeshFaded, kQoCmdKindCall, record);
        record->vertexCount = int32_t(s.vertexCount);
    }
    if (s.castsShadow && s.vertexCount > 0)
        QoRndrShadowCasterDraws(s.material, static_cast<QoWorldPrevRecord*>(s.matrixCopy), record,
                                s.shadowPassMasks);
    s.drawRecord = nullptr;
    s.write = nullptr;
    // Returned for empty batches too. The record lies in the render buffer, so the caller does not
    // free it.
    return record;
}

void QoPrimPushCoordSys(int32_t mode, int32_t slot) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    // The depth is the index of the current entry, and entry 0 is the base mode, so one entry
    // fewer than the array holds can be pushed. A refused push leaves the mode as it was, and its
    // matching pop would remove an earlier entry.
    if (s.coordDepth >= kQoPrimCoordDepth - 1) {
        QO_WARNING("QoPrimPushCoordSys: the coordinate stack of slot %d is full", slot);
        return;
    }
    s.coordStack[++s.coordDepth] = mode;
}

void QoPrimPopCoordSys(int32_t slot) {
    if (!PrimSlotValid(slot))
        return;
    QoPrimSlot& s = QoPrimSlots[slot];
    if (s.coordDepth <= 0) {
        QO_WARNING("QoPrimPopCoordSys: nothing pushed on slot %d", slot);
        return;
    }
    --s.coordDepth;
}

// Unlocks the buffers, then forgets them, so that the next batch locks the one of the then current
// half. Slots are not touched: a batch still open here would keep pointers into an unlocked
// buffer.
void QoPrimFrameTurnOver() {
    for (int32_t f = 0; f < kQoPrimFormats; ++f) {
        QoPrimFormatBuffer& fb = QoPrimBuffers[f];
        if (fb.buffer && fb.base)
            QoRndrBufferUnlock(fb.buffer);
        fb.base = nullptr;
        fb.buffer = nullptr;
        fb.used = 0;
    }
    QoDrawListClear(&g_primScreenList.list);
    // Has to go together with clearing the list: if the material were still remembered, the next
    // batch using it would queue its draw without the material command.
    g_primScreenState.material = nullptr;
    g_primScreenState.lastTexture = -1;
}

void QoPrimSlotsResetForTests() {
    // Comes first, so that the buffers are unlocked before they are freed.
    QoPrimFrameTurnOver();
    QoPrimMeshesRelease();
    for (auto& pair : g_primBufferRecords)
        for (QoVtxBuffer& b : pair)
            QoVtxBufferFree(&b);
    // Makes PrimBufferRecord create the freed buffers anew on their next use.
    std::memset(g_primBufferMade, 0, sizeof(g_primBufferMade));
    for (QoPrimSlot& s : QoPrimSlots)
        s = QoPrimSlot{};
    QoPrimDefaultMtl2D = QoPrimDefaultMtl3D = QoPrimMtlHandle{};
    g_primScreenList = QoRenderList{};
    g_primScreenState = QoRenderListMtlState{};
    for (QoPrimVtxDesc& d : QoPrimVtxDescs)
        d = QoPrimVtxDesc{};
    // The declaration holds a reference to the device that made it, so it is
    // released whether or not that device is still the current one: forgotten,
    // it would keep that device alive unreachable.
    if (g_primLayouts[0x26].decls[0] && g_primHomogeneousDeclDevice)
        g_primLayouts[0x26].decls[0]->release();
    g_primHomogeneousDeclDevice = nullptr;
    // The other formats' declarations are only forgotten, since just the one for 0x26 belongs to
    // this code.
    for (QoMeshLayout& l : g_primLayouts)
        l = QoMeshLayout{};
}
