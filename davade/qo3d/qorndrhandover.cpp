// The frame's hand-over to the render thread: what the render side reads of
// the frame while the main thread builds the next, among it the views'
// render-light records.
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoview.h"

#include <cstring>

constinit QoRndrHandOverRecord QoRndrHandOver = {};

namespace {

// The pool record a view's light list names, or null for another light.
QoDynamicLight* RndrHandOverPoolLight(void* entry) {
    auto* light = static_cast<QoLight*>(entry);
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i)
        if (light == &QoDynamicLightPool[i])
            return &QoDynamicLightPool[i];
    return nullptr;
}

// The view's records made from the lights its camera lists.
void RndrHandOverViewLights(int32_t v) {
    QoEngineView& ev = QoEngineViews[v];
    const QoView& view = QoViews[v];
    QoRenderBuffer& b = QoRenderBufferRecord;
    const int32_t half = b.current.load(std::memory_order_relaxed) & 1;
    const uintptr_t base = b.base[half];
    const int32_t count = QoViewLightCount(&view);
    if (!base || b.refusing || !view.hasCamera || count <= 0)
        return;
    uintptr_t cursor = base + b.cursor;
    const uintptr_t end = base + b.halfSize;
    for (int32_t i = 0; i < count && i < kQoViewListMax; ++i) {
        const QoDynamicLight* l = RndrHandOverPoolLight(view.lists[0][i]);
        if (!l)
            continue;
        QoRndrLight* r = QoRndrLightBuild(l, &cursor, end, v);
        if (!r)
            continue;
        if (l->shadowMethod == 0 && l->lightType == kQoLightDirectional && !ev.forwardLights[0]) {
            ev.forwardLights[0] = r;
        } else if (l->shadowMethod == 0 && l->lightType == kQoLightPoint && !ev.forwardLights[1]) {
            ev.forwardLights[1] = r;
        } else {
            ev.lightShadows |= r->castsShadows;
            if (r->lightPass && r->fadeWords[0] != 0)
                ev.lightFlags |= 0x80;
            if (r->lightPass && r->fadeWords[1] != 0)
                ev.lightFlags |= 0x40;
            if (r->lightPass && r->notShadowMode3)
                ev.lightFlags |= 0x20;
            if (ev.rndrLightCount < 32)
                ev.rndrLights[ev.rndrLightCount++] = r;
        }
    }
    b.cursor = uint32_t(cursor - base);
}

}  // namespace

uint32_t QoRndrFrameHandOver() {
    QoRenderBuffer& b = QoRenderBufferRecord;
    const uint32_t before = b.cursor;
    QoRndrFrameBufBeginBlock(0);
    QoRndrHandOverRecord& h = QoRndrHandOver;
    h.timeStep = QoFrameTime;
    // The frame's record table, for the render side.
    static_assert(sizeof h.frameRecords == sizeof QoDrawListFrameState.frameRecords);
    std::memcpy(h.frameRecords, QoDrawListFrameState.frameRecords, sizeof h.frameRecords);
    h.frameRecordCount = kQoDrawListFrameRecords;
    QoRndrPassHandOver();
    for (int32_t v = 0; v < kQoEngineViews; ++v) {
        QoEngineView& ev = QoEngineViews[v];
        ev.forwardLights[0] = ev.forwardLights[1] = nullptr;
        ev.rndrLightCount = 0;
        ev.lightShadows = 0;
        ev.lightFlags = 0;
        if (v > 0 && !ev.active)
            break;  // later views are not processed
        if (v < kQoViews)
            RndrHandOverViewLights(v);
    }
    QoRndrFrameBufEndBlock();
    h.bytes = b.cursor > before ? b.cursor - before : 0;
    return h.bytes;
}
