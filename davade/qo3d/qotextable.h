// The engine's texture table: handle n (1-based) names entry n - 1, which
// points to a texture record and carries the texture's reference count, its
// 16-byte identity (taking part in sharing only while identityValid is not
// negative) and its age stamp (a larger stamp is newer). The texture loaders
// fill it.
#pragma once

#include <cstdint>

struct QoTexture;

constexpr int32_t kQoTexTableSize = 2048;

struct QoTexTableEntry {
    QoTexture* texture;  // null: a free entry
    int32_t refCount;
    uint8_t identity[16];
    int32_t identityValid;
    uint32_t age;
};

// Puts the record into the first free entry with one reference, the identity
// (none: -1 in identityValid) and the age stamp; the handle, 0 when the table
// is full or the record is null.
int32_t QoTexTableAdd(QoTexture* texture, const uint8_t* identity, uint32_t age);
// The entry of a handle; null for a handle outside the table or a free entry.
QoTexTableEntry* QoTexTableEntryOf(int32_t handle);
// Every entry free.
void QoTexTableResetForTests();
