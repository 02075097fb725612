#include "physics/pholmpool.h"

#include "physics/dynamics/character.h"
#include "physics/dynamics/contactjoint.h"

#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qoheap.h"

#include <sanitizer/asan_interface.h>

#include <atomic>

namespace {

constexpr uint32_t kPholmPoolChunkBytes = 64 * 1024;

// A chunk starts with this header, rounded to 16 bytes; its blocks follow.
struct PholmPoolChunk {
    PholmPoolChunk* next;
};
constexpr uint32_t kPholmPoolChunkHeader = 16;

struct PholmPoolFree {
    PholmPoolFree* next;
};

// Contact-joint blocks: the joint's size rounded up to the pool's 16 bytes.
constexpr uint32_t kPholmPoolContactJointBytes = uint32_t((sizeof(ContactJoint) + 15) / 16 * 16);

// Character-body blocks: a Character's pool class, so that a block the list
// does not have comes from that class.
constexpr uint32_t kPholmPoolCharacterClass = PholmPoolClassOf(sizeof(Character));
constexpr uint32_t kPholmPoolCharacterBytes =
    uint32_t(PholmPoolClassBytes(kPholmPoolCharacterClass));

struct PholmPoolState {
    PholmPoolFree* heads[kPholmPoolClasses];
    PholmPoolFree* contactJoints;    // the contact-joint free list
    PholmPoolFree* characterBodies;  // the character-body free list
    PholmPoolChunk* chunks;
    uintptr_t cursor;  // free part of the newest chunk
    uintptr_t end;
    PholmPoolLargeAllocFn largeAlloc;
    PholmPoolLargeFreeFn largeFree;
    uint32_t allocCount;
};

void* pholmpoolDefaultLargeAlloc(uint32_t size) { return QoMemAlloc(size); }
void pholmpoolDefaultLargeFree(void* block, uint32_t) { QoMemFree(block); }

constinit PholmPoolState g_pholmPool = {
    {}, nullptr, nullptr, nullptr, 0, 0, pholmpoolDefaultLargeAlloc, pholmpoolDefaultLargeFree, 0};
constinit std::atomic<int32_t> g_pholmLockIndex{0};

int32_t pholmpoolLockIndex() {
    int32_t index = g_pholmLockIndex.load(std::memory_order_acquire);
    if (index != 0)
        return index;
    int32_t made = QoCritSectCreate("PholmPool");
    if (!g_pholmLockIndex.compare_exchange_strong(index, made, std::memory_order_acq_rel)) {
        QoCritSectDestroy(made);  // another thread was first
        return index;
    }
    return made;
}

// Pushes the block on a free list; the whole block is poisoned.
void pholmpoolPushOn(PholmPoolFree** head, void* block, uint64_t bytes) {
    auto* node = static_cast<PholmPoolFree*>(block);
    node->next = *head;
    *head = node;
    ASAN_POISON_MEMORY_REGION(block, bytes);
}

void pholmpoolPush(void* block, uint32_t sizeClass) {
    pholmpoolPushOn(&g_pholmPool.heads[sizeClass], block, PholmPoolClassBytes(sizeClass));
}

// Reads the link of a free (poisoned) block; the read is not checked, so
// nothing about the block's poisoning changes.
__attribute__((no_sanitize("address"))) PholmPoolFree* pholmpoolReadLink(
    const PholmPoolFree* node) {
    return node->next;
}

// Pops a block off a free list, unpoisoned; null when the list is empty.
PholmPoolFree* pholmpoolPopOn(PholmPoolFree** head, uint64_t bytes) {
    PholmPoolFree* node = *head;
    if (node) {
        *head = pholmpoolReadLink(node);
        ASAN_UNPOISON_MEMORY_REGION(node, bytes);
    }
    return node;
}

// A new chunk; what is left of the old one goes to the free list of the
// largest class it holds.
bool pholmpoolRefill() {
    uintptr_t left = g_pholmPool.end - g_pholmPool.cursor;
    void* raw = QoMemAlloc(kPholmPoolChunkBytes);
    if (!raw)
        return false;
    if (left >= 16) {
        ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(g_pholmPool.cursor), left);
        pholmpoolPush(reinterpret_cast<void*>(g_pholmPool.cursor), uint32_t(left / 16 - 1));
    }
    auto* chunk = static_cast<PholmPoolChunk*>(raw);
    chunk->next = g_pholmPool.chunks;
    g_pholmPool.chunks = chunk;
    g_pholmPool.cursor = reinterpret_cast<uintptr_t>(raw) + kPholmPoolChunkHeader;
    g_pholmPool.end = reinterpret_cast<uintptr_t>(raw) + kPholmPoolChunkBytes;
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(g_pholmPool.cursor),
                              g_pholmPool.end - g_pholmPool.cursor);
    return true;
}

void* pholmpoolCarve(uint32_t bytes) {
    if (g_pholmPool.end - g_pholmPool.cursor < bytes && !pholmpoolRefill())
        return nullptr;
    void* block = reinterpret_cast<void*>(g_pholmPool.cursor);
    g_pholmPool.cursor += bytes;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
}

}  // namespace

