// The table is a constant-initialised slot pool, so it exists before any code
// runs and locks made by early start-up code are never cleared again. Each
// entry holds the storage of a recursive mutex, which is built when the lock
// is created and torn down when it is destroyed.
#include "davade/qocore/qocritsect.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobitpool.h"
#include "platform/os.h"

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

LockEntry* entryFor(int32_t index) {
    return index >= 1 && index <= kQoCritSectCount ? g_locks.At(index - 1) : nullptr;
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
    return g_locks.IndexOf(e) + 1;
}

void QoCritSectDestroy(int32_t index) {
    std::lock_guard<std::mutex> guard(g_tableGuard);
    LockEntry* e = entryFor(index);
    if (!e || !g_locks.IsUsed(index - 1))
        return;
    e->mutex()->~RecursiveMutex();
    e->name = nullptr;
    g_locks.Free(e);
}

int32_t QoCritSectEnter(int32_t index, int32_t) {
    LockEntry* e = entryFor(index);
    if (!e)
        return 0;
    e->mutex()->enter();
    return 1;
}

int32_t QoCritSectLeave(int32_t index) {
    if (LockEntry* e = entryFor(index))
        e->mutex()->leave();
    return index;
}
