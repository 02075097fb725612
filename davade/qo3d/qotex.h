// The engine's texture record, and texture loading into a caller's memory
// window. The record's device objects: qotexd3d.h; the render-target pool
// and the texture helpers: qotexpool.h.
//
// A loader may be installed through a hook table (tests install recording
// loaders); without one the least DDS loader below reads the file.
#pragma once

#include <cstddef>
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
// Without a hook: a DDS file, its record carved (16-byte aligned) at the
// cursor and the cursor moved past the record; the record is not put into
// the texture table.
QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end);

// Installs the hook table (copied); null removes it.
void QoTexSetHooks(const QoTexHooks* hooks);

// ---------------------------------------------------------------------------
// DDS textures
//
// The least loader: a 2-D DDS file (DXT1, DXT3, DXT5, A8R8G8B8, X8R8G8B8 or
// L8, with the levels it stores) becomes a managed-pool texture. Cube maps,
// volumes, other pixel formats, reads from open file handles and the
// texture manager's pending-release list are not handled here. The file is
// outside input: the header's magic, sizes, flags, pixel format, side
// lengths, level count and stated pitch are checked, and the bytes of every
// level must be present, before the device sees any of it.

// What a DDS header describes: size, engine format id (1 DXT1, 4 DXT3, 6
// DXT5, 7 A8R8G8B8, 101 X8R8G8B8, 114 L8), the device format, levels and
// the bytes of the file (header and levels) and of the levels alone.
struct QoTexDDSInfo {
    int32_t width, height;
    int32_t format;
    uint32_t deviceFormat;
    int32_t levels;
    uint32_t fileBytes;
    uint32_t dataBytes;
};
// Checks a DDS file image of `size` bytes; false, with a warning, when it
// is not one the loader takes or its levels are not all there.
bool QoTexDDSCheck(const void* file, size_t size, QoTexDDSInfo* info);

// Loads a DDS texture into the texture table and returns its handle (0 on
// failure). With a memory cursor the file image is read from [*cursor, end)
// and the cursor moves past it; without one the file `name` is read.
int32_t QoTexLoadDDS(const char* name, const uint8_t** cursor, const uint8_t* end);
int32_t QoTexLoadDDSFile(const char* name);
// Releases a texture QoTexLoadDDS made: its device texture and its table
// entry. Nothing for a handle it did not make.
void QoTexReleaseDDS(int32_t handle);

// Fills `texture` from a checked DDS file image (device texture made under
// the device lock, handle word -1); false when the device refuses it.
bool QoTexFromDDS(QoTexture* texture, const void* file, size_t size);

// Every texture QoTexLoadDDS made released and its entry freed.
void QoTexDDSResetForTests();
