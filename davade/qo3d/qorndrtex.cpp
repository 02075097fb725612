/*
 * Creates and resizes textures that can be drawn into and points the device at them. Creation
 * fills a texture record and lets QoTexCreateD3D build the object from it. QoRndrSetTargets binds
 * through two shared references, QoRndrColourRef and QoRndrDepthRef, so whatever replaces a
 * texture's objects has to make these let go first, as the resize does. The rest clears pool
 * targets in one sweep and sets up the textures, shaders and vertex layout of the depth pass.
 */
#include "davade/qo3d/qorndrtex.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

#include "shaders/depthtexpass.h"

#include <initializer_list>

namespace gfx = plat::gfx;

constinit QoRndrTargetState QoRndrTargets = {};
constinit QoSurfaceRef QoRndrColourRef = {};
constinit QoSurfaceRef QoRndrDepthRef = {};
constinit QoRndrDepthTexturePass QoRndrDepthPass = {};

namespace {

// The clamp addressing of the depth pass's textures in the packed descriptor.
constexpr uint32_t kRndrTexClampClear = 0x2400;
// Applied after the clear mask, this leaves bits 8 to 13 as 011011 whatever they held before.
constexpr uint32_t kRndrTexClampSet = 0x1B00;

// Binds the reference's surface as colour target 0 (null: the back buffer);
// the bind stamps the texture as rendered this frame.
void RndrTexBindColour(const QoSurfaceRef* ref) {
    if (!ref) {
        QoRndrSetColourTarget(nullptr, 0);
        return;
    }
    // Slot -1 because this record is no registry entry. It lives on the stack, so its address is
    // good only during the call.
    const QoRenderTarget target{ref->texture, ref->surface, ref->width, ref->height, -1};
    QoRndrSetColourTarget(&target, 0);
}

void RndrTexBindDepth(const QoSurfaceRef& ref) {
    const QoRenderTarget target{ref.texture, ref.surface, ref.width, ref.height, -1};
    QoRndrSetDepthTarget(&target);
}

// a is the face of a cube (b its level), else the level.
void RndrTexRefSet(QoSurfaceRef& ref, QoTexture* t, int32_t a, int32_t b) {
    // With a = 2 and b = 1 a cube gets level 1 of face 2; another texture gets level 2, and b is
    // ignored.
    if (t->kindFlags & kQoTexKindCube)
        ref.Set(t, false, b, a);
    else
        ref.Set(t, false, a, 0);
}

}  // namespace

// A record passed in stays the caller's even on failure, though its fields are already
// overwritten; one taken here is given back. Only bit 0 of cube and volume counts.
QoTexture* QoTexCreate(int32_t format, int32_t width, int32_t height, int32_t depth, int32_t levels,
                       uint8_t cube, uint8_t volume, uint32_t usage, QoTexture* record) {
    QoTexture* t = record ? record : QoTexRecordTake();
    if (!t)
        return nullptr;
    t->width = width;
    t->height = height;
    t->levelCount = levels;
    // Kept for QoRndrTexResize, which asks for this number again when it is given no level count.
    t->requestedLevels = uint16_t(levels);
    t->format = format;
    t->depth = depth;
    t->kindFlags &= ~(kQoTexKindCube | kQoTexKindVolume);
    if (cube & 1)
        t->kindFlags |= kQoTexKindCube;
    if (volume & 1)
        t->kindFlags |= kQoTexKindVolume;
    t->usage = usage;
    // Equal frame numbers make QoRndrClearUsedTargets include the new texture in its next sweep.
    t->lastUseFrame = 0;
    t->clearedFrame = 0;
    if (!QoTexCreateD3D(t)) {
        if (!record)
            QoTexRecordGive(t);
        return nullptr;
    }
    return t;
}

