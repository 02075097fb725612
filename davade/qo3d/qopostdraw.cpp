/*
 * Holds what the post passes draw with: full-screen and unit meshes, the working targets with the
 * glow kernel, and a double buffer, next to the target clears and the matrix and array uploads.
 * QoRndrPostTargetsInit settles the scene-target options and sizes the working targets;
 * QoRndrPostBuffersInit then makes the meshes and the double buffer. A full-screen draw asks for
 * the current target's size, picks the matching copy inside the shared mesh and moves the mesh's
 * stream to it. QoRndrPassKind, set with the targets, steers the clears and the matrix upload. The
 * device-bound objects are released apart from the double buffer, which is plain memory.
 */
#include "davade/qo3d/qopostdraw.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofiltermesh.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoprimmesh.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qoviewpolygon.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qocore/qomem.h"
#include "davade/qomath/qotypes.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/gfx/device.h"

#include <cstring>
#include <vector>

// Width and height stay 0 until QoRndrWorkingTargetsResize has run, and until then
// QoRndrCreateGlowTarget makes no texture.
constinit QoRndrWorkingTargetRecord QoRndrWorkingTargets = {};
QoArray<float> QoRndrGlowKernel;
constinit QoRndrUnitMeshRecord QoRndrUnitMeshes = {};
constinit QoRenderMesh* QoRndrViewPassMesh = nullptr;
// Taken from element [3][3] of the last matrix given to QoRndrUploadMatrix and used by
// QoRndrDrawBackdrop when the kept alpha is asked for.
constinit float QoRndrBackdropAlpha = 1.0f;
// Factors on the first two components of the sky fade; 1 leaves the fade as computed.
constinit float QoRndrSkyParams[2] = {1.0f, 1.0f};
void (*QoRndrSkyAfterMatrix)() = nullptr;
constinit QoRndrDoubleBufferRecord QoRndrDoubleBuffer = {};
constinit plat::gfx::Resource* QoRndrSharedDeviceObject = nullptr;
void (*QoRndrBackdropRefresh)() = nullptr;

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kPostDrawWorkingMax = 512;
// The glow bit of the first working target's usage.
constexpr uint32_t kPostDrawGlowUsage = 0x200;
// Each tap of the glow kernel weighs 1/1.5 of its inner neighbour.
constexpr float kPostDrawGlowRatio = 1.5f;
constexpr int32_t kPostDrawBandRows = 32;
constexpr int32_t kPostDrawBands = 16;
constexpr uint32_t kPostDrawFarDepth = 0xFFFFFFFFu;
constexpr int32_t kPostDrawConstWorld = 18;
constexpr int32_t kPostDrawConstPrevWorld = 138;
constexpr int32_t kPostDrawConstSkyFade = 139;
constexpr int32_t kPostDrawConstEntries = 77;
constexpr int32_t kPostDrawConstFloats = 78;
constexpr int32_t kPostDrawMaxEntries = 8;
constexpr int32_t kPostDrawMaxFloatRegisters = 32;
constexpr uint32_t kPostDrawDoubleBufferAlign = 32;

// The full-screen meshes' vertex: a three-float position, colours 0 and 1
// and the texture coordinates (28 bytes).
constexpr int32_t kPostDrawStride = 28;
// Each pair is a byte offset and an element type, {0, 0} an unused slot. The offsets 0, 12, 16 and
// 20 give sizes of 12 + 4 + 4 + 8 = 28 bytes, which has to stay equal to kPostDrawStride.
constexpr QoVtxDecl kPostDrawSlots = {{{0, 3},
                                       {0, 0},
                                       {12, 9},
                                       {0, 0},
                                       {16, 9},
                                       {20, 2},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0},
                                       {0, 0}}};

// The unit box's corners: 0 to 3 the face at z = -1, 4 to 7 the face at
// z = 1, corner i + 4 behind corner i.
constexpr float kPostDrawBoxCorners[8 * 3] = {-1, -1, -1, -1, 1, -1, 1, 1, -1, 1, -1, -1,
                                              -1, -1, 1,  -1, 1, 1,  1, 1, 1,  1, -1, 1};

// The buffers of one unit mesh.
struct PostDrawUnitBuffers {
    QoVtxBuffer vertices;
    QoIdxBuffer indices;
};
enum : int32_t { kPostDrawUnitTable, kPostDrawUnitBox, kPostDrawUnitCone, kPostDrawUnits };

