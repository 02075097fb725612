/*
 * Loads a texture file into a caller's memory window, through an installed hook or else the DDS
 * loader.
 */
#include "davade/qo3d/qotex.h"

namespace {

constinit QoTexHooks g_texHooks = {};

}  // namespace

QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end) {
    if (g_texHooks.loadToArena)
        return g_texHooks.loadToArena(path, cursor, end);
    if (!path || !cursor || !end)
        return nullptr;
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The first test catches an address that wrapped while rounding up; the second must precede
    // the subtraction, which is unsigned.
    if (at < *cursor || at > *end || *end - at < sizeof(QoTexture))
        return nullptr;
    const int32_t handle = QoTexLoadDDSFile(path);
    auto* texture = reinterpret_cast<QoTexture*>(at);
    if (!handle || !QoTexDetachDDS(handle, texture))
        return nullptr;
    *cursor = at + sizeof(QoTexture);
    return texture;
}

void QoTexSetHooks(const QoTexHooks* hooks) { g_texHooks = hooks ? *hooks : QoTexHooks{}; }
