/*
 * Makes, binds and clears the colour and depth surfaces a scene is drawn into, and runs the begin,
 * reset and shut-down steps around them. CreateTargets fills the surface and texture arrays of the
 * device record; the bind and clear functions read them later and use the back buffer or the main
 * depth where an entry is null. A failed creation therefore shows up as a null surface, not as an
 * error. A reset releases the default pool, resets the device, forgets the cached state and calls
 * CreateTargets before the other owners recreate their objects.
 */
#include "davade/qo3d/qoscenetargets.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qodeviceowners.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomoviefile.h"
#include "davade/qo3d/qopostchain.h"
#include "davade/qo3d/qorndrowners.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshadowvolume.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qoslotobjects.h"
#include "platform/gfx/device.h"

#include <cstring>

constinit int32_t QoRndrRenderMode = 0;
constinit int32_t QoRndrGameState = 0;
constinit uint8_t QoRndrTarget3Switches[2] = {};
constinit int32_t QoRndrCaptureFile = 0;
// Starts as zeros: before the first QoRndrBeginScene the keys read 0, not kQoSceneCacheNoKey.
constinit QoRndrSceneCacheRecord QoRndrSceneCache = {};
constinit uint8_t QoRndrSceneOpen = 0;

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kSceneTargetsNvidia = 0x10DE;

void SceneTargetsDrop(gfx::Surface*& surface) {
    if (surface)
        surface->release();
    surface = nullptr;
}

// Level 0 of the record's texture, null when it has none.
gfx::Surface* SceneTargetsLevel0(const QoTexture* texture) {
    // The type test guards the static_cast below, which holds for a plain texture but not for a
    // cube or volume one. CreateTargets keeps the returned surface and later releases it through
    // SceneTargetsDrop.
    if (!texture || !texture->d3dTexture || texture->d3dTexture->getType() != gfx::kRtypeTexture)
        return nullptr;
    gfx::Surface* surface = nullptr;
    if (plat::failed(
            QoD3DTexGetSurfaceLevel(static_cast<gfx::Texture*>(texture->d3dTexture), 0, &surface)))
        return nullptr;
    return surface;
}

void SceneTargetsMarkUsed(QoTexture* texture) {
    if (texture)
        texture->lastUseFrame = QoRenderFrameNumber();
}

void SceneTargetsSetScreenSize(int32_t width, int32_t height) {
    QoScreenWidth = width;
    QoScreenHeight = height;
    // Integer halves: a width of 1365 gives a half width of 682.
    QoScreenHalfWidth = width / 2;
    QoScreenHalfHeight = height / 2;
}

// Clears the bound targets: colour, and depth 1.0 with stencil 192 when a
// depth surface is bound.
void SceneTargetsClearBound(uint32_t colour, bool depth) {
    // Depth and stencil are asked for only when a depth surface is bound, because Direct3D fails a
    // clear of a buffer that is not attached.
    uint32_t flags = gfx::kClearTarget;
    if (depth)
        flags |= gfx::kClearZBuffer | gfx::kClearStencil;
    QoD3DClear(0, nullptr, flags, colour, 1.0f, kQoSceneClearStencil);
}

}  // namespace

QoTexture* QoRndrTargetCreate(int32_t width, int32_t height, int32_t levels, int32_t format,
                              int32_t sceneTarget) {
    QoTexture* t =
        QoRndrCreateRenderTexture(width, height, levels, kQoTexUsageRenderTarget, format, nullptr);
    if (!t)
        return nullptr;
    // A record without a texture goes back to the pool here, so a non-null result has its texture
    // and callers need just the null test.
    if (!t->d3dTexture) {
        QoRndrTargetFree(t);
        return nullptr;
    }
    t->sceneTarget = sceneTarget ? 1 : 0;  // the creation clears the word
    return t;
}