// The mesh streams point at these buffers, so the record has a fixed address and the meshes are
// destroyed before it is emptied.
struct PostDrawMeshes {
    QoVtxBuffer buffers[2];
    QoVtxBuffer polygonBuffers[2][kQoRndrPolygonRing];
    QoMeshLayout layout;
    PostDrawUnitBuffers units[kPostDrawUnits];
    QoMeshLayout unitLayout;   // positions; the declaration is the table's
    uint8_t heapDoubleBuffer;  // the double buffer came from the engine allocator
};
constinit PostDrawMeshes g_postDrawMeshes = {};

// Marks the texture as used in this frame. A null texture hands back `last`, so a chain of calls
// ends with the last texture that existed.
QoTexture* PostDrawStamp(QoTexture* texture, QoTexture* last) {
    if (!texture)
        return last;
    texture->lastUseFrame = QoRenderFrameNumber();
    return texture;
}

bool PostDrawBound(const gfx::Surface* surface) {
    // Without this test a null surface would match an empty slot and count as bound.
    if (!surface)
        return false;
    for (const gfx::Surface* bound : QoDeviceRecord.boundColour)
        if (bound == surface)
            return true;
    return false;
}

int32_t PostDrawMin(int32_t a, int32_t b) { return a < b ? a : b; }

// One device clear of the rectangle cut into the viewport's bands (nothing
// when nothing of it is inside); every rectangle when there is none.
void PostDrawClearRects(uint32_t flags, uint32_t colour, float depth, const plat::ui::Rect* rects,
                        uint32_t count) {
    if (!count) {
        QoD3DClear(0, nullptr, flags, colour, depth, 0);
        return;
    }
    const gfx::Viewport& v = QoDeviceRecord.viewport;
    const int32_t top = int32_t(v.y);
    const int32_t bottom = int32_t(v.y + v.height);
    for (uint32_t i = 0; i < count; ++i) {
        const plat::ui::Rect& r = rects[i];
        gfx::Rect bands[kPostDrawBands];
        uint32_t n = 0;
        for (int32_t b = 0; b < kPostDrawBands; ++b) {
            const int32_t bandTop = top + b * kPostDrawBandRows;
            // The last band takes all that is left. In a viewport of 720 rows from 0, bands 0 to
            // 14 have 32 rows each and band 15 runs from 480 to 720. A rectangle over rows 100 to
            // 200 is cut into 100-128, 128-160, 160-192 and 192-200.
            const int32_t bandBottom =
                b == kPostDrawBands - 1 ? bottom : PostDrawMin(bottom, bandTop + kPostDrawBandRows);
            if (bandTop >= bottom)
                break;
            const int32_t y0 = r.top > bandTop ? r.top : bandTop;
            const int32_t y1 = r.bottom < bandBottom ? r.bottom : bandBottom;
            // Drops bands the rectangle misses, and empty or inverted rectangles altogether.
            if (y0 >= y1 || r.left >= r.right)
                continue;
            bands[n++] = gfx::Rect{r.left, y0, r.right, y1};
        }
        // A count of 0 must not reach the device, where it means the whole viewport, as in the
        // call without rectangles above.
        if (n)
            QoD3DClear(n, bands, flags, colour, depth, 0);
    }
}

bool PostDrawPowerOfTwoOnly() {
    return (QoDeviceRecord.caps.textureCaps & gfx::kTextureCapsPow2) != 0;
}

int32_t PostDrawFloorPowerOfTwo(int32_t v) {
    // The result is at least 1, also for 0: 500 gives 256, 512 stays 512, 0 gives 1.
    int32_t p = 1;
    while (p * 2 <= v)
        p *= 2;
    return p;
}

// A managed vertex buffer of `count` full-screen vertices and its mesh.
QoRenderMesh* PostDrawMeshMake(QoVtxBuffer* buffer, int32_t count) {
    if (!QoVtxBufferInit(buffer, count, kPostDrawStride, 0))
        return nullptr;
    QoMeshStream stream{};
    stream.buffer = buffer;
    stream.modeMask = ~0u;
    QoMeshArgs args{};
    args.layout = &g_postDrawMeshes.layout;
    args.primitiveType = kQoPrimTriangleList;
    args.vertexCount = count;
    args.streams = &stream;
    args.streamCount = 1;
    QoRenderMesh* mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);
    // The buffer is given back when the mesh fails, so nothing is left over and a later
    // QoRndrPostBuffersInit can try again with the same record.
    if (!mesh)
        QoVtxBufferFree(buffer);
    return mesh;
}

void PostDrawMesh(QoRenderMesh* mesh, uint8_t skip) {
    if (mesh && !skip)
        QoMeshDraw(mesh, 0);
}

