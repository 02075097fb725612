/*
 * Skins a mesh's vertices in system memory and hands back a mesh that draws the result.
 * QoRndrSkinnedCopy has QoDeformLayoutOf turn the format word into byte offsets, reads the
 * vertices into job records, runs the deformation, then writes the results over a fresh copy of
 * the vertices in a shared buffer. The record and output vectors are shared between calls, so a
 * lock is held from reading to the end of writing. QoRndrPaletteAfterSkinning prepares the
 * matrices such a copy is drawn with.
 */
#include "davade/qo3d/qodeformdraw.h"

#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomeshdeform.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qomtx.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

constinit QoRndrSkinOnProcessorRecord QoRndrSkinOnProcessor = {1, 0, 0, 0};

namespace {

// The jobs' source and output of the mesh being deformed, kept between
// frames so that they are not made again each time. The deformation run
// and its scratch serve one mesh at a time: a second thread waits.
struct DeformDrawScratch {
    std::mutex lock;
    std::vector<QoDeformSourceVertex> source;
    std::vector<QoDeformOutVertex> out;
};
// A function-local static is built on first use, so the mutex and vectors exist before the first
// caller locks them, whatever the start-up order.
DeformDrawScratch& DeformDrawScratchOf() {
    static DeformDrawScratch s;
    return s;
}

}  // namespace

// Walks the elements a format word can hold, adding up their sizes to find each offset. Position,
// normal, colour 0, one float texture pair and packed indices give 12 + 12 + 4 + 8 = 36 for the
// weights and 44 for the bones, 48 bytes in total.
bool QoDeformLayoutOf(uint32_t f, uint32_t stride, QoDeformVertexLayout* out) {
    constexpr uint32_t kRefused = kQoVtxFmtMorph | kQoVtxFmtSecondPosition | kQoVtxFmtNormalPacked |
                                  kQoVtxFmtTangentPacked | kQoVtxFmtBinormal |
                                  kQoVtxFmtBinormalPacked | kQoVtxFmtBlendWeightsPacked;
    if (!out || !(f & kQoVtxFmtPosition) || (f & kRefused) || !(f & kQoVtxFmtBlendWeights) ||
        !(f & (kQoVtxFmtBlendIndices | kQoVtxFmtBlendIndicesPacked)))
        return false;
    const bool floatBones = (f & kQoVtxFmtBlendIndices) != 0;
    // Packed indices below shader level 2 are a colour, whose bytes the
    // device reads in another order.
    if (!floatBones && QoShaderLevel < 2)
        return false;
    QoDeformVertexLayout l{stride, -1, -1, -1, -1, uint8_t(floatBones ? 1 : 0)};
    // The elements in the order of the format word (qorndrdecl.h).
    int32_t o = 12;
    if (f & kQoVtxFmtNormal) {
        l.normal = o;
        o += 12;
    }
    if (f & kQoVtxFmtTangent) {
        l.tangent = o;
        o += 12;
    }
    if (f & kQoVtxFmtColour0)
        o += 4;
    if (f & kQoVtxFmtColour1)
        o += 4;
    // Size in bytes of one texture coordinate pair: two halves or two floats.
    const int32_t pair = (f & kQoVtxFmtTexHalf) ? 4 : 8;
    switch ((f & kQoVtxFmtTexMask) >> kQoVtxFmtTexShift) {
        case 1:
            o += pair;
            break;
        case 2:
            o += 2 * pair;
            break;
        case 3:
            o += 3 * pair;
            break;
        case 4:
            o += 4 * pair;
            break;
        default:
            break;
    }
    l.weights = o;
    o += 8;
    l.bones = o;
    o += floatBones ? 12 : 4;
    if (f & kQoVtxFmtExtras)
        o += 8;
    // The sum must match the stride exactly. A difference means an element was not accounted for,
    // and the offsets after it would point at the wrong bytes. `out` is written after this test,
    // so a refusal leaves it untouched.
    if (uint32_t(o) != stride)
        return false;
    *out = l;
    return true;
}