// Can run again on a live record: old references are dropped before new ones are stored. A scene
// surface and its texture are set together or both stay null, so later code may test either of the
// pair.
void QoD3DDeviceManager::CreateTargets() {
    SceneTargetsDrop(backBuffer);
    SceneTargetsDrop(mainDepth);
    if (device) {
        if (plat::failed(device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &backBuffer)))
            backBuffer = nullptr;
        if (plat::failed(device->getDepthStencilSurface(&mainDepth)))
            mainDepth = nullptr;
    }

    for (int32_t i = 0; i < kQoSceneTargets; ++i) {
        SceneTargetsDrop(sceneSurfaces[i]);
        QoRndrTargetFree(sceneTargets[i]);
        sceneTargets[i] = nullptr;
        boundColour[i] = nullptr;
    }
    colour0 = nullptr;

    int32_t count = requestedTargetCount;
    // Clamped because the loop below indexes fixed arrays with it: a request of -1 gives 0, and
    // one above kQoSceneTargets gives kQoSceneTargets. targetCount keeps this number even when
    // some targets are not made.
    count = count < 0 ? 0 : count > kQoSceneTargets ? kQoSceneTargets : count;
    targetCount = int16_t(count);
    boundDepth = QoSurfaceUnknown();

    const int32_t width = ScreenWidth();
    const int32_t height = ScreenHeight();
    if (device) {
        const int32_t format = QoD3DFormatToTexType(presentation.backBufferFormat);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t kind = targetKinds[i];
            // Other kinds leave their index empty but still counted: with kinds 0, 2, 3 and a
            // count of 3, indices 0 and 2 get targets and index 1 stays null.
            if (kind != 0 && kind != 1 && kind != 3 && kind != 4)
                continue;
            QoTexture* t = QoRndrTargetCreate(width, height, 1, format, 1);
            gfx::Surface* surface = SceneTargetsLevel0(t);
            if (!surface) {
                QoRndrTargetFree(t);
                continue;
            }
            sceneTargets[i] = t;
            sceneSurfaces[i] = surface;
        }
    }

    SceneTargetsDrop(sceneDepth);
    QoRndrTargetFree(depthTexture);
    depthTexture = nullptr;
    if (device && depthTextureWanted) {
        QoTexture* t = QoRndrTargetCreate(width, height, 1, kQoTexFormatDeviceDepthTexture, 1);
        gfx::Surface* surface = SceneTargetsLevel0(t);
        if (surface) {
            depthTexture = t;
            sceneDepth = surface;
        } else {
            QoRndrTargetFree(t);
        }
    }
}

void QoRndrSetSceneTargets(int32_t colourOnly, int32_t withTarget3) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    QoRndrTargets.mode = kQoRndrTargetModeScene;
    if (d.sceneTargetsOff) {
        QoRndrSetBackBufferTargets();
        return;
    }
    const bool deferred = QoRndrRenderMode == 2 || QoRndrGameState == 2;

    gfx::Surface* colour = d.backBuffer;
    if (d.sceneSurfaces[0]) {
        colour = d.sceneSurfaces[0];
        SceneTargetsMarkUsed(d.sceneTargets[0]);
    }
    QoD3DSetRenderTarget(0, colour);
    d.colour0 = colour;

    // Surfaces 1 and 3 trade indices with the presence of the depth texture. Example without it,
    // in deferred drawing with colourOnly 1 and withTarget3 1: indices 3 and 2 are unbound and
    // surface 3 goes to index 1.
    const uint32_t normalsIndex = d.depthTexture ? 1 : 3;
    const uint32_t otherIndex = normalsIndex == 1 ? 3 : 1;
    const bool gBuffer = deferred && !colourOnly;
    // The index that gives up its surface is unbound first, so a surface
    // moving between indices 1 and 3 is never bound at both.
    gfx::Surface* normals = gBuffer ? d.sceneSurfaces[1] : nullptr;
    gfx::Surface* albedo = gBuffer ? d.sceneSurfaces[2] : nullptr;
    // Deferred drawing ignores the two switches; outside it both must be on. Testing the texture
    // is enough, as CreateTargets sets it together with its surface.
    const bool target3 = (deferred || (QoRndrTarget3Switches[0] && QoRndrTarget3Switches[1])) &&
                         withTarget3 && d.sceneTargets[3];
    gfx::Surface* extra = target3 ? d.sceneSurfaces[3] : nullptr;
    if (!normals)
        QoD3DSetRenderTarget(normalsIndex, nullptr);
    if (!extra)
        QoD3DSetRenderTarget(otherIndex, nullptr);
    if (!albedo)
        QoD3DSetRenderTarget(2, nullptr);
    if (normals) {
        QoD3DSetRenderTarget(otherIndex, extra);
        QoD3DSetRenderTarget(normalsIndex, normals);
        SceneTargetsMarkUsed(d.sceneTargets[1]);
    }
    if (albedo) {
        QoD3DSetRenderTarget(2, albedo);
        SceneTargetsMarkUsed(d.sceneTargets[2]);
    }
    if (extra) {
        QoD3DSetRenderTarget(otherIndex, extra);
        SceneTargetsMarkUsed(d.sceneTargets[3]);
    }

    QoRndrBindSceneDepth();
    if (d.sceneDepth)
        SceneTargetsMarkUsed(d.depthTexture);

    // Size globals and viewport return to the full screen, so that values set for a target of
    // another size do not carry over into the scene.
    SceneTargetsSetScreenSize(d.ScreenWidth(), d.ScreenHeight());
    QoRndrSetFullViewport();
}

