/*
 * Turns engine texture records into device objects and gives access to their texels and surfaces.
 * QoTexCreateD3D translates the record's format id, chooses pool and usage, and leaves its results
 * in d3dTexture, readback or ownDepth; the later functions take their path by which of these is
 * set. The lock functions map memory that the matching unlock must give back, while QoSurfaceRef
 * binds a single level as a surface. Device failures come back as false or null, not as error
 * codes.
 */
#include "davade/qo3d/qotexd3d.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

constinit int32_t QoTextureLock = 0;

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kTexD3DVendorAti = 0x1002;

// The bits field is an average for block formats: a DXT1 block stores 4 x 4 texels in 8 bytes, so
// 64 / 16 gives 4 bits per texel.
struct TexD3DFormat {
    int32_t id;
    gfx::Format format;
    uint32_t bits;
};

// The kFormatUnknown entries only mark the id as known and give its size; TexD3DFormatOf takes
// their format from the device record. Leaving an id out makes QoTexCreateD3D refuse it.
constexpr TexD3DFormat kTexD3DFormats[] = {
    {kQoTexFormatDxt1, gfx::kFormatDxt1, 4},
    {kQoTexFormatDxt1a, gfx::kFormatDxt1, 4},
    {kQoTexFormatDxt3, gfx::kFormatDxt3, 8},
    {kQoTexFormatDxt5, gfx::kFormatDxt5, 8},
    {kQoTexFormatArgb, gfx::kFormatA8R8G8B8, 32},
    {kQoTexFormatArgbTarget, gfx::kFormatA8R8G8B8, 32},
    {kQoTexFormatRgba16F, gfx::kFormatA16B16G16R16F, 64},
    {kQoTexFormatRgba32F, gfx::kFormatA32B32G32R32F, 128},
    {kQoTexFormatA2Rgb10, gfx::kFormatA2R10G10B10, 32},
    {kQoTexFormatXrgb, gfx::kFormatX8R8G8B8, 32},
    {kQoTexFormatDepth, gfx::kFormatD24S8, 32},
    {kQoTexFormatR32F, gfx::kFormatR32F, 32},
    {kQoTexFormatDeviceDepthTexture, gfx::kFormatUnknown, 32},
    {kQoTexFormatDeviceDepthColour, gfx::kFormatUnknown, 32},
    {kQoTexFormatDeviceDepthStencil, gfx::kFormatUnknown, 32},
    {kQoTexFormatL8, gfx::kFormatL8, 8},
};

// The device format and bits per texel of an engine id; false for an id
// outside the table.
bool TexD3DFormatOf(int32_t id, gfx::Format* format, uint32_t* bits) {
    const QoD3DDeviceManager& d = QoDeviceRecord;
    for (const TexD3DFormat& f : kTexD3DFormats)
        if (f.id == id) {
            *bits = f.bits;
            // The formats of the three device depth ids are settled at run time, so they are read
            // from the device record at each call and can differ between devices.
            switch (id) {
                case kQoTexFormatDeviceDepthTexture:
                    *format = d.depthTextureFormat;
                    break;
                case kQoTexFormatDeviceDepthColour:
                    *format = d.depthOnlyColourFormat;
                    break;
                case kQoTexFormatDeviceDepthStencil:
                    *format = d.depthStencilFormat;
                    break;
                default:
                    *format = f.format;
                    break;
            }
            return true;
        }
    return false;
}

// Tells whether a render target needs depth-stencil usage. Id 112 is left out because it is the
// colour format that goes with a depth target, so it gets render-target usage.
bool TexD3DDepthUsage(int32_t id) {
    return (id >= kQoTexFormatDepth && id <= 107) || id == kQoTexFormatDeviceDepthTexture ||
           id == kQoTexFormatDeviceDepthStencil;
}

// Releases the reference's surface unless it is its texture's own depth
// surface.
void TexD3DDropSurface(QoSurfaceRef& r) {
    // Acquire copies the ownDepth pointer without taking a reference, so releasing it here would
    // drop the reference that belongs to the texture. A surface got from a level carries its own
    // reference and must be released.
    if (r.surface && (!r.texture || r.surface != r.texture->ownDepth)) {
        QoCritSectEnter(QoDeviceLock);
        r.surface->release();
        QoCritSectLeave(QoDeviceLock);
    }
    r.surface = nullptr;
}

