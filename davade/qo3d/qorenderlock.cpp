/*
 * Creates three critical sections on the first call with a valid number, then enters or leaves one
 * or all of them through the indices kept here.
 */
#include "davade/qo3d/qorenderlock.h"

#include "davade/qocore/qocritsect.h"

#include <mutex>

namespace {

// Written only inside the call_once, which every caller passes before reading, so the reads need
// no lock of their own.
constinit int32_t g_renderLocks[kQoRenderLockCount] = {};
constinit std::once_flag g_renderLockCreated;

void renderLockCreateAll() {
    std::call_once(g_renderLockCreated, [] {
        static const char* const kNames[kQoRenderLockCount] = {"QoRenderLock0", "QoRenderLock1",
                                                               "QoRenderLock2"};
        for (int32_t i = 0; i < kQoRenderLockCount; ++i) {
            g_renderLocks[i] = QoCritSectCreate(kNames[i]);
            if (!g_renderLocks[i])
                g_renderLocks[i] = 1;
        }
    });
}

void renderLockApply(int32_t lock, int32_t enter) {
    if (enter)
        QoCritSectEnter(g_renderLocks[lock]);
    else
        QoCritSectLeave(g_renderLocks[lock]);
}

}  // namespace

void QoRenderLock(int32_t lock, int32_t enter) {
    // Checked before creation, so a number out of range neither makes the locks nor indexes the
    // array.
    if (lock < -1 || lock >= kQoRenderLockCount)
        return;
    renderLockCreateAll();
    if (lock >= 0) {
        renderLockApply(lock, enter);
    } else if (enter) {
        for (int32_t i = 0; i < kQoRenderLockCount; ++i)
            renderLockApply(i, 1);
    } else {
        for (int32_t i = kQoRenderLockCount - 1; i >= 0; --i)
            renderLockApply(i, 0);
    }
}
