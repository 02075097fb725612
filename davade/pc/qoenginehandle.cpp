/*
 * Hands out numbered handles from a fixed table, where a handle is its slot's index plus one, so 0
 * stays free to mean failure. Creation takes the lowest free slot, and only the test reset frees
 * slots.
 */
#include "davade/pc/qoenginehandle.h"

#include "davade/pc/qoreport.h"

namespace {

struct QoEngineHandleSlot {
    int32_t inUse;
    int32_t argument;
};
constinit QoEngineHandleSlot QoEngineHandle_slots[kQoEngineHandlesMax] = {};

}  // namespace

int32_t QoEngineHandleCreate(int32_t argument) {
    for (int32_t i = 0; i < kQoEngineHandlesMax; ++i) {
        QoEngineHandleSlot& s = QoEngineHandle_slots[i];
        if (!s.inUse) {
            s = {1, argument};
            return i + 1;
        }
    }
    QoWarning("engine handles: all %d in use\n", int(kQoEngineHandlesMax));
    return 0;
}

int32_t QoEngineHandleArgument(int32_t handle) {
    // The range test runs first, so the index handle - 1 stays within 0 to 15.
    if (handle < 1 || handle > kQoEngineHandlesMax || !QoEngineHandle_slots[handle - 1].inUse)
        return -1;
    return QoEngineHandle_slots[handle - 1].argument;
}

int32_t QoEngineHandlesLive() {
    int32_t n = 0;
    for (const QoEngineHandleSlot& s : QoEngineHandle_slots)
        n += s.inUse ? 1 : 0;
    return n;
}

void QoEngineHandlesResetForTests() {
    for (QoEngineHandleSlot& s : QoEngineHandle_slots)
        s = {};
}
