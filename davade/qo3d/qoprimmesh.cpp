/*
 * Builds unit meshes of bare positions and keeps them in global slots, where null means not built.
 * A builder drops what its slots held, works out vertices and indices in plain memory or leaves
 * them zero, then fills device buffers and makes a mesh over them. Buffer records sit beside the
 * slots in file-level storage and are freed apart from the mesh, so the two are always dropped
 * together. The boxes differ: they share one index buffer, which has to exist before the first box
 * and outlast the last. Release undoes all of it, after which the builders can run again.
 */
#include "davade/qo3d/qoprimmesh.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qoangle.h"

#include <cstring>
#include <vector>

constinit QoRenderMesh* QoPrimSphereMesh = nullptr;
constinit QoRenderMesh* QoPrimConeMesh = nullptr;
constinit QoRenderMesh* QoPrimBoxMeshes[kQoPrimBoxMeshes] = {};
constinit QoRenderMesh* QoPrimPairFirst[kQoPrimPairs] = {};
constinit QoRenderMesh* QoPrimPairSecond[kQoPrimPairs] = {};

// Each row holds two faces, and a face is two triangles sharing a diagonal, such as 0,1,2 and
// 2,3,0. Corners 0 to 3 go round one face and corner i + 4 lies across from corner i, so whoever
// writes the eight positions must keep that order. Neighbouring faces run their common edge in
// opposite directions (2 to 3, then 3 to 2), which keeps the winding consistent.
const uint16_t kQoPrimBoxIndexList[kQoPrimBoxIndexCount] = {0, 1, 2, 2, 3, 0, 3, 2, 6, 6, 7, 3,
                                                            7, 6, 5, 5, 4, 7, 4, 5, 1, 1, 0, 4,
                                                            1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4};

namespace {

constexpr int32_t kPrimMeshStride = 12;
// Cones whose index count fits 16-bit indices.
constexpr int32_t kPrimMeshMaxConeSides = 0xFFFF / 6;
constexpr float kPrimMeshPi = 3.14159265358979f;
// 65536 / 360: the angle functions get a whole turn as 65536 units.
constexpr float kPrimMeshDegreesToAngle = 182.04445f;

// The buffer records of the meshes.
constinit QoVtxBuffer g_primMeshSphereVb = {};
constinit QoIdxBuffer g_primMeshSphereIb = {};
constinit QoVtxBuffer g_primMeshConeVb = {};
constinit QoIdxBuffer g_primMeshConeIb = {};
constinit QoVtxBuffer g_primMeshBoxVb[kQoPrimBoxMeshes] = {};
// Shared by all the boxes, so dropping a single box must not free it; the box builder and the
// release do that themselves.
constinit QoIdxBuffer g_primMeshBoxIb = {};
constinit QoVtxBuffer g_primMeshPairFirstVb[kQoPrimPairs] = {};
constinit QoIdxBuffer g_primMeshPairFirstIb[kQoPrimPairs] = {};
constinit QoVtxBuffer g_primMeshPairSecondVb[kQoPrimPairs] = {};
constinit QoMeshLayout g_primMeshLayout = {};

// Taken from the declaration table at each build: the table's declarations
// go with their device, and a later device makes its own.
const QoMeshLayout* PrimMeshLayout(QoMeshLayout* layout) {
    int32_t stride = 0;
    plat::gfx::VertexDeclaration* decl = QoRndrVertexDecl(kQoVtxFmtPosition, &stride);
    // A declaration of another stride would read the 12-byte vertices wrongly, so it counts as
    // none. The layout is then still returned, with null declarations.
    if (decl && stride != kPrimMeshStride)
        decl = nullptr;
    layout->decls[0] = layout->decls[1] = decl;
    return layout;
}

// The vertex buffer filled (zeros without data); false, the record freed,
// when it cannot be made or locked.
bool PrimMeshFillVertices(QoVtxBuffer* vb, int32_t count, const float* data) {
    if (!QoVtxBufferInit(vb, count, kPrimMeshStride, 0))
        return false;
    void* p = QoRndrBufferLock(vb);
    if (!p) {
        QoVtxBufferFree(vb);
        return false;
    }
    const size_t bytes = size_t(count) * kPrimMeshStride;
    if (data)
        std::memcpy(p, data, bytes);
    else
        std::memset(p, 0, bytes);
    QoRndrBufferUnlock(vb);
    return true;
}

// The index counterpart: 16-bit indices, zeros without data, and the record freed again when the
// lock fails.
bool PrimMeshFillIndices(QoIdxBuffer* ib, int32_t count, const uint16_t* data) {
    if (!QoIdxBufferInit(ib, count, 2, 0))
        return false;
    void* p = QoIdxBufferLock(ib);
    if (!p) {
        QoIdxBufferFree(ib);
        return false;
    }
    const size_t bytes = size_t(count) * 2;
    if (data)
        std::memcpy(p, data, bytes);
    else
        std::memset(p, 0, bytes);
    QoIdxBufferUnlock(ib);
    return true;
}

// A triangle-list mesh over the buffers; null when the allocator cannot
// hold it.
QoRenderMesh* PrimMeshMake(const QoAllocator* allocator, QoMeshLayout* layout, QoVtxBuffer* vb,
                           int32_t vertexCount, QoIdxBuffer* ib, int32_t indexCount) {
    QoMeshStream stream{};
    stream.buffer = vb;
    stream.modeMask = 0xFFFFFFFFu;
    stream.stride = kPrimMeshStride;
    // Read from the record, so the vertex buffer has to be initialised before this runs.
    stream.device = vb->device;
    QoMeshArgs args{};
    args.indices = ib;
    args.indexCount = indexCount;
    args.layout = PrimMeshLayout(layout ? layout : &g_primMeshLayout);
    args.primitiveType = kQoPrimTriangleList;
    args.vertexCount = vertexCount;
    args.streams = &stream;
    args.streamCount = 1;
    // On failure the buffers are left alone: the caller knows whether the index buffer belongs to
    // this mesh or is shared.
    return QoMeshCreate(allocator, &args);
}

}  // namespace

