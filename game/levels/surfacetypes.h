// The terrain surface types: every polygon of a level's terrain carries one of
// 32 surface types, whose row gives its name, friction and flag bits.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kSurfaceTypeCount = 32;

// Surface flag bits.
enum : uint32_t {
    kSurfaceFlagReflect = 0x2,  // reflective floor
};

struct SurfaceType {
    char name[16];   // NUL-padded
    float friction;  // 1.0 = normal
    uint32_t flags;
    int16_t debris;      // debris particle type, -1 none
    uint8_t phobiaKeys;  // one bit per phobia
};
static_assert(sizeof(SurfaceType) == 28 && offsetof(SurfaceType, flags) == 20);

extern SurfaceType SurfaceTypeTable[kSurfaceTypeCount];

// The table back at its compiled-in rows.
void SurfaceTypesResetForTests();