// With colourOnly at 1 the normals and albedo stay unbound even in deferred drawing; target 3
// still follows its own conditions.
void QoRndrSetSceneTargetsDefault() { QoRndrSetSceneTargets(1, 1); }

// One clear gives the same colour to all bound targets, so surfaces with different clear values
// take turns at index 0: the back buffer with the main depth, surface 0 with the scene depth, then
// the others without depth.
void QoRndrClearSceneTargets(uint32_t colour) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (d.sceneTargetsOff) {
        QoRndrSetBackBufferTargets();
        SceneTargetsClearBound(colour, true);
        return;
    }

    for (uint32_t i = 1; i < 4; ++i)
        QoD3DSetRenderTarget(i, nullptr);
    QoD3DSetRenderTarget(0, d.backBuffer);
    QoRndrBindMainDepth();
    SceneTargetsClearBound(colour, d.mainDepth != nullptr);

    // Without surface 0 the back buffer stays at index 0 and is cleared a second time, now along
    // with the scene depth.
    if (d.sceneSurfaces[0]) {
        QoD3DSetRenderTarget(0, d.sceneSurfaces[0]);
        SceneTargetsMarkUsed(d.sceneTargets[0]);
    }
    QoRndrBindSceneDepth();
    SceneTargetsClearBound(colour, (d.sceneDepth ? d.sceneDepth : d.mainDepth) != nullptr);

    // Entry 0 is a filler: the loop starts at 1, and surface 0 has already had the caller's
    // colour.
    static constexpr uint32_t kClearValues[kQoSceneTargets] = {
        0, kQoSceneClearNormals, kQoSceneClearAlbedo, kQoSceneClearTarget3};
    for (int32_t i = 1; i < kQoSceneTargets; ++i) {
        if (!d.sceneSurfaces[i])
            continue;
        for (uint32_t index = 1; index < 4; ++index)
            if (d.boundColour[index] == d.sceneSurfaces[i])
                QoD3DSetRenderTarget(index, nullptr);
        QoD3DSetRenderTarget(0, d.sceneSurfaces[i]);
        SceneTargetsMarkUsed(d.sceneTargets[i]);
        // The target flag alone makes the depth and stencil arguments idle, so the depth cleared
        // above is kept.
        QoD3DClear(0, nullptr, gfx::kClearTarget, kClearValues[i], 1.0f, 0);
    }
    // Index 0 may still hold the last surface cleared, so the drawing layout has to be bound again
    // before anything is drawn.
    QoRndrSetSceneTargets(0, 1);
}

