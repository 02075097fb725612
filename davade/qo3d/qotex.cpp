#include "davade/qo3d/qotex.h"

namespace {

constinit QoTexHooks g_hooks = {};

}  // namespace

QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end) {
    return g_hooks.loadToArena ? g_hooks.loadToArena(path, cursor, end) : nullptr;
}

void QoTexSetHooks(const QoTexHooks* hooks) { g_hooks = hooks ? *hooks : QoTexHooks{}; }
