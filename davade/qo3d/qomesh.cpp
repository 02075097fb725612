/*
 * Builds render meshes in allocator blocks and draws them through the device layer's caches.
 * QoMeshCreate copies the stream and morph lists into the mesh, and QoMeshCreateCopy goes through
 * QoMeshArgsOf into it, so both make meshes by one path. QoMeshDraw picks the declaration by
 * QoRndrDeclMode, hands out device streams in order from 0, morph targets first, and ends in an
 * indexed or plain draw. The mode and the morph targets are globals read at the draw, so they must
 * be set before it.
 */
#include "davade/qo3d/qomesh.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "platform/gfx/device.h"

#include <new>

// A draw uses the mode twice: mode 1 takes decls[0] and other modes decls[1], while bit 1 << mode
// selects the streams. Mode 2 thus draws with decls[1] and the streams whose modeMask contains 4.
constinit int32_t QoRndrDeclMode = 0;
constinit int32_t QoRndrMorphTargets[2] = {0, 1};

namespace {

namespace gfx = plat::gfx;

// The layout and mode of the last mesh draw: a draw of the same pair finds
// its declaration set already.
constinit const QoMeshLayout* g_meshLastLayout = nullptr;
constinit int32_t g_meshLastMode = -1;

QoMeshStream MeshStreamOf(QoVtxBuffer* buffer, uint32_t baseOffset, uint32_t modeMask,
                          uint32_t step) {
    QoMeshStream s{};
    s.buffer = buffer;
    s.baseOffset = baseOffset;
    s.modeMask = modeMask;
    s.step = step;
    if (buffer) {
        s.shared = buffer->shared;
        s.system = buffer->system;
        s.sharedOffset = uint32_t(buffer->offset);
        s.stride = buffer->stride;
        s.device = buffer->device;
    }
    return s;
}

// Binds one stream through the cache; false when it has nothing to bind.
bool MeshBind(uint32_t stream, gfx::VertexBuffer* device, uint32_t offset, uint32_t stride,
              const QoVtxBuffer* record) {
    if (!device || stream >= uint32_t(kQoBoundStreams))
        return false;
    QoD3DSetStreamSource(stream, device, offset, stride);
    QoRndrStreamBindings[stream] = record;
    return true;
}

bool MeshRefuse(const char* why) {
    ++QoRndrBufferRefusals;
    QO_DEBUG_MSG("mesh not drawn: %s", why);
    return false;
}

}  // namespace

QoRenderMesh* QoMeshCreate(const QoAllocator* allocator, const QoMeshArgs* args) {
    if (!allocator || !args)
        return nullptr;
    void* block = QoMemArenaAlloc(allocator, sizeof(QoRenderMesh), 16);
    if (!block)
        return nullptr;
    // Value-initialised so that QoMeshDestroy can free a morph list that was never set up, when
    // Init of the streams fails first. The allocator goes in before any step that can fail,
    // because QoMeshDestroy takes it from the mesh.
    auto* mesh = new (block) QoRenderMesh{};
    mesh->allocator = allocator;
    mesh->indices = args->indices;
    mesh->baseVertex = args->baseVertex;
    mesh->indexCount = args->indexCount;
    mesh->startIndex = args->startIndex;
    mesh->layout = args->layout;
    mesh->animatedMask = args->animatedMask;
    mesh->primitiveType = args->primitiveType;
    mesh->vertexCount = args->vertexCount;
    bool ok = mesh->streams.Init(allocator, 0, args->streamCount) &&
              mesh->morphs.Init(allocator, 0, args->morphCount);
    for (uint32_t i = 0; ok && i < args->streamCount; ++i) {
        ok = mesh->streams.Grow(i);
        if (ok)
            mesh->streams[i] = args->streams[i];
    }
    for (uint32_t i = 0; ok && i < args->morphCount; ++i) {
        ok = mesh->morphs.Grow(i);
        if (ok)
            mesh->morphs[i] = args->morphs[i];
    }
    if (!ok) {
        QoMeshDestroy(mesh);
        return nullptr;
    }
    return mesh;
}

QoMeshArgs QoMeshArgsOf(const QoRenderMesh* mesh) {
    QoMeshArgs args{};
    args.indices = mesh->indices;
    args.baseVertex = mesh->baseVertex;
    args.indexCount = mesh->indexCount;
    args.startIndex = mesh->startIndex;
    args.layout = mesh->layout;
    args.animatedMask = mesh->animatedMask;
    args.primitiveType = mesh->primitiveType;
    args.vertexCount = mesh->vertexCount;
    args.streamCount = mesh->streams.Count();
    // An empty list gives null instead of asking for element 0. The pointer is good only until the
    // list grows or the mesh is destroyed.
    args.streams = args.streamCount ? mesh->streams.GetAt(0) : nullptr;
    args.morphCount = mesh->morphs.Count();
    args.morphs = args.morphCount ? mesh->morphs.GetAt(0) : nullptr;
    return args;
}

QoRenderMesh* QoMeshCreateCopy(const QoAllocator* allocator, const QoRenderMesh* source) {
    if (!source)
        return nullptr;
    const QoMeshArgs args = QoMeshArgsOf(source);
    return QoMeshCreate(allocator, &args);
}

bool QoMeshAddStream(QoRenderMesh* mesh, QoVtxBuffer* buffer, uint32_t baseOffset,
                     uint32_t modeMask, uint32_t step) {
    if (!mesh)
        return false;
    const uint32_t at = mesh->streams.Count();
    if (!mesh->streams.Grow(at))
        return false;
    mesh->streams[at] = MeshStreamOf(buffer, baseOffset, modeMask, step);
    return true;
}