void QoDeformReadVertices(const QoDeformVertexLayout& l, const uint8_t* vertices, int32_t count,
                          QoDeformSourceVertex* out) {
    // Elements are moved with memcpy because nothing here guarantees that a vertex address is
    // aligned for floats.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* v = vertices + size_t(i) * l.stride;
        QoDeformSourceVertex& s = out[i];
        s = QoDeformSourceVertex{};
        std::memcpy(s.position, v, 12);
        if (l.normal >= 0) {
            std::memcpy(s.normal, v + l.normal, 12);
            s.normalPresent = 1;
        }
        if (l.tangent >= 0)
            std::memcpy(s.tangent, v + l.tangent, 12);
        float w[2];
        std::memcpy(w, v + l.weights, 8);
        s.weights[0] = w[0];
        // The second weight is derived from the first, not read: a stored 0.7 gives 0.7 and 0.3.
        // The two therefore add up to 1 whatever the second stored float holds.
        s.weights[1] = 1.0f - w[0];
        s.weights[2] = 0.0f;
        if (l.bonesAsFloats) {
            float b[3];
            std::memcpy(b, v + l.bones, 12);
            // The range is tested before the conversion because turning a float outside the byte's
            // range into uint8_t is undefined. A NaN fails the first comparison and also becomes
            // no bone; 3.0 becomes bone 3.
            for (int k = 0; k < 2; ++k)
                s.bones[k] =
                    b[k] >= 0.0f && b[k] < float(kQoDeformNoBone) ? uint8_t(b[k]) : kQoDeformNoBone;
        } else {
            s.bones[0] = v[l.bones];
            s.bones[1] = v[l.bones + 1];
        }
        s.bones[2] = kQoDeformNoBone;
    }
}

// Touches the deformed elements alone, so the destination must already hold complete vertices of
// this layout.
void QoDeformWriteVertices(const QoDeformVertexLayout& l, const QoDeformOutVertex* in,
                           int32_t count, uint8_t* vertices) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* v = vertices + size_t(i) * l.stride;
        std::memcpy(v, in[i].position, 12);
        if (l.normal >= 0)
            std::memcpy(v + l.normal, in[i].normal, 12);
        if (l.tangent >= 0)
            std::memcpy(v + l.tangent, in[i].tangent, 12);
    }
}