// A new record comes from the render-target pool and gets the default sampler; a record passed in
// keeps its own sampler and is not freed on failure.
QoTexture* QoRndrCreateRenderTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage,
                                     int32_t format, QoTexture* record) {
    if (width <= 0 || height <= 0)
        return nullptr;
    QoTexture* t = record ? record : QoRndrTargetAlloc();
    if (!t)
        return nullptr;
    if (!record)
        t->samplerDesc[0] = kQoTexDefaultSamplerDesc;
    if (!QoTexCreate(format, width, height, 0, levels, 0, 0, usage, t)) {
        if (!record)
            QoRndrTargetFree(t);
        return nullptr;
    }
    return t;
}

void QoRndrTargetRefsForget(const QoTexture* t) {
    if (!t)
        return;
    for (QoSurfaceRef* ref : {&QoRndrColourRef, &QoRndrDepthRef})
        if (ref->texture == t)
            ref->Release();
}

void QoRndrTexResize(QoTexture* t, int32_t width, int32_t height, int32_t levels) {
    if (!t)
        return;
    // The old size has to leave the total while the record still holds it.
    QoRndrMemoryTotal -= t->memorySize;
    t->memorySize = 0;
    // References bound to the old objects let them go first.
    QoRndrTargetRefsForget(t);
    const int32_t slot = QoRndrTargetPoolIndex(t);
    // Only the surface goes: the texture record lives on, so a held slot keeps its claim to it.
    if (slot >= 0)
        QoRndrTargetDropSurface(slot, false);
    QoCritSectEnter(QoDeviceLock);
    if (t->handle == -1 && t->d3dTexture) {
        t->d3dTexture->release();
        t->d3dTexture = nullptr;
    }
    if (t->readback) {
        t->readback->release();
        t->readback = nullptr;
    }
    if (t->ownDepth) {
        t->ownDepth->release();
        t->ownDepth = nullptr;
    }
    QoCritSectLeave(QoDeviceLock);
    // Saved here and put back after the creation, so a resize leaves the sampling unchanged.
    const uint32_t desc[2] = {t->samplerDesc[0], t->samplerDesc[1]};
    // A size or level count of 0 or below means the present one, so passing three zeros rebuilds
    // the texture as it was.
    if (width <= 0)
        width = t->width;
    if (height <= 0)
        height = t->height;
    if (levels <= 0)
        levels = t->requestedLevels;
    QoRndrCreateRenderTexture(width, height, levels, t->usage, t->format, t);
    t->samplerDesc[0] = desc[0];
    t->samplerDesc[1] = desc[1];
}

void QoRndrSetTargets(QoTexture* colour, QoTexture* depth, int32_t a, int32_t b) {
    // Read before the mode is overwritten below. When the previous call already set a texture
    // pair, colour targets 1 to 3 were unbound then and are not unbound again.
    const bool explicitPair = QoRndrTargets.mode == kQoRndrTargetModeTextures;
    if (colour) {
        colour->lastUseFrame = QoRenderFrameNumber();
        RndrTexRefSet(QoRndrColourRef, colour, a, b);
        RndrTexBindColour(&QoRndrColourRef);
    } else {
        RndrTexBindColour(nullptr);
    }
    if (depth) {
        // A depth argument of this format stands for the main depth buffer: its own surface is not
        // bound and QoRndrDepthRef stays as it was.
        if (depth->format == kQoTexFormatArgbTarget) {
            QoRndrBindMainDepth();
        } else {
            RndrTexRefSet(QoRndrDepthRef, depth, a, b);
            RndrTexBindDepth(QoRndrDepthRef);
        }
    } else {
        QoRndrSetDepthTarget(nullptr);
    }
    if (!explicitPair)
        for (uint32_t i = 1; i < 4; ++i)
            QoD3DSetRenderTarget(i, nullptr);
    QoRndrTargets.faceOrLevel = a;
    // The full fraction has to be in place before QoRndrApplyViewport, or a part-screen viewport
    // set earlier would carry over to the new target.
    QoRndrViewportFraction = QoViewportFraction{0.0f, 0.0f, 1.0f, 1.0f};
    QoRndrTargets.colour = colour;
    QoRndrTargets.depth = depth;
    QoRndrTargets.mode = kQoRndrTargetModeTextures;
    QoRndrPassKind = kQoTargetTexture;
    QoRndrApplyViewport();
}

