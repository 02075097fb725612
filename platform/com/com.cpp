/*
 * Keeps an initialisation count for each thread and one process-wide list of class ids with their
 * factories. createInstance() checks the calling thread's count, looks the class up in the list
 * and runs the factory it finds. The list is guarded by its mutex, while the count is thread-local
 * and needs no lock. One thread's initialize() therefore does not let another create objects.
 */
#include "platform/com.h"

#include "platform/audio.h"
#include "platform/com_wmi.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace plat::com {
namespace {

thread_local int t_initCount = 0;

struct Registry {
    std::mutex lock;
    std::vector<std::pair<Guid, Factory>> classes;
};

Registry& registry() {
    // Built on first use, so classes can be registered even from static initialisers.
    static Registry r;
    return r;
}

}  // namespace

bool operator==(const Guid& a, const Guid& b) {
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

Result initialize(int) { return t_initCount++ == 0 ? kOk : kFalse; }

void uninitialize() {
    if (t_initCount > 0)
        --t_initCount;
}

int initCount() { return t_initCount; }

void registerClass(const Guid& clsid, Factory factory) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Registering an id again replaces its factory, so each id is listed at most once.
    for (auto& c : r.classes) {
        if (c.first == clsid) {
            c.second = factory;
            return;
        }
    }
    r.classes.emplace_back(clsid, factory);
}

void unregisterClass(const Guid& clsid) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (size_t i = 0; i < r.classes.size(); ++i) {
        if (r.classes[i].first == clsid) {
            r.classes.erase(r.classes.begin() + long(i));
            return;
        }
    }
}

void clearRegistry() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.classes.clear();
}

Result createInstance(const Guid& clsid, const Guid& iid, Object** out) {
    if (!out)
        return kInvalidArg;
    *out = nullptr;
    if (t_initCount == 0)
        return kNotInitialised;
    Factory factory = nullptr;
    {
        // The lock ends before the factory runs: the mutex is not recursive, and a factory that
        // itself registers or creates a class would otherwise deadlock.
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (auto& c : r.classes)
            if (c.first == clsid)
                factory = c.second;
    }
    // The platform's own classes, unless a registered class stands in for them.
    if (!factory && clsid == audio::kClsidEngine)
        factory = audio::engineFactory;
    if (!factory)
        return kClassNotRegistered;
    Object* o = factory(iid);
    if (!o)
        return kNoInterface;
    *out = o;
    return kOk;
}

Result setProxyBlanket(Object* proxy, uint32_t, uint32_t, uint32_t, uint32_t) {
    return proxy ? kOk : kInvalidArg;
}

}  // namespace plat::com
