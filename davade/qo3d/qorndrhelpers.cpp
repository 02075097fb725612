/*
 * Draws or clears into a single surface without losing the device's current targets, and sends
 * texture read-backs down the route that QoRndrSceneState calls for. Clears and list replays share
 * one path: save the bound targets, bind the surface alone, do the work, restore. Captures by
 * handle look the texture up in the render-target table and pass it to QoRndrReadbackByState,
 * which the shared scene grab uses as well. The table holds plain texture pointers and frees no
 * texture. The state is plain globals, so it must not be changed from two threads at once.
 */
#include "davade/qo3d/qorndrhelpers.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoglow.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qoview.h"
#include "platform/gfx/device.h"

namespace gfx = plat::gfx;

constinit QoRenderTargetEntry QoRenderTargetTable[kQoRenderTargetHandles] = {};
constinit QoTexture* QoRndrGrabTexture = nullptr;
constinit uint8_t QoRndrGrabDisabled = 0;
// With -1 here the first real source cannot be taken for a repeat, even in frame 0.
constinit intptr_t QoRndrGrabLastSource = -1;
constinit uint32_t QoRndrGrabLastFrame = 0;
// QoViewCaptureTarget rejects negative views, so a view of -1 matches none and capture by layout
// stays off until one is set.
constinit QoCaptureLayoutState QoCaptureLayout = {-1, 0, 0, {}};

namespace {

// The colour and depth targets bound before a helper binds its own.
struct RndrHelpersSavedTargets {
    gfx::Surface* colour[4];
    gfx::Surface* depth;
};

RndrHelpersSavedTargets RndrHelpersSaveTargets() {
    const QoD3DDeviceManager& d = QoDeviceRecord;
    RndrHelpersSavedTargets saved{};
    for (int32_t i = 0; i < 4; ++i)
        saved.colour[i] = d.boundColour[i];
    // The marker returned by QoSurfaceUnknown is saved as null, so the restore does not try to
    // bind it as a real depth surface.
    saved.depth = d.boundDepth == QoSurfaceUnknown() ? nullptr : d.boundDepth;
    return saved;
}

// Binds the surface as the only colour target, with no depth target and the
// viewport its whole size.
void RndrHelpersBindOnly(gfx::Surface* surface, int32_t width, int32_t height) {
    // The viewport is set last because binding target 0 resets it and would undo a size set
    // earlier.
    QoD3DSetRenderTarget(0, surface);
    for (uint32_t i = 1; i < 4; ++i)
        QoD3DSetRenderTarget(i, nullptr);
    QoRndrSetDepthTarget(nullptr);
    const gfx::Viewport whole{0, 0, uint32_t(width), uint32_t(height), 0.0f, 1.0f};
    QoDeviceRecord.SetViewport(&whole);
}

void RndrHelpersRestoreTargets(const RndrHelpersSavedTargets& saved) {
    // Colour target 0 first (binding it resets the device viewport); a null
    // target 0 cannot be bound and is left as it is.
    for (uint32_t i = 0; i < 4; ++i)
        if (saved.colour[i] || i > 0)
            QoD3DSetRenderTarget(i, saved.colour[i]);
    // A null depth needs no call: RndrHelpersBindOnly has already left the depth target unbound.
    if (saved.depth) {
        QoRenderTarget depth{nullptr, saved.depth, 0, 0, -1};
        QoRndrSetDepthTarget(&depth);
    }
    // The whole-surface viewport from RndrHelpersBindOnly must not outlive the temporary binding.
    QoRndrApplyViewport();
}

}  // namespace

int32_t QoRenderTargetAdd(QoTexture* texture) {
    if (!texture)
        return 0;
    for (int32_t i = 0; i < kQoRenderTargetHandles; ++i) {
        QoRenderTargetEntry& e = QoRenderTargetTable[i];
        if (e.inUse)
            continue;
        // Resetting the entry drops the record saved for the slot's previous texture. A texture
        // added twice takes two entries, and each handle has to be removed separately.
        e = QoRenderTargetEntry{};
        e.texture = texture;
        e.inUse = 1;
        // Entry 0 is handle 1, which leaves 0 free to mean none.
        return i + 1;
    }
    return 0;
}

