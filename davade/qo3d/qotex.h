// The engine's texture record, and texture loading into a caller's memory
// window. The record's device objects: qotexd3d.h; the render-target pool
// and the texture helpers: qotexpool.h.
//
// The loader itself is installed by the render device through a hook table;
// without one every load fails. Tests install recording loaders.
#pragma once

#include <cstdint>

namespace plat::gfx {
class BaseTexture;
class Surface;
}  // namespace plat::gfx

// Usage flags of a texture record.
enum : uint32_t {
    kQoTexUsageRenderTarget = 0x1,  // a render target, in the default pool
    kQoTexUsageReadback = 0x800,    // with a system-memory copy of level 0 for read-back
};

// Kind flags of a texture record.
enum : uint32_t {
    kQoTexKindCube = 0x8,
    kQoTexKindVolumeMapped = 0x40,  // a volume locked, its base kept
    kQoTexKindVolume = 0x80,
};

// One engine texture: its size, kind, format, levels and the device objects
// made from it.
struct QoTexture {
    int32_t width;
    int32_t height;
    uint32_t kindFlags;        // 0x8 cube, 0x80 volume, 0x40 a volume already mapped
    uint16_t requestedLevels;  // the level count asked for at creation
    int32_t format;            // engine format id
    void* volumeBase;          // base of a mapped volume
    int32_t mappedLevel;       // the level whose box is mapped
    int32_t levelCount;        // asked for (0: a full chain), then made
    int32_t depth;             // volumes
    uint32_t usage;            // kQoTexUsage* bits
    uint32_t lastUseFrame;     // the frame it was last bound as a target
    plat::gfx::BaseTexture* d3dTexture;
    plat::gfx::Surface* readback;  // system memory, level 0's size and format
    int32_t pool;                  // 1 managed, 0 default (render targets)
    plat::gfx::Surface* ownDepth;  // a depth-stencil surface used in place of a texture
    int32_t handle;                // -1 for a record that owns its device objects
    int32_t dimension;             // 1 two-dimensional, 2 volume, 3 cube
    uint32_t samplerDesc[2];       // packed sampler descriptor and border colour
    uint32_t memorySize;           // bytes counted in the render memory total
    int32_t sceneTarget;           // 1 for the scene's own targets
    int32_t layoutKind;            // 4 once described by a texture file header
    QoTexture* nextSpare;          // the next record of the spare-record list
};

struct QoTexHooks {
    // (path, cursor, end): loads the texture file into the window from the
    // cursor, moving the cursor past what it used; the texture or null.
    QoTexture* (*loadToArena)(const char* path, uintptr_t* cursor, uintptr_t* end);
};

// Loads a texture file into the window; null when it cannot be loaded.
QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end);

// Installs the hook table (copied); null removes it.
void QoTexSetHooks(const QoTexHooks* hooks);
