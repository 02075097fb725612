#include "davade/qo3d/qotex.h"

namespace {

constinit QoTexHooks g_texHooks = {};

}  // namespace

QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end) {
    return g_texHooks.loadToArena ? g_texHooks.loadToArena(path, cursor, end) : nullptr;
}

void QoTexSetHooks(const QoTexHooks* hooks) { g_texHooks = hooks ? *hooks : QoTexHooks{}; }