QoRenderMesh* QoPrimMeshBuild(const QoAllocator* allocator, QoMeshLayout* layout, QoVtxBuffer* vb,
                              int32_t vertexCount, const float* vertices, QoIdxBuffer* ib,
                              int32_t indexCount, const uint16_t* indices) {
    if (!PrimMeshFillVertices(vb, vertexCount, vertices))
        return nullptr;
    // From here on a failure has to undo the earlier steps too, so a null result leaves no buffer
    // behind for the caller to free.
    if (ib && !PrimMeshFillIndices(ib, indexCount, indices)) {
        QoVtxBufferFree(vb);
        return nullptr;
    }
    QoRenderMesh* mesh = PrimMeshMake(allocator, layout, vb, vertexCount, ib, ib ? indexCount : 0);
    if (!mesh) {
        QoVtxBufferFree(vb);
        if (ib)
            QoIdxBufferFree(ib);
    }
    return mesh;
}

// The mesh goes before the buffers it was made over. A null mesh is fine, and the buffer records
// are freed even then, which lets builders call this on their first run. The slot is taken by
// reference so that it can be nulled here.
void QoPrimMeshDrop(QoRenderMesh*& mesh, QoVtxBuffer* vb, QoIdxBuffer* ib) {
    if (mesh)
        QoMeshDestroy(mesh);
    mesh = nullptr;
    QoVtxBufferFree(vb);
    if (ib)
        QoIdxBufferFree(ib);
}

// Bands split the half turn from pole to pole into 32 steps, columns the full turn into 32, with
// column 32 repeating column 0 to close the seam. Cosines are taken as sines a quarter turn on.
// Band 16, column 8 has both angles at 90 degrees, so its upper vertex is about (1, 0, 0). In band
// 0 the upper vertices all fall on the pole (0, 1, 0).
void QoPrimSphereVertices(float* out) {
    const float step = kPrimMeshPi / 32.0f;
    const float halfPi = kPrimMeshPi / 2.0f;
    int32_t k = 0;
    for (int32_t i = 0; i < kQoPrimSphereBands; ++i) {
        const float a0 = float(i) * step;
        const float a1 = float(i + 1) * step;
        for (int32_t j = 0; j < kQoPrimSphereColumns; ++j, ++k) {
            const float t = float(j) * (kPrimMeshPi / 16.0f);
            const float st = QoSinf(t), ct = QoSinf(t + halfPi);
            // k runs on across bands, and a column takes two vertices of three floats: band 1,
            // column 0 is k = 33, float 198, vertex 66.
            float* v = out + size_t(k) * 6;
            v[0] = st * QoSinf(a0);
            v[1] = QoSinf(a0 + halfPi);
            v[2] = ct * QoSinf(a0);
            v[3] = st * QoSinf(a1);
            v[4] = QoSinf(a1 + halfPi);
            v[5] = ct * QoSinf(a1);
        }
    }
}

