/*
 * Runs a construction list once and keeps a fixed stack of exit actions that is unwound at the
 * end. The ran flag links the two: it blocks a second list until QoStaticExitRun has emptied the
 * stack.
 */
#include "davade/qocore/qostaticinit.h"

#include "davade/pc/qoreport.h"

namespace {

struct QoStaticExit {
    const char* name;
    void (*action)();
};

constinit QoStaticExit g_qoStaticExits[kQoStaticExitCapacity] = {};
constinit int32_t g_qoStaticExitCount = 0;
constinit bool g_qoStaticInitRan = false;
constinit QoStaticInitTrace g_qoStaticInitTrace = nullptr;

}  // namespace

bool QoStaticInitRun(const QoStaticInitStep* steps, int32_t count) {
    if (g_qoStaticInitRan) {
        QO_SEVERE_WARNING("Static construction list run twice\n");
        return false;
    }
    // Set before the first step, so a step that tries to run a list itself is refused.
    g_qoStaticInitRan = true;
    for (int32_t i = 0; steps && i < count; ++i) {
        if (!steps[i].build)
            continue;
        steps[i].build();
        if (g_qoStaticInitTrace)
            g_qoStaticInitTrace(steps[i].name, 1);
    }
    return true;
}

bool QoStaticExitAdd(const char* name, void (*action)()) {
    if (!action)
        return false;
    if (g_qoStaticExitCount >= kQoStaticExitCapacity) {
        QO_SEVERE_WARNING("No room for the exit action of %s\n", name ? name : "(unnamed)");
        return false;
    }
    g_qoStaticExits[g_qoStaticExitCount++] = QoStaticExit{name, action};
    return true;
}

void QoStaticExitRun() {
    while (g_qoStaticExitCount > 0) {
        // The entry is taken off before its action runs, so an action may register another. With
        // three entries, index 2 runs first; one it adds takes index 2 again and runs before index
        // 1.
        const QoStaticExit exit = g_qoStaticExits[--g_qoStaticExitCount];
        g_qoStaticExits[g_qoStaticExitCount] = QoStaticExit{};
        if (g_qoStaticInitTrace)
            g_qoStaticInitTrace(exit.name, 0);
        exit.action();
    }
    // From here a construction list may be run again.
    g_qoStaticInitRan = false;
}

int32_t QoStaticExitCount() { return g_qoStaticExitCount; }

void QoStaticInitSetTrace(QoStaticInitTrace trace) { g_qoStaticInitTrace = trace; }

void QoStaticInitResetForTests() {
    for (QoStaticExit& exit : g_qoStaticExits)
        exit = QoStaticExit{};
    g_qoStaticExitCount = 0;
    g_qoStaticInitRan = false;
    g_qoStaticInitTrace = nullptr;
}
