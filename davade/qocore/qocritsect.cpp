// The table is a constant-initialised slot pool, so it exists before any code
// runs and locks made by early start-up code are never cleared again. Each
// entry holds the storage of a recursive mutex, which is built when the lock
// is created and torn down when it is destroyed.
#include "davade/qocore/qocritsect.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobitpool.h"
#include "platform/os.h"

#include <atomic>
#include <mutex>
#include <new>

namespace {

struct LockEntry {
    alignas(plat::os::RecursiveMutex) unsigned char storage[sizeof(plat::os::RecursiveMutex)];
    const char* name;

    plat::os::RecursiveMutex* mutex() {
        return std::launder(reinterpret_cast<plat::os::RecursiveMutex*>(storage));
    }
};

constinit QoBitPool<LockEntry, kQoCritSectCount> g_locks;
// Creating and destroying locks may happen on any thread; entering and
// leaving never touch the used bits.
constinit std::mutex g_tableGuard;
// Set once an entry's mutex is built and cleared before it is torn down:
// entering and leaving read it without the guard.
constinit std::atomic<uint8_t> g_live[kQoCritSectCount] = {};
// Indices already reported as naming no lock: bit index - 1 for the table's
// indices, the last bit for every index outside the table.
constinit std::atomic<uint64_t> g_reported{0};
static_assert(kQoCritSectCount < 64);

// The lock of a created index; null for index 0 and for every index that
// names no created lock.
LockEntry* liveEntry(int32_t index) {
    if (index < 1 || index > kQoCritSectCount)
        return nullptr;
    if (!g_live[index - 1].load(std::memory_order_acquire))
        return nullptr;
    return g_locks.At(index - 1);
}

// Entering an index that was never created (or has been destroyed) would use
// storage that holds no lock: it runs unlocked, like index 0, and the first
// such use of each index is reported.
void reportNoLock(int32_t index) {
    const int bit = index >= 1 && index <= kQoCritSectCount ? index - 1 : kQoCritSectCount;
    const uint64_t mask = uint64_t(1) << bit;
    if (g_reported.fetch_or(mask) & mask)
        return;
    QO_WARNING("QoCritSectEnter: lock %d was never created; running without a lock", int(index));
}

}  // namespace

int32_t QoCritSectCreate(const char* name) {
    std::lock_guard<std::mutex> guard(g_tableGuard);
    LockEntry* e = g_locks.Alloc();
    if (!e) {
        QO_WARNING("lock table full (%d locks): '%s' runs without a lock", int(kQoCritSectCount),
                   name ? name : "");
        return 0;
    }
    new (e->storage) plat::os::RecursiveMutex();
    e->name = name;
    const int32_t index = g_locks.IndexOf(e) + 1;
    g_live[index - 1].store(1, std::memory_order_release);
    return index;
}

void QoCritSectDestroy(int32_t index) {
    std::lock_guard<std::mutex> guard(g_tableGuard);
    LockEntry* e = liveEntry(index);
    if (!e)
        return;
    g_live[index - 1].store(0, std::memory_order_release);
    e->mutex()->~RecursiveMutex();
    e->name = nullptr;
    g_locks.Free(e);
}

int32_t QoCritSectEnter(int32_t index, int32_t) {
    if (index == 0)
        return 0;
    LockEntry* e = liveEntry(index);
    if (!e) {
        reportNoLock(index);
        return 0;
    }
    e->mutex()->enter();
    return 1;
}

int32_t QoCritSectLeave(int32_t index) {
    if (LockEntry* e = liveEntry(index))
        e->mutex()->leave();
    return index;
}
