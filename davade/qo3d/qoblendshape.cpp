/*
 * Builds vertex data on the CPU for two kinds of mesh: copies of a mesh with weighted shape deltas
 * added to its positions, and camera-facing or oriented quads made from a list of sprites. The
 * blend entry point looks in a shared cache keyed by source mesh and weights hash, and on a miss
 * builds a copy whose position stream is replaced by a freshly written one. The sprite path makes
 * its vertex layout once, creates a mesh with a single stream and writes six corners per sprite in
 * world space. Both allocate from the render buffer allocator and keep their layouts in file-level
 * storage, which the test reset empties.
 */
#include "davade/qo3d/qoblendshape.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qo3d/qovtxstreams.h"
#include "davade/qocore/qoutil.h"
#include "davade/qomath/qomtx.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constinit QoBlendShapeCache QoBlendShapes = {};

namespace {

constexpr uint8_t kBlendShapeFloat3 = 3;
constexpr uint8_t kBlendShapeFloat4 = 4;
constexpr uint8_t kBlendShapeColourWord = 9;
constexpr int32_t kBlendShapeMaxStreams = 8;

// The layouts of four-float builds, one per source layout: the source's
// slot tables with the position stream's table holding one four-float
// position, and declarations made from them once.
struct BlendShapeLayout {
    // A null source marks a free entry. The layout inside points at this entry's own slots array,
    // so an entry in use must stay at its address; copying it elsewhere would leave the copy
    // pointing back here.
    const QoMeshLayout* source;
    QoMeshLayout layout;
    QoVtxDecl slots[kBlendShapeMaxStreams];
};
constexpr int32_t kBlendShapeLayouts = 16;
// Filled entries are kept until the test reset, so a layout pointer handed to a mesh stays valid
// however many other layouts are added later.
constinit BlendShapeLayout g_blendShapeLayouts[kBlendShapeLayouts] = {};
constinit uint8_t g_blendShapeLayoutsFullReported = 0;

// The billboard vertex: position (three floats), colour 0, colour 1, uv 0.
constinit QoVtxDecl g_billboardSlots = {};
constinit QoMeshLayout g_billboardLayout = {};

plat::gfx::VertexDeclaration* BlendShapeDecl(const QoVtxDecl* slots, int32_t streams) {
    return QoDevice && QoDevice->device ? QoRndrVertexDeclFromSlots(slots, streams, 0xFFFFu)
                                        : nullptr;
}

// Finds or makes the four-float variant of a layout. The lookup compares the source pointer alone,
// which is enough because the position stream is derived from that same layout. The caller must
// have checked that the source has at most kBlendShapeMaxStreams slot tables, since they are
// copied into a fixed array. Returns null when the table is full, warning once.
const QoMeshLayout* BlendShapeFourFloatLayout(const QoMeshLayout* source, int32_t stream) {
    BlendShapeLayout* free = nullptr;
    for (BlendShapeLayout& e : g_blendShapeLayouts) {
        if (e.source == source)
            return &e.layout;
        if (!e.source && !free)
            free = &e;
    }
    if (!free) {
        if (!g_blendShapeLayoutsFullReported) {
            QO_WARNING("QoMeshApplyBlendShapes: no room for another layout (%d)",
                       kBlendShapeLayouts);
            g_blendShapeLayoutsFullReported = 1;
        }
        return nullptr;
    }
    const int32_t n = source->slotStreams;
    std::memcpy(free->slots, source->slots, sizeof(QoVtxDecl) * size_t(n));
    free->slots[stream] = QoVtxDecl{};
    free->slots[stream].elements[kQoVtxElemPosition] = {0, kBlendShapeFloat4};
    free->source = source;
    free->layout.slots = free->slots;
    free->layout.slotStreams = n;
    // Both entries share one declaration, which is why the reset releases just the first.
    free->layout.decls[0] = free->layout.decls[1] = BlendShapeDecl(free->slots, n);
    return &free->layout;
}

// The first stream whose slot table gives the position a type.
int32_t BlendShapePositionStream(const QoRenderMesh* m, QoVtxElement* position) {
    const QoMeshLayout* l = m->layout;
    if (!l || !l->slots)
        return -1;
    // The bound is the smaller of the two counts, so the index returned is valid in the slot
    // tables and in the mesh's streams alike.
    const int32_t n = std::min<int32_t>(l->slotStreams, int32_t(m->streams.Count()));
    for (int32_t s = 0; s < n; ++s)
        if (l->slots[s].elements[kQoVtxElemPosition].type) {
            *position = l->slots[s].elements[kQoVtxElemPosition];
            return s;
        }
    return -1;
}

// Puts the buffer in place of stream `at` of the copy (drawn in the same
// modes, not animated).
bool BlendShapeReplaceStream(QoRenderMesh* copy, int32_t at, QoVtxBuffer* buffer) {
    const uint32_t modeMask = copy->streams[uint32_t(at)].modeMask;
    if (!QoMeshAddStream(copy, buffer, 0, modeMask, 0))
        return false;
    // The new stream was appended at the end; it is moved into the old one's place and the list
    // shrinks back to its former length. With three streams and at = 0, the new one arrives at
    // index 3, is copied to 0, and the count returns to 3. The index has to be kept because slot
    // tables are matched to streams by position.
    const uint32_t last = copy->streams.Count() - 1;
    copy->streams[uint32_t(at)] = copy->streams[last];
    copy->streams.Resize(last, 0);
    copy->animatedMask &= ~(1u << at);
    return true;
}

// A shape whose index lies outside the weights counts as weight 0, so the build skips it.
float BlendShapeWeight(const QoBlendWeights* w, const QoBlendShape* shape) {
    if (!w->weights || shape->index < 0 || shape->index >= w->count)
        return 0.0f;
    return w->weights[shape->index];
}

// Has three outcomes the caller tells apart: the mesh itself when its layout or buffer does not
// suit blending, null when something could not be created, and otherwise a new mesh with the
// deltas applied.
QoRenderMesh* BlendShapeBuild(QoRenderMesh* m, const QoBlendWeights* w) {
    QoVtxElement position{};
    const int32_t at = BlendShapePositionStream(m, &position);
    if (at < 0 || (position.type != kBlendShapeFloat3 && position.type != kBlendShapeFloat4))
        return m;
    const QoMeshStream& src = m->streams[uint32_t(at)];
    QoVtxBuffer* srcBuffer = src.buffer;
    const int32_t srcStride = srcBuffer ? srcBuffer->stride : 0;
    // The three position floats must lie inside one vertex: offset 24 with stride 32 is refused,
    // as 24 + 12 = 36.
    if (!srcBuffer || srcStride <= 0 || srcBuffer->size < int32_t(src.baseOffset) ||
        position.offset + 12 > srcStride)
        return m;
    // Integer division drops a partial vertex at the end: 1000 bytes with base offset 40 and
    // stride 32 give 960 / 32 = 30 vertices.
    const int32_t count = (srcBuffer->size - int32_t(src.baseOffset)) / srcStride;
    // The first shape's kind decides for the whole list whether deltas4 or deltas3 is read.
    const bool fourFloats = m->blendShapes->kind != 0;

    const QoMeshLayout* layout = m->layout;
    QoVtxDecl declaration = m->layout->slots[at];
    if (fourFloats) {
        if (m->layout->slotStreams > kBlendShapeMaxStreams)
            return m;
        layout = BlendShapeFourFloatLayout(m->layout, at);
        if (!layout)
            return nullptr;
        declaration = layout->slots[at];
    }

    QoMeshArgs args = QoMeshArgsOf(m);
    args.layout = layout;
    QoRenderMesh* copy = QoMeshCreate(&QoRenderBufferAllocator, &args);
    if (!copy)
        return nullptr;
    QoVtxBuffer* stream =
        QoVtxStreamCreate(&QoRenderBufferAllocator, &declaration, count, kQoVtxBufferShared);
    if (!stream || !BlendShapeReplaceStream(copy, at, stream))
        return nullptr;
    if (copy->vertexCount == 0)
        copy->vertexCount = count;

    const uint8_t* in = static_cast<const uint8_t*>(QoRndrBufferLock(srcBuffer));
    uint8_t* out = static_cast<uint8_t*>(QoRndrBufferLock(stream));
    if (in && out && count > 0) {
        in += src.baseOffset;
        if (fourFloats) {
            float* __restrict o = reinterpret_cast<float*>(out);
            for (int32_t i = 0; i < count; ++i) {
                float xyz[3];
                std::memcpy(xyz, in + size_t(i) * size_t(srcStride) + position.offset, 12);
                o[4 * i] = xyz[0];
                o[4 * i + 1] = xyz[1];
                o[4 * i + 2] = xyz[2];
                // The fourth float starts at 0 and collects only the deltas' fourth components.
                // Position (1, 2, 3) with delta (2, 0, 0, 1) at weight 0.5 becomes (2, 2, 3, 0.5).
                o[4 * i + 3] = 0.0f;
            }
            for (const QoBlendShape* s = m->blendShapes; s; s = s->next) {
                const float k = BlendShapeWeight(w, s);
                // Written as a negated test so that NaN is skipped along with zero and negative
                // weights.
                if (!(k > 0.0f))
                    continue;
                // A shape may have fewer deltas than the mesh has vertices; the remaining vertices
                // stay as they are. An empty list gives n = 0, and its first element is then not
                // touched.
                const int32_t n = std::min<int32_t>(count, int32_t(s->deltas4.Count()));
                const float* __restrict d = n > 0 ? &s->deltas4[0].x : nullptr;
                for (int32_t i = 0; i < 4 * n; ++i)
                    o[i] += k * d[i];
            }
        } else {
            // Whole vertices are copied first, so other elements sharing the stream keep their
            // values and only the position changes below.
            std::memcpy(out, in, size_t(count) * size_t(srcStride));
            for (const QoBlendShape* s = m->blendShapes; s; s = s->next) {
                const float k = BlendShapeWeight(w, s);
                if (!(k > 0.0f))
                    continue;
                const int32_t n = std::min<int32_t>(count, int32_t(s->deltas3.Count()));
                for (int32_t i = 0; i < n; ++i) {
                    float* p = reinterpret_cast<float*>(out + size_t(i) * size_t(srcStride) +
                                                        position.offset);
                    const QoVec& d = s->deltas3[uint32_t(i)];
                    p[0] += k * d.x;
                    p[1] += k * d.y;
                    p[2] += k * d.z;
                }
            }
        }
    }
    // Each buffer is unlocked on its own test, so a failed lock of one does not leave the other
    // locked.
    if (in)
        QoRndrBufferUnlock(srcBuffer);
    if (out)
        QoRndrBufferUnlock(stream);
    return copy;
}

// Runs once: a set slots pointer means the layout exists. The offsets pack 12 bytes of position,
// two 4-byte colours and the uv at 20. The element numbers 0, 2, 4 and 5 must match those the mesh
// build asks for.
void BillboardLayoutMake() {
    if (g_billboardLayout.slots)
        return;
    QoVtxDecl& d = g_billboardSlots;
    d = QoVtxDecl{};
    d.elements[0] = {0, kBlendShapeFloat3};
    d.elements[2] = {12, kBlendShapeColourWord};
    d.elements[4] = {16, kBlendShapeColourWord};
    d.elements[5] = {20, 2};
    g_billboardLayout.slots = &g_billboardSlots;
    g_billboardLayout.slotStreams = 1;
    g_billboardLayout.decls[0] = g_billboardLayout.decls[1] = BlendShapeDecl(&g_billboardSlots, 1);
}

float BillboardRowLengthSqr(const QoMtx& m, int row) {
    return m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2];
}

