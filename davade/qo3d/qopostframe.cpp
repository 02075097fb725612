#include "davade/qo3d/qopostframe.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorndrowners.h"
#include "davade/qo3d/qoscenetargets.h"
#include "platform/gfx/device.h"

constinit uint8_t QoPostFiltersPresent[kQoPostFilterKinds] = {};
constinit int32_t QoRndrSceneState = 0;
constinit uint8_t QoPostEffectsActive = 0;
constinit QoMotionAccumTime QoMotionAccumFrameTime = {};
constinit uint8_t QoFilterTimeSwitch = 0;

void QoPostFilterFrameBegin() { QoRenderTraceAdd(kQoRopFilterFrameBegin, -1, 0); }

void QoPostFilterGroupOpen(int32_t group) { QoRenderTraceAdd(kQoRopFilterGroup, -1, group); }

void QoDeferredFilterSetCameras(int32_t view) { QoRenderTraceAdd(kQoRopDeferredCameras, view, 0); }

void QoDeferredFilterSetTarget(int32_t view) { QoRenderTraceAdd(kQoRopDeferredTarget, view, 0); }

void QoPostFilterChainPass(int32_t screenKind4) {
    QoRenderTraceAdd(kQoRopChainPass, -1, screenKind4 ? 1 : 0);
}

int32_t QoPostEffectsApply(int32_t view) {
    int32_t ran = QoPostEffectsActive ? 1 : 0;
    QoRenderTraceAdd(kQoRopPostEffects, view, ran);
    return ran;
}

void QoPostFilterEndFrame(QoPostFilterKind kind) {
    QoRenderTraceAdd(kQoRopFilterEndFrame, -1, kind);
}

void QoRndrClear(uint32_t flags, uint32_t colour, float depth, const plat::ui::Rect* rects,
                 uint32_t count) {
    QoRenderTraceAdd(kQoRopClear, -1, int32_t(flags));
    if (!QoDevice || !QoDevice->device)
        return;
    uint32_t device = 0;
    if (flags & kQoClearColour)
        device |= plat::gfx::kClearTarget;
    if (flags & kQoClearDepthStencil)
        device |= plat::gfx::kClearZBuffer | plat::gfx::kClearStencil;
    if (flags & kQoClearStencil)
        device |= plat::gfx::kClearStencil;
    if (device)
        QoDevice->device->clear(rects ? count : 0, rects, device, colour, depth, 0);
}

void QoPostFilterTargetsRecreate() { QoDeviceOwnerRecord(kQoOwnerPostFilterTargets); }

void QoRndrFrameFilters() { QoRndrBeginScene(); }

void QoRndrFiltersEnd() {
    for (uint32_t i = 0; i < 4; ++i) {
        QoD3DSetTexture(i, nullptr);
        QoD3DSetStreamSource(i, nullptr, 0, 0);
    }
    QoRndrStateCacheReset();
    QoRndrBeginScene();
}

float QoMotionAccumFilterTime(uint8_t* grab) {
    if (grab)
        *grab = QoMotionAccumFrameTime.grab;
    return QoMotionAccumFrameTime.frameTime;
}

void QoPostFrameResetForTests() {
    for (uint8_t& present : QoPostFiltersPresent)
        present = 0;
    QoRndrSceneState = 0;
    QoPostEffectsActive = 0;
    QoMotionAccumFrameTime = {};
    QoFilterTimeSwitch = 0;
}