// Saturates instead of wrapping: 16384 x 16384 texels of 16 bytes make 2^32 bytes, which would be
// stored as 0 without the clamp.
uint32_t TexD3DClampSize(uint64_t bytes) {
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

}  // namespace

// Checks the record first, then takes one of two routes: a depth surface of its own, or a cube,
// volume or 2-D texture. Several fields are reset before the checks, so a refused record is
// changed too. The old ownDepth pointer is overwritten without a release, so a record that is made
// again needs QoTexReleaseD3D first.
bool QoTexCreateD3D(QoTexture* t) {
    if (!t)
        return false;
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Keeps the count asked for, since levelCount is later replaced by what the device made.
    t->requestedLevels = uint16_t(t->levelCount);
    t->pool = 1;
    t->ownDepth = nullptr;
    t->handle = -1;
    const bool cube = (t->kindFlags & kQoTexKindCube) != 0;
    const bool volume = !cube && (t->kindFlags & kQoTexKindVolume) != 0;
    t->dimension = cube ? 3 : volume ? 2 : 1;
    t->memorySize = 0;

    gfx::Format format = gfx::kFormatUnknown;
    uint32_t bits = 0;
    if (!TexD3DFormatOf(t->format, &format, &bits)) {
        QO_WARNING("texture format %d has no device format", t->format);
        return false;
    }
    // The signs are checked before the casts to unsigned, where -1 would become 4294967295. A
    // level count of 0 passes, as it asks for the whole chain.
    if (t->width <= 0 || t->height <= 0 || t->levelCount < 0 || (volume && t->depth <= 0)) {
        QO_WARNING("texture of %d x %d (%d levels) refused", t->width, t->height, t->levelCount);
        return false;
    }
    const uint32_t w = uint32_t(t->width);
    const uint32_t h = uint32_t(t->height);

    // Ids 111 to 113 qualify only when the device record resolved them to D24S8; id 104 has that
    // format in the table and always qualifies.
    const bool deviceDepth =
        (t->format >= kQoTexFormatDeviceDepthTexture &&
         t->format <= kQoTexFormatDeviceDepthStencil && format == gfx::kFormatD24S8) ||
        t->format == kQoTexFormatDepth;
    if (deviceDepth && d.vendorId == kTexD3DVendorAti) {
        // The setting is used as an array index, so a value outside the table falls back to entry
        // 0. A negative quality becomes 0 before it is cast to unsigned.
        const int32_t aa = d.antiAlias >= 0 && d.antiAlias < kQoAntiAliasLevels ? d.antiAlias : 0;
        const int32_t quality = d.multiSampleQuality[aa] > 0 ? d.multiSampleQuality[aa] : 0;
        gfx::Surface* depth = nullptr;
        QoCritSectEnter(QoDeviceLock);
        if (plat::failed(QoD3DCreateDepthStencilSurface(
                w, h, gfx::kFormatD24S8, d.MultiSampleType(), uint32_t(quality), false, &depth)))
            depth = nullptr;
        QoCritSectLeave(QoDeviceLock);
        t->ownDepth = depth;
        t->levelCount = 1;
        t->pool = 0;
        if (depth) {
            // D24S8 takes 4 bytes per texel, so 1280 x 720 counts as 3686400 bytes; the extra
            // samples of a multisampled surface are not included.
            t->memorySize = TexD3DClampSize(uint64_t(w) * h * 4);
            QoRndrMemoryTotal += t->memorySize;
        }
        return depth != nullptr;
    }

    uint32_t usage = 0;
    // Direct3D 9 refuses render-target and depth-stencil usage in the managed pool, so the pool
    // has to change together with the usage.
    if (t->usage & kQoTexUsageRenderTarget) {
        t->pool = 0;
        usage = TexD3DDepthUsage(t->format) ? gfx::kUsageDepthStencil : gfx::kUsageRenderTarget;
    }
    const gfx::Pool pool = t->pool ? gfx::kPoolManaged : gfx::kPoolDefault;
    const uint32_t levels = uint32_t(t->levelCount);
    gfx::BaseTexture* made = nullptr;
    QoCritSectEnter(QoDeviceLock);
    if (cube) {
        gfx::CubeTexture* c = nullptr;
        if (plat::succeeded(QoD3DCreateCubeTexture(w, levels, usage, format, pool, &c)))
            made = c;
    } else if (volume) {
        gfx::VolumeTexture* v = nullptr;
        if (plat::succeeded(QoD3DCreateVolumeTexture(w, h, uint32_t(t->depth), levels, usage,
                                                     format, pool, &v)))
            made = v;
    } else {
        gfx::Texture* x = nullptr;
        if (plat::succeeded(QoD3DCreateTexture(w, h, levels, usage, format, pool, &x)))
            made = x;
        // The read-back surface is made whether or not the texture call succeeded. It lies in
        // system memory, where the CPU can lock it even if the texture itself is a default-pool
        // render target.
        if (t->usage & kQoTexUsageReadback) {
            gfx::Surface* readback = nullptr;
            if (plat::succeeded(
                    QoD3DCreateOffscreenPlainSurface(w, h, format, gfx::kPoolSystemMem, &readback)))
                t->readback = readback;
        }
    }
    QoCritSectLeave(QoDeviceLock);
    t->d3dTexture = made;

    if (made) {
        // The device's count replaces the requested one, so a request of 0 turns into a real
        // number: 9 levels for a full 256 x 256 chain.
        t->levelCount = int32_t(made->getLevelCount());
        uint64_t bytes = uint64_t(w) * h * bits / 8;
        if (cube)
            bytes *= 6;
        else if (volume)
            bytes *= uint32_t(t->depth);
        // A rough allowance for the smaller levels, above the third that a full 2-D chain adds. A
        // 256 x 256 DXT1 texture has 32768 bytes at the top level and counts as 49152 with its
        // chain.
        if (t->levelCount > 1)
            bytes = bytes * 3 / 2;
        t->memorySize = TexD3DClampSize(bytes);
        QoRndrMemoryTotal += t->memorySize;
    }
    t->sceneTarget = 0;
    return made != nullptr || t->readback != nullptr;
}

