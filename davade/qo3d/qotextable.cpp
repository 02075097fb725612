/*
 * Lookup and insertion both treat a null texture pointer as the one mark of a free entry, so
 * clearing an entry is enough to let its handle be given out again.
 */
#include "davade/qo3d/qotextable.h"

#include <cstring>

namespace {

constinit QoTexTableEntry g_texTable[kQoTexTableSize] = {};

}  // namespace

int32_t QoTexTableAdd(QoTexture* texture, const uint8_t* identity, uint32_t age) {
    if (!texture)
        return 0;
    for (int32_t i = 0; i < kQoTexTableSize; ++i) {
        QoTexTableEntry& e = g_texTable[i];
        if (e.texture)
            continue;
        e = QoTexTableEntry{};
        e.texture = texture;
        e.refCount = 1;
        // Without an identity the sixteen bytes stay zero from the clear above, and the -1 keeps
        // them from matching.
        e.identityValid = identity ? 0 : -1;
        if (identity)
            std::memcpy(e.identity, identity, sizeof e.identity);
        e.age = age;
        return i + 1;
    }
    return 0;
}

QoTexTableEntry* QoTexTableEntryOf(int32_t handle) {
    if (handle <= 0 || handle > kQoTexTableSize)
        return nullptr;
    QoTexTableEntry& e = g_texTable[handle - 1];
    return e.texture ? &e : nullptr;
}

void QoTexTableResetForTests() {
    for (QoTexTableEntry& e : g_texTable)
        e = QoTexTableEntry{};
}