void QoRndrClearUsedTargets() {
    for (uint32_t i = 1; i < 4; ++i)
        QoD3DSetRenderTarget(i, nullptr);
    // The targets bound below can differ in size, and a depth surface left bound might not fit
    // them.
    QoRndrSetDepthTarget(nullptr);
    QoSurfaceRef ref{};
    for (int32_t i = 0; i < kQoRndrTargetPoolSize; ++i) {
        QoTexture* t = QoRndrTargetPoolRecord(i);
        // Skipped only when the clear is later than the last use: cleared in frame 12 and used in
        // 10 is skipped, while 12 and 12 is cleared again.
        if (!t || !t->d3dTexture || t->clearedFrame > t->lastUseFrame || t->levelCount <= 0)
            continue;
        for (int32_t j = 0; j < t->levelCount; ++j) {
            ref.Set(t, false, j, 0);
            RndrTexBindColour(&ref);
            QoD3DClear(0, nullptr, gfx::kClearTarget, 0, 1.0f, 0);
        }
    }
    // This lets go of the texture only. Nothing here binds the earlier targets again, so the
    // caller has to set its own before drawing.
    ref.Release();
}

// Targets[0] is the R32F texture and targets[1] the depth one, both of the screen size at the time
// of the call. One that could not be created is left null, and the answer is 1 in either case.
int32_t QoRndrDepthTexturePassInit() {
    QoRndrDepthTexturePass& p = QoRndrDepthPass;
    p = QoRndrDepthTexturePass{};
    p.enabled = 1;
    const int32_t formats[2] = {kQoTexFormatR32F, kQoTexFormatDepth};
    for (int32_t k = 0; k < 2; ++k) {
        QoTexture* t = QoRndrCreateRenderTexture(QoScreenWidth, QoScreenHeight, 1,
                                                 kQoTexUsageRenderTarget, formats[k], nullptr);
        if (t) {
            t->samplerDesc[0] = (t->samplerDesc[0] & ~kRndrTexClampClear) | kRndrTexClampSet;
            t->sizeDivisor = 1;
        }
        p.targets[k] = t;
    }
    QoD3DCreateVertexShader(qo_builtin::depthTexPassVertex, sizeof qo_builtin::depthTexPassVertex,
                            &p.vertexShader);
    const struct {
        const uint8_t* code;
        size_t size;
    } pixels[4] = {
        {qo_builtin::depthTexPassPixel1, sizeof qo_builtin::depthTexPassPixel1},
        {qo_builtin::depthTexPassPixel2, sizeof qo_builtin::depthTexPassPixel2},
        {qo_builtin::depthTexPassPixel3, sizeof qo_builtin::depthTexPassPixel3},
        {qo_builtin::depthTexPassPixel4, sizeof qo_builtin::depthTexPassPixel4},
    };
    for (int32_t k = 0; k < 4; ++k)
        QoD3DCreatePixelShader(pixels[k].code, pixels[k].size, &p.pixelShaders[k]);
    // Stream 0 carries one position of 16 bytes. Stream 1 carries five more float4 values at
    // offsets 0 to 64, 80 bytes together, told apart from it by usage indices 1 to 5.
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 0},
        {1, 0, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 1},
        {1, 16, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 2},
        {1, 32, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 3},
        {1, 48, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 4},
        {1, 64, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 5},
        gfx::kDeclEnd,
    };
    QoD3DCreateVertexDeclaration(elements, &p.declaration);
    return 1;
}

void QoRndrTexResetForTests() {
    QoRndrTargets = QoRndrTargetState{};
    QoRndrColourRef = QoSurfaceRef{};
    QoRndrDepthRef = QoSurfaceRef{};
    QoRndrDepthPass = QoRndrDepthTexturePass{};
}