// The orientation facing the camera about the world's up row: row 0 right,
// row 1 the up row (unit), row 2 toward the camera. False when the camera
// is on the up axis or the up row is zero.
bool BillboardFacing(const QoMtx& w, QoMtx* out) {
    const float ul = std::sqrt(BillboardRowLengthSqr(w, 1));
    if (!(ul > 0.0f))
        return false;
    const float up[3] = {w.m[1][0] / ul, w.m[1][1] / ul, w.m[1][2] / ul};
    const QoMtx& cam = QoCameraCurrent->mtx;
    float f[3] = {cam.m[3][0] - w.m[3][0], cam.m[3][1] - w.m[3][1], cam.m[3][2] - w.m[3][2]};
    const float along = f[0] * up[0] + f[1] * up[1] + f[2] * up[2];
    for (int i = 0; i < 3; ++i)
        f[i] -= along * up[i];
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!(fl > 0.0f))
        return false;
    for (float& c : f)
        c /= fl;
    const float right[3] = {up[1] * f[2] - up[2] * f[1], up[2] * f[0] - up[0] * f[2],
                            up[0] * f[1] - up[1] * f[0]};
    *out = QoMtx{{{right[0], right[1], right[2], 0.0f},
                  {up[0], up[1], up[2], 0.0f},
                  {f[0], f[1], f[2], 0.0f},
                  {0.0f, 0.0f, 0.0f, 1.0f}}};
    return true;
}

}  // namespace