// The unit meshes not made yet: the sphere (the table mesh), the box and the
// cone.
void PostDrawUnitMeshesMake() {
    PostDrawUnitBuffers* b = g_postDrawMeshes.units;
    QoRndrUnitMeshRecord& u = QoRndrUnitMeshes;
    const QoAllocator* a = &g_qoDefaultAllocator;
    // Each mesh is built only while its pointer is null, so a repeated call makes just those that
    // are missing.
    if (!u.table) {
        std::vector<float> vertices(size_t(kQoPrimSphereVertices) * 3);
        std::vector<uint16_t> indices(kQoPrimSphereIndices);
        QoPrimSphereVertices(vertices.data());
        QoPrimSphereIndexList(indices.data());
        u.table = QoPrimMeshBuild(
            a, &g_postDrawMeshes.unitLayout, &b[kPostDrawUnitTable].vertices, kQoPrimSphereVertices,
            vertices.data(), &b[kPostDrawUnitTable].indices, kQoPrimSphereIndices, indices.data());
    }
    if (!u.box)
        u.box = QoPrimMeshBuild(a, &g_postDrawMeshes.unitLayout, &b[kPostDrawUnitBox].vertices, 8,
                                kPostDrawBoxCorners, &b[kPostDrawUnitBox].indices,
                                kQoPrimBoxIndexCount, kQoPrimBoxIndexList);
    if (!u.cone) {
        float vertices[(kQoPrimConeSides + 2) * 3];
        uint16_t indices[kQoPrimConeSides * 6];
        QoPrimConeVertices(kQoPrimConeSides, 1.0f, vertices);
        QoPrimConeIndexList(kQoPrimConeSides, indices);
        u.cone = QoPrimMeshBuild(a, &g_postDrawMeshes.unitLayout, &b[kPostDrawUnitCone].vertices,
                                 kQoPrimConeSides + 2, vertices, &b[kPostDrawUnitCone].indices,
                                 kQoPrimConeSides * 6, indices);
    }
}

// The meshes destroyed; their device buffers and the full-screen
// declaration released while the device that made them is there (they went
// with it otherwise), the records emptied.
void PostDrawMeshesRelease() {
    PostDrawMeshes& m = g_postDrawMeshes;
    QoRndrUnitMeshRecord& u = QoRndrUnitMeshes;
    const bool device = QoDeviceRecord.device != nullptr;
    // Meshes go before the buffers their streams point at.
    for (QoRenderMesh** mesh : {&u.fullScreen, &u.fullScreen2, &u.table, &u.box, &u.cone}) {
        if (*mesh)
            QoMeshDestroy(*mesh);
        *mesh = nullptr;
    }
    for (int32_t i = 0; i < kQoRndrPolygonRing; ++i)
        for (QoRenderMesh** mesh : {&u.polygon[i], &u.centre[i]}) {
            if (*mesh)
                QoMeshDestroy(*mesh);
            *mesh = nullptr;
        }
    if (device) {
        for (QoVtxBuffer& b : m.buffers)
            QoVtxBufferFree(&b);
        for (QoVtxBuffer* ring : m.polygonBuffers)
            for (int32_t i = 0; i < kQoRndrPolygonRing; ++i)
                QoVtxBufferFree(&ring[i]);
        for (PostDrawUnitBuffers& b : m.units) {
            QoVtxBufferFree(&b.vertices);
            QoIdxBufferFree(&b.indices);
        }
        // Both declaration entries hold the same pointer with a single reference, so only the
        // first is released.
        if (m.layout.decls[0])
            m.layout.decls[0]->release();
    }
    // The records are emptied also when the device is gone; stale handles would otherwise look
    // like existing buffers and a declaration that need not be made again.
    for (QoVtxBuffer& b : m.buffers)
        b = QoVtxBuffer{};
    for (QoVtxBuffer* ring : m.polygonBuffers)
        for (int32_t i = 0; i < kQoRndrPolygonRing; ++i)
            ring[i] = QoVtxBuffer{};
    for (PostDrawUnitBuffers& b : m.units)
        b = PostDrawUnitBuffers{};
    m.layout = QoMeshLayout{};
    m.unitLayout = QoMeshLayout{};
}

void PostDrawDoubleBufferFree() {
    // Only blocks from the engine allocator are freed. Blocks placed at a caller's cursor belong
    // to that memory and are just forgotten.
    if (g_postDrawMeshes.heapDoubleBuffer)
        for (uint8_t* block : QoRndrDoubleBuffer.buffers)
            QoMemArenaFree(block, &g_qoDefaultAllocator);
    g_postDrawMeshes.heapDoubleBuffer = 0;
    QoRndrDoubleBuffer = {};
}

