// The program's static objects are built by one explicit construction list,
// run in order before the entry point, never by the cross-file order of C++
// statics. Each step builds its object and registers its exit action right
// after; the exit actions run last registered first, after the entry point
// returns. Steps take nothing from the engine pools and open no file, thread,
// window or device.
//
// Test programs never run a list unless a test does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// One step of a construction list. A step without a build function only keeps
// its object's place in the order until the object's owner fills it.
struct QoStaticInitStep {
    const char* name;
    void (*build)();
};

constexpr int32_t kQoStaticExitCapacity = 128;

// Runs the steps in order. False, with nothing built, when a list has already
// been run and its exit actions have not.
bool QoStaticInitRun(const QoStaticInitStep* steps, int32_t count);
// Registers an exit action. Past the table's capacity the action is refused
// with a severe warning and false.
bool QoStaticExitAdd(const char* name, void (*action)());
// Runs the registered exit actions, last registered first, and forgets them.
void QoStaticExitRun();
int32_t QoStaticExitCount();

// Called with (name, 1) after each step with a build function has run and
// with (name, 0) before each exit action; null for none.
using QoStaticInitTrace = void (*)(const char* name, int32_t built);
void QoStaticInitSetTrace(QoStaticInitTrace trace);

// Forgets the exit actions without running them, and the trace.
void QoStaticInitResetForTests();

// Storage for one static object built by a construction-list step. Constant-
// initialised and trivially destructible: the object exists only between
// Build and Destroy.
template <class T>
class QoStaticSlot {
public:
    constexpr QoStaticSlot() = default;
    template <class... Args>
    T* Build(Args&&... args) {
        if (built)
            Destroy();
        T* object = ::new (static_cast<void*>(storage)) T(std::forward<Args>(args)...);
        built = true;
        return object;
    }
    void Destroy() {
        if (built)
            Get()->~T();
        built = false;
    }
    T* Get() { return built ? std::launder(reinterpret_cast<T*>(storage)) : nullptr; }
    bool IsBuilt() const { return built; }

private:
    alignas(T) unsigned char storage[sizeof(T)] = {};
    bool built = false;
};