uint32_t QoBlendWeightsHash(const QoBlendWeights* w) {
    return w ? QoHashWords(w->count, w->weights) : QoHashWords(0, nullptr);
}

// A null source marks an entry as free. Old stamps can stay, because free entries are taken before
// stamps are compared and are overwritten whole. The cached meshes are not released here.
void QoBlendShapeCacheClear() {
    for (QoBlendShapeCacheEntry& e : QoBlendShapes.entries)
        e.source = nullptr;
    QoBlendShapes.stamp = 0;
}

// Returns the mesh unchanged when there is nothing to blend, and null when a build fails, so
// callers must handle both as well as a new mesh.
QoRenderMesh* QoMeshApplyBlendShapes(QoRenderMesh* m, const QoBlendWeights* w) {
    if (!m || !w || !m->blendShapes)
        return m;
    QoBlendShapeCache& c = QoBlendShapes;
    const uint32_t hash = QoBlendWeightsHash(w);
    for (QoBlendShapeCacheEntry& e : c.entries)
        if (e.source == m && e.hash == hash) {
            // A hit takes the newest stamp, which keeps meshes in steady use from being replaced.
            e.stamp = c.stamp++;
            return e.result;
        }
    QoProfileEntryStart();
    QoRenderMesh* result = BlendShapeBuild(m, w);
    // Neither a failure nor an unchanged mesh is cached, so the next call tries again. The profile
    // entry is closed on this path too.
    if (!result || result == m) {
        QoProfileEntryStop();
        return result;
    }
    QoBlendShapeCacheEntry* slot = nullptr;
    for (QoBlendShapeCacheEntry& e : c.entries)
        if (!e.source) {
            slot = &e;
            break;
        }
    if (!slot) {
        // With no free entry, the smallest stamp is the least recently used: of stamps 7, 3 and 9,
        // the entry with 3 is replaced.
        slot = &c.entries[0];
        for (QoBlendShapeCacheEntry& e : c.entries)
            if (e.stamp < slot->stamp)
                slot = &e;
    }
    *slot = QoBlendShapeCacheEntry{m, result, hash, c.stamp++};
    QoProfileEntryStop();
    return result;
}