// Copy `copy` of a full-screen mesh: its stream starts at the copy's first
// vertex and three vertices are drawn.
void PostDrawCopy(QoRenderMesh* mesh, int32_t copy, int32_t vertices = 3) {
    if (!mesh || mesh->streams.Count() == 0)
        return;
    QoMeshStream& s = mesh->streams[0];
    // Copy 2 of a three-vertex mesh starts at 2 * 3 * 28 = 168 bytes. The offset and the vertex
    // count stay in the mesh after the draw, so whoever writes the whole buffer has to set them
    // back first.
    s.baseOffset = uint32_t(copy) * uint32_t(vertices) *
                   uint32_t(s.buffer ? s.buffer->stride : kPostDrawStride);
    mesh->vertexCount = vertices;
    QoMeshDraw(mesh, 0);
}

}  // namespace

void QoRndrSetTargetState(int32_t state) {
    switch (state) {
        case kQoTargetSceneAll:
            QoRndrSetSceneTargets(0, 1);
            break;
        case kQoTargetSceneDepth:
            QoRndrSetSceneTargets(1, 1);
            break;
        case kQoTargetSceneColour:
            QoRndrSetSceneTargets(1, 0);
            break;
        case kQoTargetBackBuffer:
            QoRndrSetBackBufferTargets();
            break;
        default:
            break;
    }
    // A state without a case, kQoTargetTexture among them, changes no target here but still
    // becomes the pass kind. The viewport follows last, once targets and kind are settled.
    QoRndrPassKind = state;
    QoRndrApplyViewport();
}

// The size of colour target 0, or the screen size, with negative values taken as 0, when there is
// no device or no target can be fetched.
void QoRndrCurrentTargetSize(uint32_t* width, uint32_t* height) {
    *width = uint32_t(QoScreenWidth > 0 ? QoScreenWidth : 0);
    *height = uint32_t(QoScreenHeight > 0 ? QoScreenHeight : 0);
    gfx::Surface* surface = nullptr;
    if (!QoDeviceRecord.device || plat::failed(QoD3DGetRenderTarget(0, &surface)) || !surface)
        return;
    *width = surface->width();
    *height = surface->height();
    // Fetching the target added a reference, which has to be dropped on each call.
    surface->release();
}

