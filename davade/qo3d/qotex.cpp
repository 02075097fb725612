#include "davade/qo3d/qotex.h"

#include "davade/qofile/qofileload.h"

namespace {

constinit QoTexHooks g_texHooks = {};

}  // namespace

QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end) {
    if (g_texHooks.loadToArena)
        return g_texHooks.loadToArena(path, cursor, end);
    // Without a hook: a DDS file, its record carved at the cursor and the
    // file read after it; the cursor moves past the record only.
    if (!path || !cursor || !end)
        return nullptr;
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    const uintptr_t file = at + sizeof(QoTexture);
    if (at < *cursor || file < at || file >= *end)
        return nullptr;
    const uintptr_t room = *end - file > 0x7FFFFFFF ? 0x7FFFFFFF : *end - file;
    const int32_t n = QoFileLoad(path, reinterpret_cast<void*>(file), int32_t(room));
    if (n <= 0 || QoFileGetLastLoadStatus() != 0)
        return nullptr;
    auto* texture = reinterpret_cast<QoTexture*>(at);
    if (!QoTexFromDDS(texture, reinterpret_cast<const void*>(file), size_t(n)))
        return nullptr;
    *cursor = file;
    return texture;
}

void QoTexSetHooks(const QoTexHooks* hooks) { g_texHooks = hooks ? *hooks : QoTexHooks{}; }