QoRenderMesh* QoBillboardMeshBuild(const QoSpriteGroup* g, const QoMtx* orientation,
                                   const QoMtx* world) {
    // A null sprite list is accepted when the count is 0; the result is then a mesh without
    // vertices.
    if (!g || !world || g->count < 0 || (g->count > 0 && !g->sprites))
        return nullptr;
    BillboardLayoutMake();
    QoMeshArgs args{};
    args.layout = &g_billboardLayout;
    args.primitiveType = kQoPrimTriangleList;
    args.vertexCount = g->count * 6;
    QoRenderMesh* mesh = QoMeshCreate(&QoRenderBufferAllocator, &args);
    if (!mesh)
        return nullptr;
    QoVtxBuffer* stream = QoVtxStreamCreate(&QoRenderBufferAllocator, &g_billboardSlots,
                                            g->count * 6, kQoVtxBufferShared);
    if (!stream || !QoMeshAddStream(mesh, stream, 0, 0xFFFFFFFFu, 0))
        return nullptr;
    if (g->count == 0)
        return mesh;

    const QoMtx& W = *world;
    // One scale serves both width and height: the root mean square of the lengths of world rows 0
    // and 1. Lengths 3 and 4 give sqrt(12.5), about 3.54. Row 2 has no part in it.
    const float mean = (BillboardRowLengthSqr(W, 0) + BillboardRowLengthSqr(W, 1)) * 0.5f;
    const float scale = mean > 0.0f ? std::sqrt(mean) : 0.0f;
    QoMtx A;
    QoMtx facing;
    // When facing cannot be worked out, the given orientation is used, then identity. The facing
    // matrix holds its axes in rows while the corners read columns, and inverting a rotation
    // transposes it. An orientation passed in must therefore hold right in column 0 and up in
    // column 1.
    if (g->cameraFacing && BillboardFacing(W, &facing))
        QoMtxInvRotTrans(&A, &facing);
    else if (orientation)
        A = *orientation;
    else
        QoMtxSetIdentity(&A);
    const float right[3] = {A.m[0][0], A.m[1][0], A.m[2][0]};
    const float up[3] = {A.m[0][1], A.m[1][1], A.m[2][1]};

    QoVtxStreamAccess access{};
    if (!QoVtxStreamsBegin(&access, mesh))
        return nullptr;
    QoVtxElementRef pos{}, col0{}, col1{}, uv{};
    // The count test keeps the six writes per sprite inside the stream. Once access has begun,
    // this early return has to end it as well.
    if (!access.Element(0, &pos) || !access.Element(2, &col0) || !access.Element(4, &col1) ||
        !access.Element(5, &uv) || pos.count < g->count * 6) {
        QoVtxStreamsEnd(&access);
        return nullptr;
    }
    // Two triangles share the diagonal from lower left to upper right; v is 0 at the top edge and
    // 1 at the bottom.
    static constexpr float kCorner[6][4] = {
        // sign of R, sign of U, u, v
        {-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {-1, -1, 0, 1}, {1, 1, 1, 0}, {1, -1, 1, 1},
    };
    for (int32_t i = 0; i < g->count; ++i) {
        const QoSprite& s = g->sprites[i];
        float c[3];
        // The centre goes through the full world matrix, translation in row 3, so the vertices are
        // already in world space.
        for (int j = 0; j < 3; ++j)
            c[j] = s.x * W.m[0][j] + s.y * W.m[1][j] + s.z * W.m[2][j] + W.m[3][j];
        // Width and height act as half extents because the corner signs are -1 and 1: width 2 at
        // scale 1.5 puts corners 3 either side of the centre, 6 across for a unit right axis.
        const float rs = scale * s.width, us = scale * s.height;
        for (int v = 0; v < 6; ++v) {
            const int32_t n = i * 6 + v;
            float* p = reinterpret_cast<float*>(pos.base + size_t(n) * pos.stride);
            for (int j = 0; j < 3; ++j)
                p[j] = c[j] + kCorner[v][0] * right[j] * rs + kCorner[v][1] * up[j] * us;
            std::memcpy(col0.base + size_t(n) * col0.stride, &s.colour, 4);
            std::memcpy(col1.base + size_t(n) * col1.stride, &s.colour, 4);
            float* t = reinterpret_cast<float*>(uv.base + size_t(n) * uv.stride);
            t[0] = kCorner[v][2];
            t[1] = kCorner[v][3];
        }
    }
    QoVtxStreamsEnd(&access);
    return mesh;
}

void QoBlendShapeResetForTests() {
    QoBlendShapes = QoBlendShapeCache{};
    for (BlendShapeLayout& e : g_blendShapeLayouts) {
        // The declaration is released before the entry is cleared, since clearing loses the
        // pointer. It can be null when the layout was made without a device.
        if (e.layout.decls[0])
            e.layout.decls[0]->release();
        e = BlendShapeLayout{};
    }
    g_blendShapeLayoutsFullReported = 0;
    if (g_billboardLayout.decls[0])
        g_billboardLayout.decls[0]->release();
    g_billboardLayout = QoMeshLayout{};
    g_billboardSlots = QoVtxDecl{};
}