void QoMeshDestroy(QoRenderMesh* mesh) {
    if (!mesh)
        return;
    // Read out now, since the pointer lives in the block that is about to be freed.
    const QoAllocator* allocator = mesh->allocator;
    mesh->streams.Free();
    mesh->morphs.Free();
    mesh->~QoRenderMesh();
    QoMemArenaFree(mesh, allocator);
}

void QoMeshSetDecl(const QoMeshLayout* layout, int32_t mode) {
    if (layout)
        QoD3DSetVertexDeclaration(layout->decls[mode == 1 ? 0 : 1]);
}

// Leaves the layout remembered by QoMeshDraw alone; the next mesh draw notices the change by the
// cache's word.
void QoRndrBindVertexDecl(const QoMeshLayout* layout) { QoMeshSetDecl(layout, QoRndrDeclMode); }

void QoMeshDraw(QoRenderMesh* mesh, uint32_t frame) {
    if (!mesh || !mesh->layout)
        return;
    const int32_t mode = QoRndrDeclMode;
    gfx::VertexDeclaration* decl = mesh->layout->decls[mode == 1 ? 0 : 1];
    if (!decl) {
        MeshRefuse("no declaration for the mode");
        return;
    }
    // The cache's word tells whether anything else set a declaration since.
    if (mesh->layout != g_meshLastLayout || mode != g_meshLastMode ||
        QoD3DStateCache.vertexDeclaration != QoCacheWord(reinterpret_cast<uintptr_t>(decl))) {
        QoMeshSetDecl(mesh->layout, mode);
        g_meshLastLayout = mesh->layout;
        g_meshLastMode = mode;
    }

    uint32_t stream = 0;
    const uint32_t morphs = mesh->morphs.Count();
    if (morphs) {
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t target = QoRndrMorphTargets[k];
            const QoVtxBuffer* b =
                target >= 0 && uint32_t(target) < morphs ? mesh->morphs[uint32_t(target)] : nullptr;
            // A system-memory target has no device buffer to bind and refuses the draw, whereas a
            // system stream further down is merely skipped.
            gfx::VertexBuffer* device = !b || b->system ? nullptr
                                        : b->shared     ? QoRndrSharedVertices.vertices
                                                        : b->device;
            if (!MeshBind(stream++, device, b && b->shared ? uint32_t(b->offset) : 0u,
                          b ? b->stride : 0u, b)) {
                MeshRefuse("a morph target is missing");
                return;
            }
        }
    }

    // Shifting by a negative count or by 32 and more is undefined, so such modes get no bit and
    // match none of the mesh's own streams.
    const uint32_t modeBit = mode >= 0 && mode < 32 ? 1u << mode : 0u;
    for (uint32_t i = 0; i < mesh->streams.Count(); ++i) {
        // Here i is the record's place in the list and stream the device slot; they part once a
        // record is skipped or morphs take slots. With morphs present and record 0 outside the
        // mode, record 1 goes to stream 2 yet still answers to bit 1 of animatedMask.
        const QoMeshStream& s = mesh->streams[i];
        if (!(s.modeMask & modeBit))
            continue;
        const QoVtxBuffer* b = s.buffer;
        const bool shared = b ? b->shared != 0 : s.shared != 0;
        const bool system = b ? b->system != 0 : s.system != 0;
        if (system)
            continue;
        // Summed in 64 bits so that an offset past 32 bits is caught below instead of being cut.
        // With baseOffset 64, step 24, 100 vertices and frame 3 it is 64 + 24 x 100 x 3 = 7264,
        // and a shared slice adds its own start.
        uint64_t offset = s.baseOffset;
        if (i < 32 && (mesh->animatedMask & (1u << i)))
            offset += uint64_t(s.step) * uint32_t(mesh->vertexCount) * frame;
        if (shared)
            offset += b ? uint32_t(b->offset) : s.sharedOffset;
        if (offset > UINT32_MAX) {
            MeshRefuse("an animated offset beyond 32 bits");
            return;
        }
        gfx::VertexBuffer* device =
            shared ? QoRndrSharedVertices.vertices : (b ? b->device : s.device);
        if (stream >= uint32_t(kQoBoundStreams)) {
            MeshRefuse("more streams than the device has");
            return;
        }
        if (!MeshBind(stream++, device, uint32_t(offset), b ? b->stride : s.stride, b)) {
            MeshRefuse("a stream without its device buffer");
            return;
        }
    }
    // An earlier draw may have bound more streams than this one; the leftovers are let go, and
    // slots the cache shows empty cost no call.
    for (uint32_t k = stream; k < uint32_t(kQoBoundStreams); ++k)
        if (QoD3DStateCache.streamBuffer[k] != 0)
            QoVtxBufferUnbind(int32_t(k));

    if (mesh->indices)
        QoIdxBufferDraw(mesh->indices, mesh->primitiveType, mesh->baseVertex, mesh->startIndex,
                        mesh->indexCount, mesh->vertexCount);
    else if (mesh->vertexCount)
        QoRndrDraw(mesh->primitiveType, mesh->vertexCount);
}

void QoMeshResetForTests() {
    QoRndrDeclMode = 0;
    QoRndrMorphTargets[0] = 0;
    QoRndrMorphTargets[1] = 1;
    g_meshLastLayout = nullptr;
    g_meshLastMode = -1;
}
