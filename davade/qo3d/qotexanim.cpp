#include "davade/qo3d/qotexanim.h"

namespace {

constinit QoTexAnimHooks g_texAnimHooks = {};

}  // namespace

int32_t QoScriptFileLoad(const char* path, uintptr_t* cursor, uintptr_t end, int32_t frameRate) {
    return g_texAnimHooks.scriptFileLoad ? g_texAnimHooks.scriptFileLoad(path, cursor, end, frameRate) : 0;
}

void QoTexAnimSetHooks(const QoTexAnimHooks* hooks) { g_texAnimHooks = hooks ? *hooks : QoTexAnimHooks{}; }