void QoRenderTargetRemove(int32_t handle) {
    if (handle < 1 || handle > kQoRenderTargetHandles)
        return;
    QoRenderTargetTable[handle - 1] = QoRenderTargetEntry{};
}

QoTexture* QoRenderTargetTexture(int32_t handle) {
    if (handle < 1 || handle > kQoRenderTargetHandles)
        return nullptr;
    const QoRenderTargetEntry& e = QoRenderTargetTable[handle - 1];
    return e.inUse ? e.texture : nullptr;
}

void QoRndrClearAllTargets() {
    const RndrHelpersSavedTargets saved = RndrHelpersSaveTargets();
    bool bound = false;
    for (QoRenderTargetEntry& e : QoRenderTargetTable) {
        if (!e.inUse || !e.texture || !(e.texture->usage & kQoTexUsageRenderTarget))
            continue;
        e.saved = *e.texture;
        QoSurfaceRef ref{};
        // The reference is made without ownership, so the release below leaves the texture to its
        // owner.
        ref.Set(e.texture, false, 0, 0);
        if (ref.surface) {
            RndrHelpersBindOnly(ref.surface, ref.width, ref.height);
            QoRndrClear(kQoClearColour, 0, 0.0f, nullptr, 0);
            bound = true;
        }
        ref.Release();
    }
    // If no surface could be bound, the device targets were not touched and there is nothing to
    // restore.
    if (bound)
        RndrHelpersRestoreTargets(saved);
}

void QoRndrReadbackByState(QoTexture* texture, uint32_t mode) {
    if (!texture)
        return;
    // The stamp comes before the state test, so the texture counts as used in this frame even when
    // nothing is copied.
    texture->lastUseFrame = QoRenderFrameNumber();
    if (QoRndrSceneState >= 1 && QoRndrSceneState <= 3) {
        QoSurfaceRef ref{};
        ref.Set(texture, false, 0, 0);
        if (ref.surface) {
            const QoRenderTarget target{texture, ref.surface, texture->width, texture->height, -1};
            QoRndrResolveScene(&target, mode);
        }
        ref.Release();
    } else if (QoRndrSceneState == 4) {
        QoRndrReadbackTexture(texture, mode);
    }
}

void QoRndrGrabScene(intptr_t source) {
    if (QoRndrGrabDisabled || QoRndrSceneState == 4)
        return;
    if (source != -1) {
        // Only the latest pair is kept. Source 5 asking twice in frame 10 reads once, but if
        // source 6 grabs in between, the second request from 5 reads again.
        if (source == QoRndrGrabLastSource && QoRenderFrameNumber() == QoRndrGrabLastFrame)
            return;
        QoRndrGrabLastSource = source;
        QoRndrGrabLastFrame = QoRenderFrameNumber();
    }
    QoRndrReadbackByState(QoRndrGrabTexture, gfx::kFilterPoint);
}

void QoRndrBeginSceneTargets(QoPostFilterGen* filter) {
    if (QoRndrSceneState != 1)
        return;
    QoRndrSetSceneTargets(1, 0);
    // State 3 is set before the viewport and the filter start, so both run under the new state. A
    // second call does nothing until the state is 1 again.
    QoRndrSceneState = 3;
    QoRndrApplyViewport();
    QoPostEffectBegin(filter);
}

void QoRndrSetSceneTargetsAll() { QoRndrSetSceneTargets(1, 1); }

void QoCaptureTarget(int32_t handle, uint32_t mode) {
    QoTexture* texture = QoRenderTargetTexture(handle);
    if (texture)
        QoRndrReadbackByState(texture, mode);
}

