#include "game/levels/surfacetypes.h"

// The compiled-in rows: name, friction, flags, debris type, phobia keys.
#define SURFACE_TYPE_ROWS                                                                      \
    {"default", 1.0f, 0x0, -1, 0}, {"kill", 1.0f, 0x41, -1, 0}, {"reflect", 1.0f, 0x2, -1, 0}, \
        {"unused1", 1.0f, 0x0, -1, 0}, {"climb", 1.0f, 0x10000, -1, 0},                        \
        {"magnet", 1.0f, 0x10400, -1, 0}, {"pegs", 1.0f, 0x0, -1, 0},                          \
        {"deflecto", 1.0f, 0x800, -1, 0}, {"alwaysterrain", 1.0f, 0x0, -1, 0},                 \
        {"trampoline", 1.0f, 0x40000, -1, 0}, {"misc2", 1.0f, 0x0, -1, 0},                     \
        {"killreflect", 1.0f, 0x43, -1, 0}, {"spark", 1.0f, 0x10, -1, 0},                      \
        {"hot", 1.0f, 0x60, -1, 0}, {"misc1", 1.0f, 0x0, -1, 0},                               \
        {"phobiakill", 1.0f, 0x80040, -1, 0}, {"slippy", 0.1f, 0x440, -1, 0},                  \
        {"pushslippy", 0.2f, 0x20002, -1, 0}, {"shield", 1.0f, 0x51, -1, 0},                   \
        {"grabber", 1.0f, 0x200, -1, 0}, {"nowallshuffle", 1.0f, 0x800000, -1, 0},             \
        {"grabberreflect", 1.0f, 0x202, -1, 0}, {"unsafe", 1.0f, 0x40, -1, 0},                 \
        {"damage", 1.0f, 0xC0, -1, 0}, {"misc3", 1.0f, 0x0, -1, 0},                            \
        {"detonator", 1.0f, 0x1040, -1, 0}, {"endhover", 1.0f, 0x0, -1, 0},                    \
        {"detonatorslippy", 1.0f, 0x1440, -1, 0}, {"conveyor", 1.0f, 0x100, -1, 0},            \
        {"unsafeconveyor", 1.0f, 0x140, -1, 0}, {"spinforwards", 1.0f, 0x40, -1, 0},           \
        {"spinbackwards", 1.0f, 0x40, -1, 0},

#define LAYER_TYPE_ROWS                                                                            \
    {"default", 1.0f, 0x0, -1, 0}, {"water", 2.0f, 0x8, -1, 0},                                    \
        {"ignoreweapons", 2.0f, 0x0, -1, 0}, {"kill", 1.0f, 0x1, -1, 0},                           \
        {"snow", 1.0f, 0x0, -1, 0}, {"upkill", 1.0f, 0x0, -1, 0}, {"mudkill", 1.0f, 0x1, -1, 0},   \
        {"hover", 1.0f, 0x0, -1, 0}, {"push", 1.0f, 0x20000, -1, 0}, {"swamp", 1.0f, 0x0, -1, 0},  \
        {"misc1", 1.0f, 0x0, -1, 0}, {"misc2", 1.0f, 0x0, -1, 0}, {"phobia4", 1.0f, 0x0, -1, 0x8}, \
        {"phobia1", 1.0f, 0x0, -1, 0x1}, {"phobia2", 1.0f, 0x0, -1, 0x2},                          \
        {"phobia3", 1.0f, 0x0, -1, 0x4}, {"hover2", 1.0f, 0x0, -1, 0},

namespace {

constexpr SurfaceType kDefaultSurfaces[kSurfaceTypeCount] = {SURFACE_TYPE_ROWS};
constexpr SurfaceType kDefaultLayers[kLayerTypeCount] = {LAYER_TYPE_ROWS};

}  // namespace

constinit SurfaceType SurfaceTypeTable[kSurfaceTypeCount] = {SURFACE_TYPE_ROWS};
constinit SurfaceType LayerTypeTable[kLayerTypeCount] = {LAYER_TYPE_ROWS};

int32_t Surfaces_IsSlippyFor(int32_t surface, const GameObject*) {
    return surface >= 0 && surface < kSurfaceTypeCount &&
                   (SurfaceTypeTable[surface].flags & kSurfaceFlagSlippy)
               ? 1
               : 0;
}

void SurfaceTypesResetForTests() {
    for (int32_t i = 0; i < kSurfaceTypeCount; ++i)
        SurfaceTypeTable[i] = kDefaultSurfaces[i];
    for (int32_t i = 0; i < kLayerTypeCount; ++i)
        LayerTypeTable[i] = kDefaultLayers[i];
}

#undef LAYER_TYPE_ROWS
#undef SURFACE_TYPE_ROWS
