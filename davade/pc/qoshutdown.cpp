#include "davade/pc/qoshutdown.h"

constinit int32_t g_qoQuitting = 0;

namespace {

constinit QoShutdownHook g_shutdownHook = nullptr;

}  // namespace

void QoShutdown() {
    g_qoQuitting = 1;
    if (g_shutdownHook)
        g_shutdownHook();
}

QoShutdownHook QoSetShutdownHook(QoShutdownHook hook) {
    QoShutdownHook previous = g_shutdownHook;
    g_shutdownHook = hook;
    return previous;
}

void QoShutdownResetForTests() {
    g_qoQuitting = 0;
    g_shutdownHook = nullptr;
}
