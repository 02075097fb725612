/*
 * Decides once per frame whether edge anti-aliasing runs, and brackets filter drawing between
 * scene begins, with texture and stream slots 0 to 3 emptied at the end.
 */
#include "davade/qo3d/qopostframe.h"

#include "davade/pc/pcsettings.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qoscenetargets.h"

constinit int32_t QoRndrSceneState = 0;
constinit uint8_t QoFilterTimeSwitch = 0;

void QoPostFilterFrameBegin() {
    const PCSettings& p = g_pcSettings;
    QoPostEdgeAAFrameFlag =
        (QoPostEffectOptions & QO_POSTFX_EDGEAA) && p.EdgeAAEnabled && p.edgeAAAvailable ? 1 : 0;
}

void QoRndrFrameFilters() { QoRndrBeginScene(); }

void QoRndrFiltersEnd() {
    for (uint32_t i = 0; i < 4; ++i) {
        QoD3DSetTexture(i, nullptr);
        QoD3DSetStreamSource(i, nullptr, 0, 0);
    }
    // Comes after the unbinds, which still go through the cache it resets.
    QoRndrStateCacheReset();
    QoRndrBeginScene();
}

void QoPostFrameResetForTests() {
    QoRndrSceneState = 0;
    QoFilterTimeSwitch = 0;
}