void QoPrimSphereIndexList(uint16_t* out) {
    // One strip runs through all bands without a restart. A band's last lower vertex and the next
    // band's first upper one share a position, so the joining triangles have practically no area.
    // Odd triangles swap their last two indices to keep the winding: j = 0 gives 0,1,2 and j = 1
    // gives 1,3,2.
    for (int32_t j = 0; j < kQoPrimSphereVertices - 2; ++j) {
        uint16_t* t = out + size_t(j) * 3;
        t[0] = uint16_t(j);
        t[1] = uint16_t(j & 1 ? j + 2 : j + 1);
        t[2] = uint16_t(j & 1 ? j + 1 : j + 2);
    }
}

void QoPrimConeVertices(int32_t n, float depth, float* out) {
    for (int32_t k = 0; k < n; ++k) {
        const float degrees = float(k) * 360.0f / float(n);
        // Truncated to whole units: with 36 sides, k = 1 is 10 degrees and becomes 1820.
        const int angle = int(degrees * kPrimMeshDegreesToAngle);
        float* v = out + size_t(k) * 3;
        v[0] = QoCosAng(angle);
        v[1] = QoSinAng(angle);
        v[2] = depth;
    }
    float* apex = out + size_t(n) * 3;
    apex[0] = apex[1] = apex[2] = 0.0f;
    float* centre = apex + 3;
    centre[0] = centre[1] = 0.0f;
    centre[2] = depth;
}

void QoPrimConeIndexList(int32_t n, uint16_t* out) {
    for (int32_t k = 0; k < n; ++k) {
        // The last side wraps to the first rim vertex. With n = 36, k = 35 gives 36,0,35 for the
        // slope and 37,35,0 for the base; the rim edge is reversed between the two so that both
        // face outwards.
        const uint16_t next = uint16_t((k + 1) % n);
        uint16_t* t = out + size_t(k) * 6;
        t[0] = uint16_t(n);
        t[1] = next;
        t[2] = uint16_t(k);
        t[3] = uint16_t(n + 1);
        t[4] = uint16_t(k);
        t[5] = next;
    }
}

void QoPrimBuildSphere(const QoAllocator* allocator) {
    QoPrimMeshDrop(QoPrimSphereMesh, &g_primMeshSphereVb, &g_primMeshSphereIb);
    std::vector<float> vertices(size_t(kQoPrimSphereVertices) * 3);
    std::vector<uint16_t> indices(kQoPrimSphereIndices);
    QoPrimSphereVertices(vertices.data());
    QoPrimSphereIndexList(indices.data());
    QoPrimSphereMesh =
        QoPrimMeshBuild(allocator, nullptr, &g_primMeshSphereVb, kQoPrimSphereVertices,
                        vertices.data(), &g_primMeshSphereIb, kQoPrimSphereIndices, indices.data());
}

void QoPrimBuildCone(const QoAllocator* allocator, int32_t n, int32_t, float depth) {
    QoPrimMeshDrop(QoPrimConeMesh, &g_primMeshConeVb, &g_primMeshConeIb);
    // Checked after the drop, so a count out of range leaves no cone rather than the previous one.
    if (n < 1 || n > kPrimMeshMaxConeSides) {
        QoWarning("QoPrimBuildCone: %d sides is outside 1 to %d", n, kPrimMeshMaxConeSides);
        return;
    }
    std::vector<float> vertices(size_t(n + 2) * 3);
    std::vector<uint16_t> indices(size_t(n) * 6);
    QoPrimConeVertices(n, depth, vertices.data());
    QoPrimConeIndexList(n, indices.data());
    QoPrimConeMesh = QoPrimMeshBuild(allocator, nullptr, &g_primMeshConeVb, n + 2, vertices.data(),
                                     &g_primMeshConeIb, n * 6, indices.data());
}

