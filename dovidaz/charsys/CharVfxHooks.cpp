/*
 * Forwards effect calls to one registered table of hooks, with a fallback for each hook left null.
 */
#include "dovidaz/charsys/CharVfxHooks.h"

namespace {
constinit CharVfxHooks g_charVfxHooks = {};
}  // namespace

void CharAnim_SetVfxHooks(const CharVfxHooks* hooks) {
    g_charVfxHooks = hooks ? *hooks : CharVfxHooks{};
}

// Looks at the start hook alone, whatever other hooks are set.
bool CharAnim_HasVfx() { return g_charVfxHooks.start != nullptr; }

int32_t CharAnim_FindVfx(const char* name) {
    return g_charVfxHooks.find && name ? g_charVfxHooks.find(name) : -1;
}

int32_t CharAnim_StartVfx(int32_t def, const QoMtx* matrix) {
    // Without a hook the result is the same -1 as for a failed start.
    return g_charVfxHooks.start ? g_charVfxHooks.start(def, matrix) : -1;
}

void CharAnim_StopVfx(int32_t id) {
    if (g_charVfxHooks.stop)
        g_charVfxHooks.stop(id);
}

void CharAnim_MoveVfx(int32_t id, const QoMtx* matrix) {
    if (g_charVfxHooks.move)
        g_charVfxHooks.move(id, matrix);
}