// The pointers are cleared, so a second call releases nothing. The readback surface, memorySize
// and QoRndrMemoryTotal stay as they are.
void QoTexReleaseD3D(QoTexture* t) {
    if (!t)
        return;
    QoCritSectEnter(QoDeviceLock);
    if (t->d3dTexture)
        t->d3dTexture->release();
    if (t->ownDepth)
        t->ownDepth->release();
    QoCritSectLeave(QoDeviceLock);
    t->d3dTexture = nullptr;
    t->ownDepth = nullptr;
}

void* QoTexLock(QoTexture* t, int32_t level, int32_t face) {
    if (!t || level < 0)
        return nullptr;
    void* bits = nullptr;
    QoCritSectEnter(QoDeviceLock);
    gfx::BaseTexture* base = t->d3dTexture;
    // Type 0 stands for no texture, so a record that has only a read-back surface passes the cube
    // and volume tests and still reaches its own branch.
    const gfx::ResourceType type = base ? base->getType() : 0;
    if (type == gfx::kRtypeCubeTexture) {
        gfx::LockedRect r{};
        if (face >= 0 && face < 6 &&
            plat::succeeded(static_cast<gfx::CubeTexture*>(base)->lockRect(
                uint32_t(face), uint32_t(level), &r, nullptr, 0)))
            bits = r.bits;
    } else if (type == gfx::kRtypeVolumeTexture) {
        auto* v = static_cast<gfx::VolumeTexture*>(base);
        // The whole level is mapped once and the mapping is kept in the record: locking slices 0,
        // 1 and 2 in turn calls lockBox a single time, and the later calls only compute addresses.
        if (!(t->kindFlags & kQoTexKindVolumeMapped)) {
            gfx::LockedBox box{};
            if (plat::succeeded(v->lockBox(uint32_t(level), &box, nullptr, 0))) {
                t->volumeBase = box.bits;
                t->mappedLevel = level;
                t->kindFlags |= kQoTexKindVolumeMapped;
            }
        }
        // Slices of the mapped level only: another level's pitch would not
        // fit the mapped box.
        const gfx::Volume* mapped = v->level(uint32_t(level));
        // The slice is checked against the depth of this level, which shrinks down the chain. With
        // a slice pitch of 4096, slice 3 starts 12288 bytes into the box.
        if ((t->kindFlags & kQoTexKindVolumeMapped) && t->volumeBase && t->mappedLevel == level &&
            mapped && face >= 0 && uint32_t(face) < mapped->desc().depth)
            bits = static_cast<uint8_t*>(t->volumeBase) +
                   size_t(mapped->slicePitch()) * uint32_t(face);
    } else if (t->readback) {
        gfx::LockedRect r{};
        if (plat::succeeded(t->readback->lockRect(&r, nullptr, 0)))
            bits = r.bits;
    } else if (type == gfx::kRtypeTexture) {
        gfx::LockedRect r{};
        if (plat::succeeded(QoD3DTexLockRect(static_cast<gfx::Texture*>(base), uint32_t(level), &r,
                                             nullptr, 0)))
            bits = r.bits;
    }
    QoCritSectLeave(QoDeviceLock);
    return bits;
}