void QoPrimBuildBoxes(const QoAllocator* allocator) {
    for (int32_t i = 0; i < kQoPrimBoxMeshes; ++i)
        QoPrimMeshDrop(QoPrimBoxMeshes[i], &g_primMeshBoxVb[i], nullptr);
    // Freed once the boxes drawing from it are gone, and filled again before any new one is made.
    // If that fails, all box slots stay null.
    QoIdxBufferFree(&g_primMeshBoxIb);
    if (!PrimMeshFillIndices(&g_primMeshBoxIb, kQoPrimBoxIndexCount, kQoPrimBoxIndexList))
        return;
    for (int32_t i = 0; i < kQoPrimBoxMeshes; ++i) {
        // A box that fails leaves its own slot null and the rest are still tried.
        if (!PrimMeshFillVertices(&g_primMeshBoxVb[i], 8, nullptr))
            continue;
        QoPrimBoxMeshes[i] = PrimMeshMake(allocator, nullptr, &g_primMeshBoxVb[i], 8,
                                          &g_primMeshBoxIb, kQoPrimBoxIndexCount);
        if (!QoPrimBoxMeshes[i])
            QoVtxBufferFree(&g_primMeshBoxVb[i]);
    }
}

// Unlike the boxes, the first mesh of a pair owns its index buffer; the second has none and is
// made with an index count of 0. With zeroed indices the first mesh's three triangles all collapse
// onto vertex 0 until real contents are written.
void QoPrimBuildPairs(const QoAllocator* allocator) {
    for (int32_t i = 0; i < kQoPrimPairs; ++i) {
        QoPrimMeshDrop(QoPrimPairFirst[i], &g_primMeshPairFirstVb[i], &g_primMeshPairFirstIb[i]);
        QoPrimMeshDrop(QoPrimPairSecond[i], &g_primMeshPairSecondVb[i], nullptr);
        QoPrimPairFirst[i] =
            QoPrimMeshBuild(allocator, nullptr, &g_primMeshPairFirstVb[i], kQoPrimPairFirstVertices,
                            nullptr, &g_primMeshPairFirstIb[i], kQoPrimPairFirstIndices, nullptr);
        QoPrimPairSecond[i] =
            QoPrimMeshBuild(allocator, nullptr, &g_primMeshPairSecondVb[i],
                            kQoPrimPairSecondVertices, nullptr, nullptr, 0, nullptr);
    }
}

void QoPrimBuildMeshes(const QoAllocator* allocator) {
    if (!QoPrimSphereMesh)
        QoPrimBuildSphere(allocator);
    if (!QoPrimConeMesh)
        QoPrimBuildCone(allocator, kQoPrimConeSides, 0, 1.0f);
    // Slot 0 decides for the whole array, here and for the pairs; the builder then drops and
    // remakes all of its entries.
    if (!QoPrimBoxMeshes[0])
        QoPrimBuildBoxes(allocator);
    if (!QoPrimPairFirst[0])
        QoPrimBuildPairs(allocator);
}

void QoPrimMeshesRelease() {
    QoPrimMeshDrop(QoPrimSphereMesh, &g_primMeshSphereVb, &g_primMeshSphereIb);
    QoPrimMeshDrop(QoPrimConeMesh, &g_primMeshConeVb, &g_primMeshConeIb);
    for (int32_t i = 0; i < kQoPrimBoxMeshes; ++i)
        QoPrimMeshDrop(QoPrimBoxMeshes[i], &g_primMeshBoxVb[i], nullptr);
    QoIdxBufferFree(&g_primMeshBoxIb);
    for (int32_t i = 0; i < kQoPrimPairs; ++i) {
        QoPrimMeshDrop(QoPrimPairFirst[i], &g_primMeshPairFirstVb[i], &g_primMeshPairFirstIb[i]);
        QoPrimMeshDrop(QoPrimPairSecond[i], &g_primMeshPairSecondVb[i], nullptr);
    }
    // Cleared after the meshes made with it, so that no declaration of the old device is kept.
    g_primMeshLayout = QoMeshLayout{};
}