void QoRndrBeginScene() {
    QoRndrStateCacheReset();
    QoRndrViewParamsForget();
    QoRndrSamplerCacheInvalidate();
    QoRndrCurrentPixelShader = nullptr;
    QoRndrCurrentVertexShader = nullptr;
    QoRndrSceneCache.keys[0] = kQoSceneCacheNoKey;
    QoRndrSceneCache.keys[1] = kQoSceneCacheNoKey;
    QoRndrSceneCache.value = kQoSceneCacheNoValue;
    std::memset(QoRndrSceneCache.block, 0xFF, sizeof QoRndrSceneCache.block);

    QoD3DDeviceManager& d = QoDeviceRecord;
    // Direct3D refuses a scene begun inside another, hence the flag. It is set on success alone,
    // so a failed begin is tried again at the next call.
    if (d.device && !QoRndrSceneOpen && plat::succeeded(d.device->beginScene()))
        QoRndrSceneOpen = 1;
    if (d.vendorId == kSceneTargetsNvidia && g_pcSettings.gpuCount > 1)
        QoRndrClearUsedTargets();
}

// Direct3D will not reset a device while default-pool resources are alive, so the pool is released
// first. After a refusal it stays released and nothing is recreated; a later call has to succeed
// before drawing can go on.
plat::Result QoRndrResetDevice() {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (!d.device)
        return plat::kInvalidCall;
    QoD3DEvictManagedResources();
    QoRndrReleaseDefaultPool(1);
    const plat::Result r = d.device->reset(&d.presentation);
    if (plat::failed(r)) {
        QoWarning("QoRndrResetDevice: the device refused the reset (0x%x)\n", uint32_t(r));
        return r;
    }
    // A reset device holds every state at its default and binds its own
    // surfaces: nothing cached is in force any more.
    QoRndrSceneOpen = 0;
    QoRndrStateCacheReset();
    QoRndrSamplerCacheInvalidate();
    QoRndrCurrentPixelShader = nullptr;
    QoRndrCurrentVertexShader = nullptr;
    // Taken from the presentation parameters, so a reset that changes the resolution changes the
    // full viewport too.
    d.fullViewport = gfx::Viewport{
        0, 0, d.presentation.backBufferWidth, d.presentation.backBufferHeight, 0.0f, 1.0f};

    QoDeviceOwnerRecord(kQoOwnerSceneTargets);
    // Runs after the caches are forgotten, so states set by this and the following owners are not
    // compared with values from before the reset.
    d.CreateTargets();

    QoDeviceOwnerRecord(kQoOwnerPostFilterTargets);
    QoPostFilterResetAll();
    QoRndrFirstOwnerRecreate();
    QoRndrSlotObjectsRecreate();
    QoRndrSecondOwnerRecreate();
    QoDeviceOwnerRecord(kQoOwnerShadowVolumeBuffer);
    QoShadowVolumeBufferCreate();
    QoDeviceOwnerRecord(kQoOwnerSharedBuffers);
    QoRndrSharedBuffersCreate();
    QoDeviceOwnerRecord(kQoOwnerDynamicBuffers);
    QoRndrDynamicBuffersRecreate();
    QoRndrThirdOwnerRecreate();
    QoDeviceOwnerRecord(kQoOwnerDefaultStates);
    QoRndrSetDefaultStates();
    QoCaptureToolsRecreate();

    QoFrameDrawCount = 0;
    return r;
}

// Objects made from the device go before the device manager releases the device itself, so that
// step has to stay last.
void QoRndrShutdown() {
    // An open capture is finished, so that the file keeps its frames.
    if (QoRndrCaptureFile > 0)
        QoMovieFileFinish();
    QoControllerReleaseDevice();
    QoRndrReleaseDefaultPool(0);
    QoDeviceRecord.Release();
    QoRndrSceneOpen = 0;
}

void QoRndrSetBackBufferTargetsOf(QoD3DDeviceManager* manager) {
    if (manager == &QoDeviceRecord)
        QoRndrSetBackBufferTargets();
}

// Resets these variables and leaves the device and its targets alone. The scene cache returns to
// zeros, as at program start, not to the markers QoRndrBeginScene writes.
void QoSceneTargetsResetForTests() {
    QoRndrRenderMode = 0;
    QoRndrGameState = 0;
    QoRndrTarget3Switches[0] = QoRndrTarget3Switches[1] = 0;
    QoRndrCaptureFile = 0;
    QoRndrSceneCache = QoRndrSceneCacheRecord{};
    QoRndrSceneOpen = 0;
}