void QoViewCaptureTarget(int32_t view) {
    if (view < 0 || view >= kQoEngineViews)
        return;
    const QoEngineView& v = QoEngineViews[view];
    const int32_t handle = v.postEffectTarget;
    // Tested before the layout branch, so a view without a target leaves the viewport as it was.
    if (!QoRenderTargetTexture(handle))
        return;
    const QoCaptureLayoutState& layout = QoCaptureLayout;
    if (view != layout.view || !layout.byLayout) {
        QoCaptureTarget(handle, 1);
        return;
    }
    // A count of -1 becomes 0 and copies nothing; a count of 20 becomes 16, which keeps the loop
    // inside rects.
    const int32_t count = layout.rectCount < 0                       ? 0
                          : layout.rectCount > kQoCaptureLayoutRects ? kQoCaptureLayoutRects
                                                                     : layout.rectCount;
    const float x = v.rect[0], y = v.rect[1], width = v.rect[2], height = v.rect[3];
    for (int32_t i = 0; i < count; ++i) {
        const float* r = layout.rects[i];
        // For a view at (0, 0) of 1280 by 720, the rectangle (0.5, 0, 1, 0.5) gives a viewport at
        // (640, 0) of 640 by 360. The last rectangle's viewport stays set after the loop.
        QoRndrSetViewport(r[0] * width + x, r[1] * height + y, (r[2] - r[0]) * width,
                          (r[3] - r[1]) * height, 0);
        QoCaptureTarget(handle, 1);
    }
}

bool QoRenderTargetListToSurface(QoDrawList* list, QoSurfaceRef* surface, int32_t) {
    if (!surface || !surface->surface)
        return false;
    const RndrHelpersSavedTargets saved = RndrHelpersSaveTargets();
    RndrHelpersBindOnly(surface->surface, surface->width, surface->height);
    QoDrawListReplay(-1, kQoViewSlotScene, list);
    RndrHelpersRestoreTargets(saved);
    return true;
}

bool QoCaptureRenderTarget(QoDrawList* list, QoTexture* image) {
    if (!image || image->width <= 0 || image->height <= 0)
        return false;
    const int32_t mode = image->width != QoDeviceRecord.ScreenWidth() ||
                                 image->height != QoDeviceRecord.ScreenHeight()
                             ? 2
                             : 1;
    QoTexture* temporary =
        QoRndrTargetCreate(image->width, image->height, 1, kQoTexFormatArgbTarget, 0);
    if (!temporary)
        return false;
    QoSurfaceRef ref{};
    ref.Set(temporary, true, 0, 0);  // owned: released with the reference
    bool ok = QoRenderTargetListToSurface(list, &ref, mode);
    // Data is copied only after a successful replay, and an image without a readback surface still
    // counts as a success. Either way the release below is reached and frees the temporary target.
    if (ok && image->readback)
        ok = plat::succeeded(QoD3DGetRenderTargetData(ref.surface, image->readback));
    ref.Release();
    return ok;
}

constinit float QoRndrViewWindow[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constinit int32_t QoRndrCaptureFrameRequests = 0;
namespace {
constinit QoRndrViewWindowHook g_rndrHelpersViewWindowHook = nullptr;
}  // namespace

// Installing a hook does not call it; it first hears of the window at the next
// QoRndrSetViewWindow.
void QoRndrSetViewWindowHook(QoRndrViewWindowHook hook) { g_rndrHelpersViewWindowHook = hook; }

void QoRndrSetViewWindow(float x, float y, float width, float height) {
    QoRndrViewWindow[0] = x;
    QoRndrViewWindow[1] = y;
    QoRndrViewWindow[2] = width;
    QoRndrViewWindow[3] = height;
    // The values are stored first, so a hook that reads QoRndrViewWindow sees the new window.
    if (g_rndrHelpersViewWindowHook)
        g_rndrHelpersViewWindowHook(x, y, width, height);
}

void QoRndrRequestCaptureFrame() { ++QoRndrCaptureFrameRequests; }

void QoRndrHelpersResetForTests() {
    QoRndrViewWindow[0] = QoRndrViewWindow[1] = 0.0f;
    QoRndrViewWindow[2] = QoRndrViewWindow[3] = 1.0f;
    QoRndrCaptureFrameRequests = 0;
    // The window was reset directly above, so the old hook is dropped without being told of it.
    g_rndrHelpersViewWindowHook = nullptr;
    for (QoRenderTargetEntry& e : QoRenderTargetTable)
        e = QoRenderTargetEntry{};
    QoRndrGrabTexture = nullptr;
    QoRndrGrabDisabled = 0;
    QoRndrGrabLastSource = -1;
    QoRndrGrabLastFrame = 0;
    QoCaptureLayout = QoCaptureLayoutState{-1, 0, 0, {}};
}
