/*
 * Fills a fixed table from slot 0 upwards, with the count serving as both its length and the next
 * free slot.
 */
#include "davade/qocore/qomsghook.h"

#include "davade/pc/qoreport.h"

constinit QoMessageHook QoMessageHooks[kQoMessageHookMax] = {};
constinit int32_t QoMessageHookCount = 0;

int32_t QoAddMessageHook(QoMessageHook hook) {
    if (!hook)
        return 0;
    if (QoMessageHookCount >= kQoMessageHookMax) {
        QO_WARNING("message hook table full (%d hooks)", int(kQoMessageHookMax));
        return 0;
    }
    // Duplicates are not looked for, so adding one hook twice takes two slots.
    QoMessageHooks[QoMessageHookCount++] = hook;
    return 1;
}

void QoMessageHooksResetForTests() {
    for (QoMessageHook& hook : QoMessageHooks)
        hook = nullptr;
    QoMessageHookCount = 0;
}
