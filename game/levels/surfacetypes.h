// The terrain surface and layer types: every polygon of a level's terrain
// carries one of 32 surface types and every water or volume region one of 17
// layer types; a row gives its name, friction, flag bits, debris particle
// type and phobia keys.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kSurfaceTypeCount = 32;
constexpr int32_t kLayerTypeCount = 17;

// Flag bits of surface and layer rows.
enum : uint32_t {
    kSurfaceFlagKill = 0x1,
    kSurfaceFlagReflect = 0x2,  // reflective floor
    kSurfaceFlagDust = 0x4,
    kSurfaceFlagWater = 0x8,
    kSurfaceFlagRipple = 0x10,
    kSurfaceFlagHot = 0x20,
    kSurfaceFlagUnsafe = 0x40,
    kSurfaceFlagDamage = 0x80,
    kSurfaceFlagConveyor = 0x100,
    kSurfaceFlagGrabber = 0x200,
    kSurfaceFlagSlippy = 0x400,
    kSurfaceFlagDeflecto = 0x800,
    kSurfaceFlagDetonator = 0x1000,
    kSurfaceFlagInstantPush = 0x2000,
    kSurfaceFlagKillNonMekors = 0x4000,
    kSurfaceFlagKillNonParty = 0x8000,
    kSurfaceFlagClimb = 0x10000,
    kSurfaceFlagPush = 0x20000,
    kSurfaceFlagTrampoline = 0x40000,
    kSurfaceFlagPhobiaKill = 0x80000,
    kSurfaceFlagDeep = 0x100000,
    kSurfaceFlagNoWallShuffle = 0x800000,
    kSurfaceFlagShop = 0x1000000,
    kSurfaceFlagCustomiser = 0x2000000,
    kSurfaceFlagMissions = 0x4000000,
    kSurfaceFlagLevels = 0x8000000,
    kSurfaceFlagCharacters = 0x10000000,
    kSurfaceFlagCutscenes = 0x20000000,
    kSurfaceFlagExtras = 0x40000000,
    kSurfaceFlagCodes = 0x80000000,
};

// Layer rows the character code names.
enum : int32_t {
    kLayerWater = 1,
    kLayerMudKill = 6,
    kLayerHover = 7,
    kLayerSwamp = 9,
    kLayerHover2 = 16,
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
// The layer rows share the surface row's layout.
extern SurfaceType LayerTypeTable[kLayerTypeCount];

struct GameObject;

// 1 when the surface row is slippy for the character (null: for anyone).
int32_t Surfaces_IsSlippyFor(int32_t surface, const GameObject* character);

// Both tables back at their compiled-in rows.
void SurfaceTypesResetForTests();
