// The management-instrumentation classes: a locator that connects to a
// namespace of the system's management objects, whose services enumerate the
// instances of a class, each instance answering its properties by name.
// Nothing registers the locator, so creating it fails ("not available");
// tests may register a fake (platform/com.h, registerClass).
#pragma once

#include "platform/com.h"

#include <cstdint>

namespace plat::com {

constexpr Guid kClsidWbemLocator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
constexpr Guid kIidWbemLocator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

// A property's value: empty, or a string (kept by the object that answered it,
// valid while that object lives).
constexpr uint16_t kVariantEmpty = 0;
constexpr uint16_t kVariantString = 8;
struct Variant {
    uint16_t type = kVariantEmpty;
    const char16_t* text = nullptr;
};

class WbemObject : public Object {
public:
    // kOk with the value; a failure for a property the object does not have.
    virtual Result get(const char16_t* name, Variant* value) = 0;
};

class WbemEnumerator : public Object {
public:
    // Up to `count` objects (each with one reference for the caller) within
    // `timeoutMs`; *returned says how many. kOk when all came, kFalse when
    // fewer (at the end of the enumeration), a failure otherwise.
    virtual Result next(int32_t timeoutMs, uint32_t count, WbemObject** objects,
                        uint32_t* returned) = 0;
};

class WbemServices : public Object {
public:
    virtual Result createInstanceEnum(const char16_t* className, WbemEnumerator** out) = 0;
};

class WbemLocator : public Object {
public:
    // `path` names the namespace, as u"\\\\.\\root\\cimv2".
    virtual Result connectServer(const char16_t* path, WbemServices** out) = 0;
};

// Security settings of a proxy's calls.
constexpr uint32_t kAuthnWinNT = 10;
constexpr uint32_t kAuthzNone = 0;
constexpr uint32_t kAuthnLevelCall = 3;
constexpr uint32_t kImpLevelImpersonate = 3;

// Sets how calls through the proxy authenticate. Calls in this process need
// none: kOk for any object, kInvalidArg for null.
Result setProxyBlanket(Object* proxy, uint32_t authnService, uint32_t authzService,
                       uint32_t authnLevel, uint32_t impersonationLevel);

}  // namespace plat::com