// Clears the bound targets, gives a depth kept in a colour target its own clear, then stamps the
// textures concerned with the frame number. The result is the last texture stamped, null for the
// back buffer.
QoTexture* QoRndrClear(uint32_t flags, uint32_t colour, float depth, const plat::ui::Rect* rects,
                       uint32_t count) {
    QoRenderTraceAdd(kQoRopClear, -1, int32_t(flags));
    QoD3DDeviceManager& d = QoDeviceRecord;
    const int32_t state = QoRndrPassKind;
    // Without a rectangle array the count means nothing; 0 makes the clear cover the whole
    // viewport.
    if (!rects)
        count = 0;

    uint32_t device = 0;
    if (flags & kQoClearColour)
        device |= gfx::kClearTarget;
    if (flags & kQoClearDepthStencil)
        device |= gfx::kClearZBuffer | gfx::kClearStencil;
    if (flags & kQoClearStencil)
        device |= gfx::kClearStencil;
    // A texture target without a depth texture of its own must not clear a depth surface left
    // bound by something else.
    if (state == kQoTargetTexture && !QoRndrTargets.depth)
        device &= gfx::kClearTarget;
    // A device refuses a depth clear without a depth surface, colour and all.
    if (!d.boundDepth)
        device &= gfx::kClearTarget;
    // Exchanges the lowest and third bytes and keeps the other two: 0x11223344 becomes 0x11443322.
    const uint32_t swapped =
        (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
    if (device && d.device)
        PostDrawClearRects(device, swapped, depth, rects, count);

    gfx::Surface* sceneDepth = d.sceneSurfaces[3];
    // Without a depth texture the scene depth lives in colour surface 3, where the clear above has
    // put the clear colour. It needs a second clear to the far value, and only if it is bound and
    // a depth clear was asked for.
    if ((state == kQoTargetSceneAll || state == kQoTargetSceneDepth) && !d.depthTexture &&
        PostDrawBound(sceneDepth) && (flags & kQoClearDepthStencil) && d.device) {
        // Slots 1 to 3 are emptied first, so that the surface is not bound twice and no other
        // target gets the far value.
        for (uint32_t i = 1; i < 4; ++i)
            QoD3DSetRenderTarget(i, nullptr);
        QoD3DSetRenderTarget(0, sceneDepth);
        QoRndrSetDepthTarget(nullptr);
        PostDrawClearRects(gfx::kClearTarget, kPostDrawFarDepth, depth, rects, count);
        // Binds the targets of the pass again and reapplies the viewport after the detour through
        // slot 0.
        QoRndrSetTargetState(state);
    }

    QoTexture* last = nullptr;
    switch (state) {
        case kQoTargetSceneAll:
            // Target 0 is stamped without a test; the others only when their surface is really
            // bound, as the number of bound targets can differ.
            last = PostDrawStamp(d.sceneTargets[0], last);
            for (int32_t i = 1; i < kQoSceneTargets; ++i)
                if (PostDrawBound(d.sceneSurfaces[i]))
                    last = PostDrawStamp(d.sceneTargets[i], last);
            break;
        case kQoTargetSceneDepth:
            last = PostDrawStamp(d.sceneTargets[0], last);
            if (PostDrawBound(d.sceneSurfaces[3]))
                last = PostDrawStamp(d.sceneTargets[3], last);
            break;
        case kQoTargetSceneColour:
            last = PostDrawStamp(d.sceneTargets[0], last);
            break;
        case kQoTargetTexture:
            last = PostDrawStamp(QoRndrTargets.colour, last);
            break;
        default:
            break;
    }
    return last;
}

// ---------------------------------------------------------------------------
// Working targets

void QoRndrWorkingSize(uint32_t width, uint32_t height, int32_t* outWidth, int32_t* outHeight) {
    // Compared as unsigned before the cast, so a huge width cannot turn negative. 1280 by 300
    // becomes 512 by 300, or 512 by 256 on a device that takes only powers of two.
    int32_t w = width > uint32_t(kPostDrawWorkingMax) ? kPostDrawWorkingMax : int32_t(width);
    int32_t h = height > uint32_t(kPostDrawWorkingMax) ? kPostDrawWorkingMax : int32_t(height);
    if (PostDrawPowerOfTwoOnly()) {
        w = PostDrawFloorPowerOfTwo(w);
        h = PostDrawFloorPowerOfTwo(h);
    }
    *outWidth = w;
    *outHeight = h;
}

void QoRndrWorkingTargetsResize(uint32_t width, uint32_t height) {
    QoRndrWorkingTargetRecord& r = QoRndrWorkingTargets;
    // The size is stored first because QoRndrCreateGlowTarget reads it from the record. With a
    // size of 0 the existing textures are left as they are.
    QoRndrWorkingSize(width, height, &r.width, &r.height);
    if (r.width <= 0 || r.height <= 0)
        return;
    QoRndrCreateGlowTarget();
    QoTexture*& t = r.targets[1];
    // An existing texture is resized in place, so its pointer in the record stays the same.
    if (t)
        QoRndrTexResize(t, r.width, r.height, 1);
    else
        t = QoRndrCreateRenderTexture(r.width, r.height, 1, kQoTexUsageRenderTarget,
                                      kQoTexFormatArgbTarget, nullptr);
}

QoTexture* QoRndrCreateGlowTarget() {
    QoRndrWorkingTargetRecord& r = QoRndrWorkingTargets;
    if (r.width > 0 && r.height > 0) {
        if (r.targets[0])
            QoRndrTexResize(r.targets[0], r.width, r.height, 1);
        else
            r.targets[0] = QoRndrCreateRenderTexture(r.width, r.height, 1,
                                                     kQoTexUsageRenderTarget | kPostDrawGlowUsage,
                                                     kQoTexFormatArgbTarget, nullptr);
    }
    QoArray<float>& k = QoRndrGlowKernel;
    // The kernel does not depend on the target size and is filled even when no texture was made.
    // If the array cannot be sized, the target is returned without new weights.
    if (k.Count() != kQoRndrGlowKernelTaps &&
        !k.Resize(kQoRndrGlowKernelTaps, kQoRndrGlowKernelTaps))
        return r.targets[0];
    // The weights 1, 0.667, 0.444, 0.296 and 0.198 sum to about 4.21 with the outer four counted
    // twice. Divided by that, the centre gets about 0.238 and the outermost taps 0.047, so the
    // nine add up to 1 and keep the brightness.
    float w[5] = {1.0f};
    float sum = w[0];
    for (int n = 1; n < 5; ++n) {
        w[n] = w[n - 1] / kPostDrawGlowRatio;
        sum += 2.0f * w[n];
    }
    for (int n = 0; n < 5; ++n)
        k[4 + n] = k[4 - n] = w[n] / sum;
    return r.targets[0];
}

void QoRndrWorkingTargetFreeFirst() {
    QoRndrTargetFree(QoRndrWorkingTargets.targets[0]);
    // Null makes the next QoRndrCreateGlowTarget create a texture instead of resizing a freed one.
    QoRndrWorkingTargets.targets[0] = nullptr;
}

void QoRndrSwapSceneTargets() {
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Texture and surface of an index belong together and have to be exchanged together. What the
    // device has bound does not change until targets are set again.
    QoTexture* t = d.sceneTargets[0];
    d.sceneTargets[0] = d.sceneTargets[2];
    d.sceneTargets[2] = t;
    gfx::Surface* s = d.sceneSurfaces[0];
    d.sceneSurfaces[0] = d.sceneSurfaces[2];
    d.sceneSurfaces[2] = s;
}

void QoRndrSharedDeviceObjectRelease() {
    if (QoRndrSharedDeviceObject)
        QoD3DReleaseResource(QoRndrSharedDeviceObject);
    QoRndrSharedDeviceObject = nullptr;
}

// ---------------------------------------------------------------------------
// Full-screen and unit meshes

int32_t QoRndrFullScreenCopy(uint32_t width, uint32_t height) {
    // Copy 0 serves targets that are not square, and those of no size.
    if (width != height || width == 0)
        return 0;
    // Counts halvings from the top level: a square of the top size or larger gives copy 1, half of
    // it copy 2, and a size in between the copy of the next smaller level. The cap keeps the
    // result below kQoFilterLevels.
    int32_t k = 0;
    for (uint32_t side = uint32_t(kQoFilterLevelTopSize); side > width && k < kQoFilterLevels - 2;
         side >>= 1)
        ++k;
    return k + 1;
}

void QoRndrDrawFullScreen() {
    uint32_t w = 0, h = 0;
    QoRndrCurrentTargetSize(&w, &h);
    // An active view polygon replaces the full-screen triangle; its copies are longer, so the
    // vertex count goes along. If the polygon has no mesh, the triangle is drawn.
    if (QoRenderMesh* polygon = QoViewPolygonActive() ? QoViewPolygonMesh() : nullptr) {
        PostDrawCopy(polygon, QoRndrFullScreenCopy(w, h), kQoFilterPolygonLevelVertices);
        return;
    }
    PostDrawCopy(QoRndrUnitMeshes.fullScreen, QoRndrFullScreenCopy(w, h));
}

void QoRndrDrawFullScreenForView() {
    if (!QoRndrViewPassMesh) {
        QoRndrDrawFullScreen();
        return;
    }
    uint32_t w = 0, h = 0;
    QoRndrCurrentTargetSize(&w, &h);
    // Uses the default of three vertices, so the view's mesh has to hold its copies in the same
    // order and size as the full-screen mesh.
    PostDrawCopy(QoRndrViewPassMesh, QoRndrFullScreenCopy(w, h));
}

void QoRndrDrawFullScreen2() { PostDrawMesh(QoRndrUnitMeshes.fullScreen2, 0); }
void QoRndrDrawTableMesh(uint8_t skip) { PostDrawMesh(QoRndrUnitMeshes.table, skip); }
void QoRndrDrawUnitBox(uint8_t skip) { PostDrawMesh(QoRndrUnitMeshes.box, skip); }
void QoRndrDrawUnitCone(uint8_t skip) { PostDrawMesh(QoRndrUnitMeshes.cone, skip); }

void QoRndrFullScreenMeshesWrite() {
    if (QoRenderMesh* m = QoRndrUnitMeshes.fullScreen) {
        // Draws leave the mesh narrowed to one copy. The count and offset are widened to the whole
        // buffer for the writing, then the count returns to a single triangle.
        m->vertexCount = kQoFilterLevelVertices;
        m->streams[0].baseOffset = 0;
        QoFilterLevelTriangles(m);
        m->vertexCount = 3;
    }
    if (QoRenderMesh* m = QoRndrUnitMeshes.fullScreen2)
        QoFilterTileGrid(m);
}

void QoRndrDrawBackdrop(QoRenderMesh* mesh, uint8_t keptAlpha) {
    const QoRndrDrawStateRecord& ds = QoRndrDrawState;
    if (ds.suppressed || !mesh)
        return;
    // Runs before the tint is read and only when something will be drawn.
    if (QoRndrBackdropRefresh)
        QoRndrBackdropRefresh();
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (ds.lightingCurrent)
        QoShaderColourToFloats(ds.lighting.colour, colour);
    // Alpha never comes from the lighting colour: it is the value kept from the last matrix, or 1.
    colour[3] = keptAlpha ? QoRndrBackdropAlpha : 1.0f;
    QoRndrSetTintConstant(colour);
    QoMeshDraw(mesh, ds.frameWord);
}

// ---------------------------------------------------------------------------
// Uploads

void QoRndrUploadMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    // Works on a copy, so the caller's matrix keeps its alpha in [3][3].
    QoMtx m = matrix[0];
    QoRndrBackdropAlpha = m.m[3][3];
    // [3][3] carries the backdrop alpha, not a matrix element, so the last two elements are set to
    // 0 and 1 before the shader sees them.
    m.m[3][2] = 0.0f;
    m.m[3][3] = 1.0f;
    QoShaderSetConstant(kPostDrawConstWorld, &m.m[0][0]);
    // In the back-buffer state `matrix` must point at two matrices, the second going to the
    // previous-world constant.
    if (QoRndrPassKind == kQoTargetBackBuffer)
        QoShaderSetConstant(kPostDrawConstPrevWorld, &matrix[1].m[0][0]);
}

void QoRndrUploadSkyMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    QoRndrUploadMatrix(matrix);
    // The dot product of matching rows in the two matrices, which must both be there whatever the
    // pass kind. For rows of unit length it is the cosine of the angle between them, 1 when
    // nothing has turned.
    float dots[3];
    for (int32_t row = 0; row < 3; ++row)
        dots[row] = matrix[0].m[row][0] * matrix[1].m[row][0] +
                    matrix[0].m[row][1] * matrix[1].m[row][1] +
                    matrix[0].m[row][2] * matrix[1].m[row][2];
    float least = dots[0];
    for (float d : dots)
        least = d < least ? d : least;
    // The fade follows the axis that turned most. A least value of 1 gives f = 1; 0.9 gives m =
    // 0.7 and f = 0.8 * 0.343 + 0.2, about 0.47; at 2/3 or less m is 0 and f stays at 0.2.
    float m = 3.0f * least - 2.0f;
    m = m < 0.0f ? 0.0f : m > 1.0f ? 1.0f : m;
    const float f = 0.8f * m * m * m + 0.2f;
    const float fade[4] = {f * QoRndrSkyParams[0], f * QoRndrSkyParams[1], 0.0f, 0.0f};
    QoShaderSetConstant(kPostDrawConstSkyFade, fade);
    if (QoRndrSkyAfterMatrix)
        QoRndrSkyAfterMatrix();
}

