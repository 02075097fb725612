// The editor class registry: the record of every class the editors know,
// registered once at start-up by the class's editor helper.
//
// Only registration and the lookup by name are here yet; the class records
// carry what registration gives them (name, class interface, flags, parent or
// layer name, category). The registry holds at most kEdClassRegistryMax
// classes; registering more is refused and reported.
#pragma once

#include <cstdint>

class EdClassInterface;

constexpr int32_t kEdClassRegistryMax = 256;

class EdClassInfo {
public:
    const char* name = nullptr;
    EdClassInterface* classInterface = nullptr;
    uint32_t flags = 0;
    const char* parent = nullptr;  // parent class or layer name, null for none
    const char* category = nullptr;
};

class EdClassRegistry {
public:
    // Appends a class record; the strings are kept, not copied. Null (and
    // reported) when the registry is full or the name is null.
    EdClassInfo* RegisterClass(const char* name, EdClassInterface* classInterface, uint32_t flags,
                               const char* parent, const char* category);
    // The class of that name, compared without regard to case; null when
    // there is none.
    EdClassInfo* FindClass(const char* name);

    EdClassInfo classes[kEdClassRegistryMax];
    int32_t count = 0;
};
extern EdClassRegistry g_edClassRegistry;

void EdClassRegistryResetForTests();