// Refuses unsuitable input before taking frame memory, so a null from the checks or the
// deformation run costs the frame nothing. The counters at the end move once a copy is complete.
QoRenderMesh* QoRndrSkinnedCopy(const QoSceneMesh* part, const QoRenderMesh* mesh,
                                const QoMtx* palette, int32_t paletteCount) {
    QoRndrSkinOnProcessorRecord& r = QoRndrSkinOnProcessor;
    QoDeformVertexLayout layout{};
    if (!r.enabled || !part || !mesh || !part->vertices || part->vertexCount == 0 ||
        part->vertexCount > 0xFFFFu || paletteCount < 0 || (paletteCount > 0 && !palette) ||
        !QoDeformLayoutOf(part->format, part->stride, &layout))
        return nullptr;
    // One stream of the scene's vertices, drawn in every mode.
    if (mesh->streams.Count() != 1 || mesh->morphs.Count() != 0 || mesh->blendShapes ||
        mesh->animatedMask || !mesh->layout || mesh->layout->slots)
        return nullptr;
    const QoMeshStream& own = mesh->streams[0];
    // The device buffer must hold the same vertices as the scene part, starting at its first byte,
    // because the copy is filled from the scene's vertices and drawn with the mesh's own draw
    // data. The product is formed in 64 bits so that it cannot wrap.
    if (!own.buffer || own.baseOffset != 0 || own.buffer->stride != part->stride ||
        int64_t(own.buffer->size) < int64_t(part->vertexCount) * part->stride)
        return nullptr;

    const int32_t n = int32_t(part->vertexCount);
    DeformDrawScratch& s = DeformDrawScratchOf();
    // Held until return: the vectors are still read when the vertices are written out below.
    std::lock_guard<std::mutex> hold(s.lock);
    s.source.resize(size_t(n));
    s.out.resize(size_t(n));
    QoDeformReadVertices(layout, part->vertices, n, s.source.data());
    QoMeshDeform d{};
    d.source = s.source.data();
    d.vertexCount = n;
    d.out = s.out.data();
    d.bones = palette;
    d.boneCount = paletteCount;
    if (!QoMeshDeformRun(&d))
        return nullptr;

    QoMeshArgs args = QoMeshArgsOf(mesh);
    QoRenderMesh* copy = QoMeshCreate(&QoRenderBufferAllocator, &args);
    auto* vertices = static_cast<QoVtxBuffer*>(QoRenderBufferAlloc(sizeof(QoVtxBuffer), 16));
    if (!copy || !vertices)
        return nullptr;
    *vertices = QoVtxBuffer{};
    if (!QoVtxBufferInit(vertices, n, int32_t(part->stride), kQoVtxBufferShared))
        return nullptr;
    auto* at = static_cast<uint8_t*>(QoRndrBufferLock(vertices));
    if (!at)
        return nullptr;
    // The whole vertices go in first, then the deformed elements over them. In the other order
    // this copy would put the undeformed positions back.
    std::memcpy(at, part->vertices, size_t(n) * part->stride);
    QoDeformWriteVertices(layout, s.out.data(), n, at);
    QoRndrBufferUnlock(vertices);
    // The checks above admit a mesh of one stream, so redirecting stream 0 is enough to make the
    // copy draw from the new buffer.
    QoMeshStream& drawn = copy->streams[0];
    drawn.buffer = vertices;
    drawn.shared = vertices->shared;
    drawn.system = vertices->system;
    drawn.sharedOffset = uint32_t(vertices->offset);
    drawn.stride = vertices->stride;
    drawn.device = vertices->device;
    ++r.meshes;
    r.vertices += uint32_t(n);
    if (!r.reported) {
        r.reported = 1;
        char line[128];
        std::snprintf(line, sizeof line,
                      "skinned on the processor: %.48s, %d vertices, %d palette entries\n",
                      part->name ? part->name : "(no name)", n, paletteCount);
        QoDebugPrint(line);
    }
    return copy;
}

void QoRndrPaletteAfterSkinning(QoMtx* matrices, uint32_t first, uint32_t extra) {
    static const QoMtx kNone = {};
    // Runs before the identities are written, since it needs the current matrices. If the current
    // matrix moves by 5 along x and the previous one by 3, the result moves by -2, taking a vertex
    // already in world space back to where it was.
    for (uint32_t k = 0; k < extra && k < first; ++k) {
        QoMtx inverse = kNone;
        QoMtxInv(&inverse, &matrices[k]);
        // The inverse starts as zeros, and one that is still all zero is taken to mean that the
        // matrix has none.
        if (std::memcmp(&inverse, &kNone, sizeof inverse) == 0) {
            QoMtxSetIdentity(&matrices[first + k]);
            continue;
        }
        // Copied out because the product is written over the same entry it reads.
        const QoMtx previous = matrices[first + k];
        QoMtxMulFull(&matrices[first + k], &inverse, &previous);
    }
    for (uint32_t k = 0; k < first; ++k)
        QoMtxSetIdentity(&matrices[k]);
}

void QoRndrSkinOnProcessorResetForTests() {
    QoRndrSkinOnProcessor = {1, 0, 0, 0};
    DeformDrawScratch& s = DeformDrawScratchOf();
    std::lock_guard<std::mutex> hold(s.lock);
    s.source.clear();
    s.out.clear();
}
