#include "davade/pc/qoframedebug.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qodebugpanels.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qopostexposure.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qooverlay.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofilestats.h"

#include <cstddef>

namespace {

// Whether the render thread timed a frame since the last exchange. The frame
// end may come round again before the render thread took the frame handed
// over last; the bars then keep showing the last finished frame (and the
// next exchange reads both frames' sections).
bool FrameDebugRendered() {
    if (!QoRenderThreadRunning())
        return true;
    const QoTimeBarSet* set = QoTimeBarTable[0];
    if (!set || set->columns <= kQoTimeBarRenderColumn)
        return true;
    const QoTimeBarSection& s = set->sections[kQoTimeBarRenderColumn];
    return s.pairs[1 - s.selector] > 0;
}

}  // namespace

void QoFrameDebugPass() {
    const bool frameBar = QoTimeBarMode != 0 || QoTimeBarOverBudget;
    if (!frameBar && !g_qoMemTree.display && !QoFileStatsOn() && QoOcclusionPanelHidden &&
        !QoExposurePanelShown)
        return;
    if (frameBar) {
        QoRndrDeviceLock();
        if (FrameDebugRendered())
            QoTimeBarSwap(-1, 0);
        QoRndrDeviceUnlock();
        QoTimeBarDraw(-1);
    }
    QoMemTreeDraw(&g_qoMemTree);
    QoFileStatsDraw();
    QoOcclusionPanelDraw(&QoOcclusionMgr);
    if (QoExposurePanelShown) {
        // The render thread's main filter fills the record as it draws: the
        // panel shows a copy taken between its frames.
        QoRndrDeviceLock();
        const QoMainFilterExposure exposure = QoMainExposure;
        QoRndrDeviceUnlock();
        QoExposurePanelDraw(&exposure);
    }
    const int32_t pass = QoRndrPassOpen();
    if (pass >= 0)
        QoRndrPassPlace(pass, 0, kQoViewSlotOverlay);
}

bool QoDebugSwitchWord(const char* word) {
    if (!word)
        return false;
    constexpr char kTimeBars[] = "-TimeBars:";
    constexpr size_t kTimeBarsLength = sizeof kTimeBars - 1;
    if (QoStrIStr(word, kTimeBars) == word) {
        const char* n = word + kTimeBarsLength;
        if (n[0] >= '0' && n[0] <= '4' && n[1] == '\0') {
            QoTimeBarMode = n[0] - '0';
            QoTimeBarFrameBarOn = QoTimeBarFrameBarOn || QoTimeBarMode != 0;
        }
    } else if (QoStrICmp(word, "-OverBudget") == 0) {
        QoTimeBarOverBudget = 1;
        QoTimeBarFrameBarOn = true;
    } else if (QoStrICmp(word, "-FileStats") == 0) {
        QoFileStatsSetOn(true);
    } else if (QoStrICmp(word, "-MemViewer") == 0) {
        g_qoMemTree.display = 1;
        g_qoMemTree.enabled = 1;
    } else if (QoStrICmp(word, "-OcclusionPanel") == 0) {
        QoOcclusionPanelHidden = 0;
    } else if (QoStrICmp(word, "-Occluders") == 0) {
        QoOcclusionPanelHidden = 0;
        QoOccluderDisplayOn = 1;
    } else if (QoStrICmp(word, "-ExposurePanel") == 0) {
        QoExposurePanelShown = 1;
    } else {
        return false;
    }
    return true;
}

void QoFrameDebugResetForTests() {
    QoOverlayResetForTests();
    QoDebugPanelsResetForTests();
    QoFileStatsSetOn(false);
    g_qoMemTree.display = 0;
}