void QoTexUnlock(QoTexture* t) {
    if (!t)
        return;
    QoCritSectEnter(QoDeviceLock);
    gfx::BaseTexture* base = t->d3dTexture;
    if (t->readback) {
        t->readback->unlockRect();
    } else if (base) {
        const uint32_t levels = base->getLevelCount();
        // The record does not remember which levels were locked, so all of them are unlocked, up
        // to the smaller of its own count and the device's. A record count of 0 or less means the
        // device's count.
        const uint32_t count = t->levelCount > 0 && uint32_t(t->levelCount) < levels
                                   ? uint32_t(t->levelCount)
                                   : levels;
        for (uint32_t l = 0; l < count; ++l) {
            switch (base->getType()) {
                case gfx::kRtypeCubeTexture:
                    for (uint32_t f = 0; f < 6; ++f)
                        static_cast<gfx::CubeTexture*>(base)->unlockRect(f, l);
                    break;
                case gfx::kRtypeVolumeTexture:
                    static_cast<gfx::VolumeTexture*>(base)->unlockBox(l);
                    break;
                default:
                    QoD3DTexUnlockRect(static_cast<gfx::Texture*>(base), l);
                    break;
            }
        }
        // The base pointer is invalid once the box is unlocked; clearing the bit makes the next
        // QoTexLock map the volume afresh.
        t->kindFlags &= ~uint32_t(kQoTexKindVolumeMapped);
        t->volumeBase = nullptr;
    }
    QoCritSectLeave(QoDeviceLock);
}

void* QoTexLockForWrite(QoTexture* t, int32_t level, int32_t face) {
    void* bits = QoTexLock(t, level, face);
    // A null record gives null bits, so this test also guards the access to the flags.
    if (bits)
        t->flags |= kQoTexFlagLocked;
    return bits;
}

void QoTexUnlockForWrite(QoTexture* t) {
    if (!t)
        return;
    QoTexUnlock(t);
    // Cleared after the unlock, so the bit stays set for as long as the memory is mapped.
    t->flags &= ~kQoTexFlagLocked;
}

void* QoTexLockSurface(QoTexture* t, int32_t level, int32_t* pitch) {
    if (pitch)
        *pitch = 0;
    if (!t || level < 0)
        return nullptr;
    gfx::LockedRect r{};
    void* bits = nullptr;
    QoCritSectEnter(QoDeviceLock);
    gfx::BaseTexture* base = t->d3dTexture;
    // Only level 0 has a read-back copy; other levels are locked in the texture itself.
    if (t->readback && level == 0) {
        if (plat::succeeded(t->readback->lockRect(&r, nullptr, 0)))
            bits = r.bits;
    } else if (base && base->getType() == gfx::kRtypeTexture) {
        if (plat::succeeded(QoD3DTexLockRect(static_cast<gfx::Texture*>(base), uint32_t(level), &r,
                                             nullptr, 0)))
            bits = r.bits;
    }
    QoCritSectLeave(QoDeviceLock);
    if (bits && pitch)
        *pitch = r.pitch;
    return bits;
}