void QoRndrUploadFloatArray(int32_t count, const float* floats) {
    if (count <= 0 || !floats)
        return;
    // Rounds up to whole registers: 5 floats take 2. Beyond 32 registers, or 128 floats, the rest
    // is dropped.
    int32_t registers = (count + 3) / 4;
    if (registers > kPostDrawMaxFloatRegisters) {
        registers = kPostDrawMaxFloatRegisters;
        count = 4 * registers;
    }
    // The zeroed copy fills the last register, so the upload does not read past the caller's
    // floats.
    float padded[4 * kPostDrawMaxFloatRegisters] = {};
    std::memcpy(padded, floats, size_t(count) * sizeof(float));
    QoShaderSetConstant(kPostDrawConstFloats, 0, registers, padded);
}

void QoRndrUploadEntryArray(int32_t count, const float* entries) {
    if (count <= 0 || !entries)
        return;
    // The count is in entries, not floats, and those past the eighth are ignored.
    QoShaderSetConstant(kPostDrawConstEntries, 0, PostDrawMin(count, kPostDrawMaxEntries), entries);
}

// ---------------------------------------------------------------------------
// The double buffer

bool QoRndrDoubleBufferCreate(uint32_t size, uintptr_t* cursor, uintptr_t end) {
    QoRndrDoubleBufferRecord& r = QoRndrDoubleBuffer;
    // The former buffers go first, so pointers to them end here, even if the new ones cannot be
    // made.
    PostDrawDoubleBufferFree();
    uint8_t* blocks[2] = {};
    bool heap = false;
    if (cursor) {
        // Both blocks start on multiples of 32. With the cursor at 0x1001 and a size of 0x30, the
        // first lands at 0x1020, the second at 0x1060, and the cursor moves to 0x1090.
        const uintptr_t a =
            (*cursor + kPostDrawDoubleBufferAlign - 1) & ~uintptr_t(kPostDrawDoubleBufferAlign - 1);
        const uintptr_t b = (a + size + kPostDrawDoubleBufferAlign - 1) &
                            ~uintptr_t(kPostDrawDoubleBufferAlign - 1);
        // The first three tests catch address wrap-around, the last the end of the memory. On
        // failure the cursor has not moved.
        if (a < *cursor || b < a || b + size < b || b + size > end)
            return false;
        blocks[0] = reinterpret_cast<uint8_t*>(a);
        blocks[1] = reinterpret_cast<uint8_t*>(b);
        *cursor = b + size;
    } else {
        for (uint8_t*& block : blocks)
            block = static_cast<uint8_t*>(
                QoMemArenaAlloc(&g_qoDefaultAllocator, size, kPostDrawDoubleBufferAlign));
        // One block alone is of no use: both are given back and the record stays empty.
        if (!blocks[0] || !blocks[1]) {
            for (uint8_t* block : blocks)
                QoMemArenaFree(block, &g_qoDefaultAllocator);
            return false;
        }
        heap = true;
    }
    std::memset(blocks[0], 0, size);
    std::memset(blocks[1], 0, size);
    r = QoRndrDoubleBufferRecord{{blocks[0], blocks[1]}, size, 0, blocks[0]};
    g_postDrawMeshes.heapDoubleBuffer = heap ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------------------
// Start-up steps

void QoRndrPostTargetsInit(const QoPostTargetWishes* wishes, uint32_t width, uint32_t height) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    const uint8_t depthWanted = wishes->readsSceneDepth && !d.noDepthTexture ? 1 : 0;
    // Compared before the new value is stored. Only a changed depth choice rebuilds the scene
    // targets here; the other two settings are just recorded.
    const bool remake = depthWanted != d.depthTextureWanted;
    d.depthTextureWanted = depthWanted;
    d.sceneTargetsOff = wishes->anyFilter ? 0 : 1;
    QoShaderSetup.passOptions = wishes->deferred ? 1 : 0;
    // The options are in the device record before the targets are created again.
    if (remake && d.device)
        d.CreateTargets();
    QoRndrWorkingTargetsResize(width, height);
}

