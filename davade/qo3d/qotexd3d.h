// The device objects of engine texture records: creation from the record's
// size, kind, format, levels and usage, release, locks of levels for
// writing, surface references that bind one level for rendering into it,
// and the texture lock that guards the texture manager's lists.
//
// Creation, locks, unlocks and releases run under the device lock: textures
// are made and filled on the main and decode threads while the render thread
// draws.
#pragma once

#include <cstdint>

namespace plat::gfx {
class Surface;
}  // namespace plat::gfx

struct QoTexture;

// Engine format ids the records carry.
enum : int32_t {
    kQoTexFormatDxt1 = 1,
    kQoTexFormatDxt1a = 2,
    kQoTexFormatDxt3 = 4,
    kQoTexFormatDxt5 = 6,
    kQoTexFormatArgb = 7,
    kQoTexFormatRgba16F = 8,
    kQoTexFormatRgba32F = 9,
    kQoTexFormatA2Rgb10 = 11,
    kQoTexFormatXrgb = 101,
    kQoTexFormatArgbTarget = 102,
    kQoTexFormatDepth = 104,
    kQoTexFormatR32F = 110,
    kQoTexFormatDeviceDepthTexture = 111,
    kQoTexFormatDeviceDepthColour = 112,
    kQoTexFormatDeviceDepthStencil = 113,
    kQoTexFormatL8 = 114,
};

// Makes the record's device objects: a cube (edge = width), volume (with its
// depth) or 2-D texture of its level count (0: the whole chain), format and
// usage, in the managed pool or, for render targets, the default pool; a
// read-back surface of level 0 for usage 0x800. Depth formats (104, or 111
// to 113 when the device's format is D24S8) on an ATI adapter get a
// depth-stencil surface of their own instead. The record's level count,
// pool, dimension and memory size (added to QoRndrMemoryTotal) follow what
// was made; its handle word becomes -1. True when a texture, the read-back
// surface or the own depth surface exists afterwards; a format id outside
// the table makes nothing.
bool QoTexCreateD3D(QoTexture* texture);
// Releases the record's texture and its own depth-stencil surface.
void QoTexReleaseD3D(QoTexture* texture);

// The writable bits of a level: a cube's face, a volume's slice `face` of
// the level (the level stays mapped until QoTexUnlock), a 2-D texture's
// read-back surface when it has one, else its level. Null when nothing can
// be locked.
void* QoTexLock(QoTexture* texture, int32_t level, int32_t face);
// Unlocks the read-back surface when there is one, else every level (every
// face of each level of a cube) and ends a volume's mapping.
void QoTexUnlock(QoTexture* texture);
// QoTexLock with the record's locked bit (kQoTexFlagLocked) set when it
// gives bits; QoTexUnlock with the bit cleared. Null records do nothing.
void* QoTexLockForWrite(QoTexture* texture, int32_t level, int32_t face);
void QoTexUnlockForWrite(QoTexture* texture);

// The bits of one level of a 2-D texture for CPU access (its read-back
// surface for level 0 when it has one), with the bytes per row stored in
// `pitch` (0 on failure); null when it cannot be locked.
void* QoTexLockSurface(QoTexture* texture, int32_t level, int32_t* pitch);
// Ends a QoTexLockSurface of that level.
void QoTexUnlockSurface(QoTexture* texture, int32_t level);

// One level (and cube face) of a texture bound for rendering into it.
struct QoSurfaceRef {
    QoTexture* texture;
    uint8_t owned;  // the texture goes back to the target pool with the reference
    plat::gfx::Surface* surface;
    uint16_t level;
    uint16_t face;  // cube textures only, else 0
    uint16_t width;
    uint16_t height;

    // Binds the level (a depth record: its own depth surface) and stamps the
    // texture with the current frame. Nothing when the same texture, level
    // and face are held already (the face counts only for cubes).
    void Set(QoTexture* texture, bool owned, int32_t level, int32_t face);
    // Takes the surface of the held texture, level and face again (after
    // a device reset): the texture's own depth surface with its size, or
    // the level's surface and size asked of the device texture under the
    // device lock; no surface without a texture. A surface still held is
    // released first.
    void Acquire();
    // Releases the surface (never the texture's own depth surface) and
    // forgets it; the texture, level and face stay.
    void ReleaseSurface();
    // Releases the surface (never the texture's own depth surface), frees an
    // owned texture through QoRndrTargetFree, and clears every field.
    void Release();
};

// Lock-table index of the texture lock (0 until QoTexLockInit).
extern int32_t QoTextureLock;
// Makes the texture lock; lock index 1 stands in when the table is full.
void QoTexLockInit();