void PholmLock_Enter() { QoCritSectEnter(pholmpoolLockIndex(), 1); }

void PholmLock_Leave() { QoCritSectLeave(pholmpoolLockIndex()); }

void* PholmPool_Alloc(uint32_t sizeClass) {
    const uint64_t bytes = PholmPoolClassBytes(sizeClass);
    if (bytes > UINT32_MAX)
        return nullptr;
    PholmLock_Enter();
    void* block;
    if (sizeClass < kPholmPoolClasses) {
        block = pholmpoolPopOn(&g_pholmPool.heads[sizeClass], bytes);
        if (!block)
            block = pholmpoolCarve(uint32_t(bytes));
    } else {
        block = g_pholmPool.largeAlloc(uint32_t(bytes));
    }
    if (block)
        ++g_pholmPool.allocCount;
    PholmLock_Leave();
    return block;
}

void PholmPool_Free(void* block, uint32_t sizeClass) {
    if (!block)
        return;
    PholmLock_Enter();
    if (sizeClass < kPholmPoolClasses)
        pholmpoolPush(block, sizeClass);
    else
        g_pholmPool.largeFree(block, uint32_t(PholmPoolClassBytes(sizeClass)));
    PholmLock_Leave();
}

namespace {

// A block of a fixed-size free list under the physics lock, counted; with
// `carve`, a list without one gives a new block carved from the pool instead
// (null when nothing is left), else null.
void* pholmpoolTake(PholmPoolFree** head, uint32_t bytes, bool carve) {
    PholmLock_Enter();
    void* block = pholmpoolPopOn(head, bytes);
    if (!block && carve)
        block = pholmpoolCarve(bytes);
    if (block)
        ++g_pholmPool.allocCount;
    PholmLock_Leave();
    return block;
}

// Puts a block on a fixed-size free list under the physics lock; null does
// nothing.
void pholmpoolGive(PholmPoolFree** head, void* block, uint32_t bytes) {
    if (!block)
        return;
    PholmLock_Enter();
    pholmpoolPushOn(head, block, bytes);
    PholmLock_Leave();
}

}  // namespace

void* PholmContactJoint_Alloc() {
    return pholmpoolTake(&g_pholmPool.contactJoints, kPholmPoolContactJointBytes, true);
}

void PholmContactJoint_Free(void* block) {
    pholmpoolGive(&g_pholmPool.contactJoints, block, kPholmPoolContactJointBytes);
}

void* PholmCharacterBody_Alloc() {
    void* block = pholmpoolTake(&g_pholmPool.characterBodies, kPholmPoolCharacterBytes, false);
    return block ? block : PholmPool_Alloc(kPholmPoolCharacterClass);
}

void PholmCharacterBody_Free(void* block) {
    pholmpoolGive(&g_pholmPool.characterBodies, block, kPholmPoolCharacterBytes);
}

uint32_t PholmCharacterBody_FreeCount() {
    uint32_t count = 0;
    for (PholmPoolFree* n = g_pholmPool.characterBodies; n; n = pholmpoolReadLink(n))
        ++count;
    return count;
}

uint32_t PholmPool_FreeBytes() {
    uint32_t total = 0;
    for (uint32_t c = 0; c < kPholmPoolClasses; ++c)
        for (PholmPoolFree* n = g_pholmPool.heads[c]; n; n = pholmpoolReadLink(n))
            total += uint32_t(PholmPoolClassBytes(c));
    for (PholmPoolFree* n = g_pholmPool.contactJoints; n; n = pholmpoolReadLink(n))
        total += kPholmPoolContactJointBytes;
    return total + PholmCharacterBody_FreeCount() * kPholmPoolCharacterBytes;
}

uint32_t PholmPool_AllocCount() { return g_pholmPool.allocCount; }

void PholmPool_SetLargeBlockHooks(PholmPoolLargeAllocFn alloc, PholmPoolLargeFreeFn free) {
    PholmLock_Enter();
    g_pholmPool.largeAlloc = alloc ? alloc : pholmpoolDefaultLargeAlloc;
    g_pholmPool.largeFree = free ? free : pholmpoolDefaultLargeFree;
    PholmLock_Leave();
}

void PholmInit(PholmPoolLargeAllocFn alloc, PholmPoolLargeFreeFn free) {
    PholmPool_SetLargeBlockHooks(alloc, free);
}

void PholmPool_ResetForTests() {
    PholmLock_Enter();
    for (PholmPoolChunk* c = g_pholmPool.chunks; c;) {
        PholmPoolChunk* next = c->next;
        ASAN_UNPOISON_MEMORY_REGION(c, kPholmPoolChunkBytes);
        QoMemFree(c);
        c = next;
    }
    g_pholmPool = {
        {}, nullptr, nullptr, nullptr, 0, 0, pholmpoolDefaultLargeAlloc, pholmpoolDefaultLargeFree,
        0};
    PholmLock_Leave();
}
