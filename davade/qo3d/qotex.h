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

struct QoTexRegistration;

// Texture record flags.
enum : uint32_t {
    kQoTexFlagInUse = 0x1,    // cleared by QoTexRelease
    kQoTexFlagLocked = 0x40,  // locked for writing (QoTexLockForWrite)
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
    QoTexture* nextSpare;          // the next record of the free list (qotexpool.h)
    uint32_t clearedFrame;         // the frame it was last cleared by the multi-GPU clear
    int32_t sizeDivisor;           // the record is 1/n of the screen's size (0: not sized so)
    // The texture manager's view (qotexmgr.h): kQoTexFlagInUse, the
    // registration (null when unregistered), and the file image in memory
    // that QoTexCreateFromImage makes the device texture from.
    uint32_t flags;
    QoTexRegistration* registration;
    const void* sourceData;
    uint32_t sourceSize;
};

struct QoTexHooks {
    // (path, cursor, end): loads the texture file into the window from the
    // cursor, moving the cursor past what it used; the texture or null.
    QoTexture* (*loadToArena)(const char* path, uintptr_t* cursor, uintptr_t* end);
};

// Loads a texture file into the window; null when it cannot be loaded.
// Without a hook: a DDS file loaded by QoTexLoadDDSFile, its record moved
// to the cursor (16-byte aligned) and the cursor moved past the record; the
// record is not in the texture table.
QoTexture* QoTexLoadToArena(const char* path, uintptr_t* cursor, uintptr_t* end);

// Installs the hook table (copied); null removes it.
void QoTexSetHooks(const QoTexHooks* hooks);

// ---------------------------------------------------------------------------
// DDS textures
//
// A DDS file (DXT1, DXT3, DXT5, A8R8G8B8, X8R8G8B8, L8, 64- and 128-bit float
// colours; 2-D or a cube with all six faces; the levels it stores) becomes a
// managed-pool texture record in the texture table. The file is outside
// input: the header's magic, sizes, flags, pixel format, side lengths (1 to
// 4096), level count (up to the full chain) and stated pitch are checked, and
// every level's bytes must be within what the source still holds.

// What a DDS header describes: size, engine format id (1 DXT1, 4 DXT3, 6
// DXT5, 7 A8R8G8B8, 8 and 9 float colours, 101 X8R8G8B8, 114 L8), the device
// format, levels, faces (6 for a cube, else 1) and the bytes of the file
// (header and levels) and of the levels alone.
struct QoTexDDSInfo {
    int32_t width, height;
    int32_t format;
    uint32_t deviceFormat;
    int32_t levels;
    uint32_t fileBytes;
    uint32_t dataBytes;
    int32_t faces = 1;
};
// Checks a DDS header alone (the first 128 bytes of `size`); false, with a
// warning, when it is not one the loaders take.
bool QoTexDDSCheckHeader(const void* header, size_t size, QoTexDDSInfo* info);
// Checks a DDS file image of `size` bytes: its header and that its levels
// are all there.
bool QoTexDDSCheck(const void* file, size_t size, QoTexDDSInfo* info);

// Loads a DDS texture into the texture table and returns its handle (slot +
// 1; 0 on failure or when the table is full). With a memory cursor the file
// image is read from [*cursor, end) and the cursor moves past it (it stays
// where it was on failure). Without one: `handle` -1 opens the file `name`
// (a size of 0 or less gives 0) and closes it at the end; any other handle
// (an operating-system file, a memory file or a pak member) is read from its
// current place and left open. Cube maps are read face by face, every level
// of a face before the next face; a level whose locked rows are further
// apart than the file's is copied row by row.
int32_t QoTexLoadDDS(const char* name, const uint8_t** cursor, const uint8_t* end,
                     int32_t handle = -1);
int32_t QoTexLoadDDSFile(const char* name);
// Releases the texture of a table slot: its record goes on the spare-record
// list, its device texture is released (when made on the current device) and
// the slot is cleared. Nothing for a free slot or a handle outside the table.
void QoTexReleaseDDS(int32_t handle);
// QoTexReleaseDDS of every slot a loader filled (the shut-down, before the
// device goes).
void QoTexReleaseAllDDS();
// The device texture of every texture the table still lists, released (the
// shut-down, after QoTexReleaseAllDDS and before the device goes): those made
// outside the loaders, such as a detached load, an image-file font or a
// render texture shown through the table. The records and their slots stay
// with their owners, who then find no device texture to release.
void QoTexReleaseTableTextures();

// A blank 2-D texture of the size, engine format and level count, made and
// listed as a loaded one (QoTexReleaseDDS gives it back); its handle, 0 when
// the record, the device or the table refuses it.
int32_t QoTexCreateBlank(int32_t width, int32_t height, int32_t format, int32_t levels);
// True for a slot a loader filled (or QoTexCreateBlank made).
bool QoTexIsLoaded(int32_t handle);
// The bits of one level of a loaded 2-D texture for writing, with the bytes
// per row in `pitch`; null (pitch 0) for any other handle or a level that
// cannot be locked. QoTexUnlockLevel ends it.
uint8_t* QoTexLockLevel(int32_t handle, int32_t level, uint32_t* pitch);
void QoTexUnlockLevel(int32_t handle, int32_t level);

// Moves the texture of a slot a loader filled into `into` (its device
// texture with it) and frees the slot; false for any other handle.
bool QoTexDetachDDS(int32_t handle, QoTexture* into);

// Every texture the loaders put into the table released and its slot freed;
// the texture queue emptied.
void QoTexDDSResetForTests();
