/*
 * Holds one screen-sized render texture and fills it from a finished frame on request. The request
 * is an atomic flag that one thread sets and the frame end takes and clears in one exchange, so
 * several requests before a frame end give one copy. The texture must be created first; its
 * pointer and handle are set together once the texture table has taken it.
 */
#include "davade/qo3d/qostilltex.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotextable.h"

#include <atomic>

namespace {

constinit QoTexture* g_stillTex = nullptr;
constinit int32_t g_stillTexHandle = 0;
constinit std::atomic<int32_t> g_stillTexRequest{0};
constinit std::atomic<uint32_t> g_stillTexCopies{0};

}  // namespace

int32_t QoStillTexCreate(uintptr_t*, uintptr_t) {
    if (g_stillTex)
        return g_stillTexHandle;
    if (!QoDevice || !QoDevice->device || QoScreenWidth <= 0 || QoScreenHeight <= 0)
        return 0;
    QoTexture* texture = QoRndrCreateRenderTexture(
        QoScreenWidth, QoScreenHeight, 1, kQoTexUsageRenderTarget, kQoTexFormatArgbTarget, nullptr);
    if (!texture)
        return 0;
    const int32_t handle = QoTexTableAdd(texture, nullptr, 0);
    if (handle <= 0)
        return 0;
    g_stillTex = texture;
    g_stillTexHandle = handle;
    return handle;
}

QoTexture* QoStillTexGet() { return g_stillTex; }
int32_t QoStillTexHandle() { return g_stillTexHandle; }

void QoStillTexRequestCopy() { g_stillTexRequest.store(1, std::memory_order_release); }

uint32_t QoStillTexCopies() { return g_stillTexCopies.load(std::memory_order_acquire); }

void QoStillTexFrameEnd() {
    // The exchange comes first in the test, so a request made before the texture exists is used
    // up, not kept.
    if (!g_stillTexRequest.exchange(0, std::memory_order_acq_rel) || !g_stillTex)
        return;
    if (QoDevice && QoDevice->device && plat::succeeded(QoRndrReadbackTexture(g_stillTex, 0)))
        g_stillTexCopies.fetch_add(1, std::memory_order_acq_rel);
}

void QoStillTexResetForTests() {
    g_stillTex = nullptr;
    g_stillTexHandle = 0;
    g_stillTexRequest.store(0);
    g_stillTexCopies.store(0);
}
