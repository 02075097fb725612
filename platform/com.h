// Component services: per-thread initialisation counts and a registry of
// creatable classes. No system classes are registered here: a class nobody
// registered cannot be created, which callers treat as "not available". The
// platform's own sound engine (plat::audio::kClsidEngine) is always
// creatable. Tests register fakes, which take precedence.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat::com {

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFalse = 1;  // already initialised on this thread
constexpr Result kNotInitialised = int32_t(0x800401F0u);
constexpr Result kClassNotRegistered = int32_t(0x80040154u);
constexpr Result kNoInterface = int32_t(0x80004002u);
constexpr Result kInvalidArg = int32_t(0x80070057u);

inline bool succeeded(Result r) { return r >= 0; }

constexpr int kApartmentThreaded = 0x2;
constexpr int kMultiThreaded = 0x0;

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
bool operator==(const Guid& a, const Guid& b);

// Reference-counted object handed out by createInstance().
class Object {
public:
    virtual ~Object() = default;
    uint32_t addRef() { return ++refs_; }
    uint32_t release() {
        uint32_t n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

private:
    std::atomic<uint32_t> refs_{1};
};

// Initialisation of the calling thread: the first call gives kOk, later ones
// kFalse; each successful call is matched by one uninitialize().
Result initialize(int model);
void uninitialize();
int initCount();  // of the calling thread

// Factory of a registered class: returns a new object supporting `iid`, or null.
using Factory = Object* (*)(const Guid& iid);
void registerClass(const Guid& clsid, Factory factory);
void unregisterClass(const Guid& clsid);
void clearRegistry();

// Creates an object of a registered class. The calling thread must be
// initialised. On success *out holds an object with one reference.
Result createInstance(const Guid& clsid, const Guid& iid, Object** out);

// ---------------------------------------------------------------------------
// Game Explorer: the parental-control service that says whether the current
// user may play a game. Nothing registers it, so creating it fails.

constexpr Guid kClsidGameExplorer = {
    0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};
constexpr Guid kIidGameExplorer = {
    0x5A0B1C07, 0x0D7F, 0x4E2B, {0x8C, 0x41, 0x6E, 0x2D, 0x90, 0x17, 0xB3, 0x55}};

class GameExplorer : public Object {
public:
    // `path` is the game's program path (UTF-16, terminated). Sets
    // *hasAccess (1 when the user may play) and returns the call's result.
    virtual Result verifyAccess(const char16_t* path, int32_t* hasAccess) = 0;
};

}  // namespace plat::com