bool QoRndrPostBuffersInit(uintptr_t* cursor, uintptr_t* end, uint32_t, uint32_t) {
    PostDrawMeshes& m = g_postDrawMeshes;
    QoRndrUnitMeshRecord& u = QoRndrUnitMeshes;
    // The meshes' buffers and declaration are the device's.
    if (QoDeviceRecord.device) {
        // One declaration serves both entries and is made once, before the meshes that use the
        // layout.
        if (!m.layout.decls[0]) {
            gfx::VertexDeclaration* decl = QoRndrVertexDeclFromSlots(&kPostDrawSlots, 1, 0xFFFFu);
            m.layout.decls[0] = m.layout.decls[1] = decl;
        }
        m.layout.slots = &kPostDrawSlots;
        m.layout.slotStreams = 1;
        if (!u.fullScreen)
            u.fullScreen = PostDrawMeshMake(&m.buffers[0], kQoFilterLevelVertices);
        if (!u.fullScreen2)
            u.fullScreen2 = PostDrawMeshMake(&m.buffers[1], kQoFilterTileVertices);
        // A failure in this ring does not show in the result, which covers only the two
        // full-screen meshes and the double buffer.
        for (int32_t i = 0; i < kQoRndrPolygonRing; ++i) {
            if (!u.polygon[i])
                u.polygon[i] = PostDrawMeshMake(&m.polygonBuffers[0][i], kQoFilterPolygonVertices);
            if (!u.centre[i])
                u.centre[i] =
                    PostDrawMeshMake(&m.polygonBuffers[1][i], kQoFilterPolygonLevelVertices);
        }
        // Fills the vertices on every call, also for meshes that already existed.
        QoRndrFullScreenMeshesWrite();
        PostDrawUnitMeshesMake();
    }
    // With a cursor but no end the limit is 0, so the placement fails. Without a cursor the engine
    // allocator is used.
    const bool buffer = QoRndrDoubleBufferCreate(kQoRndrDoubleBufferSize, cursor, end ? *end : 0);
    return u.fullScreen && u.fullScreen2 && buffer;
}

void QoRndrPostDeviceObjectsRelease() {
    PostDrawMeshesRelease();
    for (QoTexture*& t : QoRndrWorkingTargets.targets) {
        // The stored working size is kept; only the textures go, and the next resize makes new
        // ones.
        QoRndrTargetFree(t);
        t = nullptr;
    }
    QoRndrSharedDeviceObjectRelease();
}

void QoPostDrawResetForTests() {
    // Comes before the record is overwritten, since the release needs the buffer handles in it.
    PostDrawMeshesRelease();
    PostDrawDoubleBufferFree();
    // Without a device the object is not released, only its pointer dropped.
    if (QoDeviceRecord.device)
        QoRndrSharedDeviceObjectRelease();
    QoRndrSharedDeviceObject = nullptr;
    g_postDrawMeshes = PostDrawMeshes{};
    QoRndrWorkingTargets = {};
    QoRndrGlowKernel.Free();
    QoRndrViewPassMesh = nullptr;
    QoRndrBackdropAlpha = 1.0f;
    QoRndrSkyParams[0] = QoRndrSkyParams[1] = 1.0f;
    QoRndrSkyAfterMatrix = nullptr;
    QoRndrBackdropRefresh = nullptr;
}