// Repeats the choice QoTexLockSurface made from the level and the read-back surface, so both must
// be the same as at the lock.
void QoTexUnlockSurface(QoTexture* t, int32_t level) {
    if (!t || level < 0)
        return;
    QoCritSectEnter(QoDeviceLock);
    gfx::BaseTexture* base = t->d3dTexture;
    if (t->readback && level == 0)
        t->readback->unlockRect();
    else if (base && base->getType() == gfx::kRtypeTexture)
        QoD3DTexUnlockRect(static_cast<gfx::Texture*>(base), uint32_t(level));
    QoCritSectLeave(QoDeviceLock);
}

void QoSurfaceRef::Set(QoTexture* t, bool own, int32_t l, int32_t f) {
    if (!t || !(t->kindFlags & kQoTexKindCube) || f < 0)
        f = 0;
    if (l < 0)
        l = 0;
    // Level and face were normalised above, so face 3 of a 2-D texture compares as 0. On a match
    // the own argument is ignored and the frame stamp is not renewed.
    if (t == texture && uint16_t(l) == level && uint16_t(f) == face)
        return;
    // Another level of the texture held: only the surface goes, an owned
    // texture stays.
    if (t && t == texture)
        TexD3DDropSurface(*this);
    else
        Release();
    // Stored only after Release, which clears every field, and before Acquire, which reads
    // texture, level and face.
    texture = t;
    owned = own ? 1 : 0;
    level = uint16_t(l);
    face = uint16_t(f);
    if (!t)
        return;
    Acquire();
    t->lastUseFrame = QoRenderFrameNumber();
}

void QoSurfaceRef::Acquire() {
    TexD3DDropSurface(*this);
    QoTexture* t = texture;
    if (!t)
        return;
    const uint32_t l = level;
    const uint32_t f = face;
    if (t->ownDepth) {
        surface = t->ownDepth;
        width = uint16_t(t->width);
        height = uint16_t(t->height);
    } else if (gfx::BaseTexture* base = t->d3dTexture) {
        // Starts zeroed, so a failed call or a volume texture, which neither branch handles, ends
        // with a null surface and a size of 0 x 0.
        gfx::SurfaceDesc desc{};
        gfx::Surface* s = nullptr;
        QoCritSectEnter(QoDeviceLock);
        if (base->getType() == gfx::kRtypeTexture) {
            auto* x = static_cast<gfx::Texture*>(base);
            if (plat::failed(QoD3DTexGetSurfaceLevel(x, uint32_t(l), &s)))
                s = nullptr;
            else
                x->getLevelDesc(uint32_t(l), &desc);
        } else if (base->getType() == gfx::kRtypeCubeTexture) {
            auto* c = static_cast<gfx::CubeTexture*>(base);
            if (plat::failed(c->getCubeMapSurface(uint32_t(f), uint32_t(l), &s)))
                s = nullptr;
            else
                c->getLevelDesc(uint32_t(l), &desc);
        }
        QoCritSectLeave(QoDeviceLock);
        surface = s;
        width = uint16_t(desc.width);
        height = uint16_t(desc.height);
    }
}

void QoSurfaceRef::ReleaseSurface() { TexD3DDropSurface(*this); }

void QoSurfaceRef::Release() {
    // The surface goes first, because the drop compares it with the texture's ownDepth and so
    // needs the texture still in place.
    TexD3DDropSurface(*this);
    if (owned && texture)
        QoRndrTargetFree(texture);
    *this = QoSurfaceRef{};
}

void QoTexLockInit() {
    if (QoTextureLock)
        return;
    QoTextureLock = QoCritSectCreate("QoTextureLock");
    if (!QoTextureLock)
        QoTextureLock = 1;
}
