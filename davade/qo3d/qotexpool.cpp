/*
 * Hands out texture records from a fixed array for render targets and from a linked list of
 * spares, and fills, describes and releases them. A handle of -1 marks a record that owns its
 * device objects and memory count; a wrapped record carries a table handle and borrows the table's
 * texture. Release paths test this before they release a texture, and do so under the device lock.
 * The rest edits packed sampler words, looks textures up by handle and works out texture file
 * layouts and formats.
 */
#include "davade/qo3d/qotexpool.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

#include <cstring>

constinit QoTexture* QoTexPoolHead = nullptr;
constinit int32_t QoTexPoolCount = 0;

namespace {

namespace gfx = plat::gfx;

constinit QoTexture g_texPoolRecords[kQoRndrTargetPoolSize] = {};
constinit uint8_t g_texPoolInUse[kQoRndrTargetPoolSize] = {};

// Releases an owning record's device objects and gives its memory back.
void TexPoolReleaseOwned(QoTexture& t) {
    // The pointers and the size are cleared afterwards, so a second call releases nothing and
    // subtracts 0 from the memory total.
    QoCritSectEnter(QoDeviceLock);
    if (t.d3dTexture)
        t.d3dTexture->release();
    if (t.readback)
        t.readback->release();
    if (t.ownDepth)
        t.ownDepth->release();
    QoCritSectLeave(QoDeviceLock);
    t.d3dTexture = nullptr;
    t.readback = nullptr;
    t.ownDepth = nullptr;
    QoRndrMemoryTotal -= t.memorySize;
    t.memorySize = 0;
}

uint32_t TexPoolFilter(uint32_t v) { return v <= 3 ? v : 7u; }
// Modes 0 to 3 are stored as 1 to 4, so 0 is never written; anything larger becomes 7, all ones in
// the 3-bit field.
uint32_t TexPoolAddress(uint32_t v) { return v <= 3 ? v + 1 : 7u; }

// Replaces one bit field and keeps the others: shift 17 and width 3 give the mask 0xE0000. Value
// bits that do not fit are cut off, and width must stay below 32 for the shift.
void TexPoolSetField(QoTexture* t, uint32_t shift, uint32_t width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1u) << shift;
    t->samplerDesc[0] = (t->samplerDesc[0] & ~mask) | ((value << shift) & mask);
}

// Built byte by byte, so the pointer needs no alignment and the bytes are read as little-endian on
// any host.
uint32_t TexPoolRead32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The lowest byte ends in the top five bits: 0x000000FF gives 0xF800 and 0x00FF0000 gives 0x001F.
// The low bits of each channel are dropped.
uint16_t TexPool565(uint32_t c) {
    return uint16_t(((c >> 3) & 0x1Fu) << 11 | ((c >> 10) & 0x3Fu) << 5 | ((c >> 19) & 0x1Fu));
}

}  // namespace

// ---------------------------------------------------------------------------
// The pool

QoTexture* QoRndrTargetAlloc() {
    for (int32_t i = 0; i < kQoRndrTargetPoolSize; ++i)
        if (!g_texPoolInUse[i]) {
            g_texPoolInUse[i] = 1;
            return &g_texPoolRecords[i];
        }
    return nullptr;
}

int32_t QoRndrTargetPoolIndex(const QoTexture* texture) {
    // Integers are compared because the pointer may belong to something else entirely. The
    // remainder test turns away an address inside a record; a free record still gets its index.
    const uintptr_t p = reinterpret_cast<uintptr_t>(texture);
    const uintptr_t base = reinterpret_cast<uintptr_t>(g_texPoolRecords);
    if (!texture || p < base || p >= base + sizeof g_texPoolRecords ||
        (p - base) % sizeof(QoTexture) != 0)
        return -1;
    return int32_t((p - base) / sizeof(QoTexture));
}

QoTexture* QoRndrTargetPoolRecord(int32_t index) {
    return index >= 0 && index < kQoRndrTargetPoolSize && g_texPoolInUse[index]
               ? &g_texPoolRecords[index]
               : nullptr;
}

int32_t QoRndrTargetPoolUsed() {
    int32_t n = 0;
    for (uint8_t used : g_texPoolInUse)
        n += used;
    return n;
}

void QoRndrTargetFree(QoTexture* texture) {
    const int32_t i = QoRndrTargetPoolIndex(texture);
    if (i < 0)
        return;
    // A bind reference still holding the record would bind its old surface
    // when the record is next taken for a new target.
    QoRndrTargetRefsForget(texture);
    QoRndrTargetDropSurface(i, true);
    // A borrowed texture still belongs to the table, so only an owning record releases its
    // objects. This must come before the record is cleared, which would lose the handle and the
    // pointers.
    if (texture->handle == -1)
        TexPoolReleaseOwned(*texture);
    *texture = QoTexture{};
    g_texPoolInUse[i] = 0;
}

void QoRndrTargetReleaseAll() {
    // The records stay in use and their width, height and format are not touched here, so pointers
    // to them remain valid after their device objects are gone.
    for (int32_t i = 0; i < kQoRndrTargetPoolSize; ++i)
        if (g_texPoolInUse[i] && g_texPoolRecords[i].handle == -1) {
            QoRndrTargetDropSurface(i, false);
            TexPoolReleaseOwned(g_texPoolRecords[i]);
        }
}

// ---------------------------------------------------------------------------
// Records

void QoTexRecordReset(QoTexture* t) {
    if (!t)
        return;
    // The handle is tested before it becomes -1 below; set earlier, a borrowed table texture would
    // be released as if owned.
    if (t->handle == -1)
        TexPoolReleaseOwned(*t);
    // Still set only for a record that was not owning, whose readback object has to be released on
    // its own.
    if (t->readback) {
        QoCritSectEnter(QoDeviceLock);
        t->readback->release();
        QoCritSectLeave(QoDeviceLock);
        t->readback = nullptr;
    }
    t->width = t->height = 0;
    t->format = 0;
    t->levelCount = 0;
    t->requestedLevels = 0;
    t->usage = 0;
    t->memorySize = 0;
    t->pool = 1;
    t->d3dTexture = nullptr;
    t->handle = -1;
    t->samplerDesc[0] = kQoTexDefaultSamplerDesc;
    t->samplerDesc[1] = 0;
}

// Borrows the table's texture: no reference is added and nothing the record held is released, so
// an owning record must be reset first.
void QoTexRecordWrap(QoTexture* t, int32_t handle) {
    if (!t)
        return;
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    gfx::BaseTexture* base = e ? e->texture->d3dTexture : nullptr;
    gfx::SurfaceDesc desc{};
    bool described = false;
    int32_t dimension = 1;
    if (base) {
        switch (base->getType()) {
            case gfx::kRtypeTexture:
                described =
                    plat::succeeded(static_cast<gfx::Texture*>(base)->getLevelDesc(0, &desc));
                break;
            case gfx::kRtypeCubeTexture:
                described =
                    plat::succeeded(static_cast<gfx::CubeTexture*>(base)->getLevelDesc(0, &desc));
                dimension = 3;
                break;
            case gfx::kRtypeVolumeTexture: {
                gfx::VolumeDesc v{};
                described =
                    plat::succeeded(static_cast<gfx::VolumeTexture*>(base)->getLevelDesc(0, &v));
                desc.format = v.format;
                desc.usage = v.usage;
                desc.pool = v.pool;
                desc.width = v.width;
                desc.height = v.height;
                dimension = 2;
                break;
            }
            default:
                break;
        }
    }
    if (!described) {
        *t = QoTexture{};
        return;
    }
    t->d3dTexture = base;
    t->width = int32_t(desc.width);
    t->height = int32_t(desc.height);
    t->format = QoD3DFormatToTexType(desc.format);
    t->levelCount = int32_t(base->getLevelCount());
    t->requestedLevels = uint16_t(t->levelCount);
    t->usage = (desc.usage & gfx::kUsageRenderTarget) ? uint32_t(kQoTexUsageRenderTarget) : 0u;
    t->pool = int32_t(desc.pool);
    t->dimension = dimension;
    t->handle = handle;
    t->memorySize = 0;
    t->samplerDesc[0] = kQoTexDefaultSamplerDesc;
    t->samplerDesc[1] = 0;
}

int32_t QoTexRecordHandleWord(const QoTexture* t) { return t->handle; }
uint32_t* QoTexRecordDescPair(QoTexture* t) { return t->samplerDesc; }
uint32_t QoTexRecordLastUse(const QoTexture* t) { return t->lastUseFrame; }
uint32_t QoTexRecordMemorySize(const QoTexture* t) { return t->memorySize; }

void QoTexLevelSizeEven(const QoTexture* t, int32_t level, int32_t* width, int32_t* height) {
    // Shifts of 32 or more are undefined, hence the level limit. Clearing bit 0 rounds down: width
    // 100 at level 2 is 25 and gives 24, and a side of 1 gives 0.
    const bool ok = t && level >= 0 && level < 32;
    *width = ok ? (t->width >> level) & ~1 : 0;
    *height = ok ? (t->height >> level) & ~1 : 0;
}

// ---------------------------------------------------------------------------
// Descriptor editors

void QoTexSetMipRange(QoTexture* t, uint32_t a, uint32_t b) {
    TexPoolSetField(t, 0, 4, a);
    TexPoolSetField(t, 4, 4, b);
}

void QoTexSetBorderColour(QoTexture* t, uint32_t colour) { t->samplerDesc[1] = colour; }

void QoTexSetFilters(QoTexture* t, uint32_t mag, uint32_t min, uint32_t mip) {
    TexPoolSetField(t, 17, 3, TexPoolFilter(mag));
    TexPoolSetField(t, 20, 3, TexPoolFilter(min));
    TexPoolSetField(t, 23, 3, TexPoolFilter(mip));
}

void QoTexSetAddressU(QoTexture* t, uint32_t u) { TexPoolSetField(t, 8, 3, TexPoolAddress(u)); }

// Each wider editor calls the narrower one: U sits in bits 8 to 10, V in 11 to 13 and W in 14 to
// 16.
void QoTexSetAddressUV(QoTexture* t, uint32_t u, uint32_t v) {
    QoTexSetAddressU(t, u);
    TexPoolSetField(t, 11, 3, TexPoolAddress(v));
}

void QoTexSetAddressUVW(QoTexture* t, uint32_t u, uint32_t v, uint32_t w) {
    QoTexSetAddressUV(t, u, v);
    TexPoolSetField(t, 14, 3, TexPoolAddress(w));
}

// ---------------------------------------------------------------------------
// Textures by handle

int32_t QoTexWidth(int32_t handle) {
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    return e ? e->texture->width : 0;
}

int32_t QoTexHeight(int32_t handle) {
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    return e ? e->texture->height : 0;
}

int32_t QoTexRefCount(int32_t handle) {
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    return e ? e->refCount : 0;
}

int32_t QoSceneTexHandle(QoSceneTextures* scene, int32_t index) {
    if (!scene || !scene->handles)
        return 0;
    const int32_t i = index & ~kQoSceneTexShared;
    if (index < 0 || i >= scene->count)
        return 0;
    if (!(index & kQoSceneTexShared))
        return scene->handles[i];
    const uint8_t* identity = scene->identities ? scene->identities[i] : nullptr;
    if (!identity)
        return 0;
    int32_t best = 0;
    uint32_t bestAge = 0;
    for (int32_t h = 1; h <= kQoTexTableSize; ++h) {
        const QoTexTableEntry* e = QoTexTableEntryOf(h);
        if (!e || e->identityValid < 0 || std::memcmp(e->identity, identity, 16) != 0)
            continue;
        // The highest age wins and equal ages keep the lower handle. Testing best first lets an
        // entry of age 0 be chosen.
        if (!best || e->age > bestAge) {
            best = h;
            bestAge = e->age;
        }
    }
    if (!best)
        return 0;
    // Each successful shared lookup adds a reference, repeated ones included. The handle is stored
    // too, so a later plain lookup of the index returns it without counting.
    ++QoTexTableEntryOf(best)->refCount;
    scene->handles[i] = best;
    return best;
}

// ---------------------------------------------------------------------------
// Spare records

QoTexture* QoTexRecordTake() {
    QoTexture* t = QoTexPoolHead;
    if (!t)
        return nullptr;
    QoTexPoolHead = t->nextSpare;
    *t = QoTexture{};
    return t;
}

void QoTexRecordGive(QoTexture* t) {
    if (!t)
        return;
    // Last given is first taken. The record is not cleared or released here, and it must not be on
    // the list already, or the chain would loop.
    t->nextSpare = QoTexPoolHead;
    QoTexPoolHead = t;
}

// ---------------------------------------------------------------------------
// Texture files

bool QoTexLevelLayout(int32_t width, int32_t height, int32_t format, int32_t lastLevel,
                      bool wholeChain, int32_t level, int32_t facesBefore, uint32_t* offset,
                      uint32_t* size, uint32_t* unit) {
    *offset = *size = *unit = 0;
    if (level < 0 || level > lastLevel || lastLevel > 31 || width < 0 || height < 0 ||
        facesBefore < 0)
        return false;
    // An unlisted format keeps 0 bits, so its offset, size and unit come out 0 and the call still
    // succeeds.
    uint64_t bits = 0;
    bool block = false;
    switch (format) {
        case 1:
        case 2:
            bits = 4;
            block = true;
            break;
        case 6:
            bits = 8;
            block = true;
            break;
        case 7:
        case 11:
            bits = 32;
            break;
        case 8:
            bits = 64;
            break;
        case 9:
            bits = 128;
            break;
        default:
            break;
    }
    // Block formats store whole 4 x 4 blocks, so sides stop at 4. For format 1 at 8 x 8 with
    // lastLevel 3 the levels take 32, 8, 8 and 8 bytes; level 2 starts at 40.
    const uint64_t least = block ? 4 : 1;
    uint64_t w = uint64_t(width) < least ? least : uint64_t(width);
    uint64_t h = uint64_t(height) < least ? least : uint64_t(height);
    uint64_t at = 0, own = 0, chain = 0;
    for (int32_t l = 0; l <= lastLevel; ++l) {
        const uint64_t bytes = bits * w * h / 8;
        if (l < level)
            at += bytes;
        else if (l == level)
            own = bytes;
        chain += bytes;
        w = w / 2 < least ? least : w / 2;
        h = h / 2 < least ? least : h / 2;
    }
    // Adds the faces stored earlier: in that example a chain is 56 bytes, so level 2 of the second
    // face starts at 96.
    if (wholeChain)
        at += uint64_t(facesBefore) * chain;
    if (at > UINT32_MAX || own > UINT32_MAX)
        return false;
    *offset = uint32_t(at);
    *size = uint32_t(own);
    *unit = uint32_t(block ? 16 * bits / 8 : bits / 8);
    return true;
}

// Fields are read and checked first and the record is written only at the end, so a refused header
// leaves it as it was. Returns the engine format id, 0 on refusal.
int32_t QoTexRecordFromDDS(QoTexture* t, const void* header, size_t size) {
    constexpr size_t kHeaderBytes = 128;
    constexpr uint32_t kMagic = 0x20534444u;  // "DDS "
    constexpr uint32_t kComplex = 0x8;
    constexpr uint32_t kCubeAllFaces = 0xFE00;
    if (!t || !header || size < kHeaderBytes) {
        QO_WARNING("texture file header refused: %zu bytes", size);
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(header);
    if (TexPoolRead32(p) != kMagic || TexPoolRead32(p + 4) != 124) {
        QO_WARNING("texture file header refused: not a texture file header");
        return 0;
    }
    const uint32_t height = TexPoolRead32(p + 12);
    const uint32_t width = TexPoolRead32(p + 16);
    uint32_t mips = TexPoolRead32(p + 28);
    const uint32_t fourCc = TexPoolRead32(p + 84);
    const uint32_t caps = TexPoolRead32(p + 108);
    const uint32_t caps2 = TexPoolRead32(p + 112);
    int32_t format = 0;
    switch (fourCc) {
        case gfx::fourCc('D', 'X', 'T', '1'):
            format = 1;
            break;
        case gfx::fourCc('D', 'X', 'T', '2'):
            format = 3;
            break;
        case gfx::fourCc('D', 'X', 'T', '3'):
            format = 4;
            break;
        case gfx::fourCc('D', 'X', 'T', '4'):
            format = 5;
            break;
        case gfx::fourCc('D', 'X', 'T', '5'):
            format = 6;
            break;
        // This code and the next are plain numbers instead of four letters; QoTexLevelLayout sizes
        // their formats 8 and 9 at 64 and 128 bits a texel.
        case 113:
            format = 8;
            break;
        case 116:
            format = 9;
            break;
        default:
            QO_WARNING("texture file header refused: format 0x%08x", fourCc);
            return 0;
    }
    if (width < 1 || width > 4096 || height < 1 || height > 4096) {
        QO_WARNING("texture file header refused: %u x %u", width, height);
        return 0;
    }
    // Counts the levels down to 1 x 1 from the longer side: 256 x 64 has 9, so a header claiming
    // 10 is refused.
    uint32_t chain = 1;
    for (uint32_t m = width > height ? width : height; m > 1; m >>= 1)
        ++chain;
    if (mips == 0)
        mips = 1;
    if (mips > chain) {
        QO_WARNING("texture file header refused: %u levels for %u x %u", mips, width, height);
        return 0;
    }
    // Cleared first, since a reused record may carry the bit from a cube.
    t->kindFlags &= ~uint32_t(kQoTexKindCube);
    t->layoutKind = 4;
    t->width = int32_t(width);
    t->height = int32_t(height);
    t->levelCount = int32_t(mips);
    t->format = format;
    // Every bit of the face mask is required, so a cube with missing faces is kept as a plain
    // texture.
    if ((caps & kComplex) && (caps2 & kCubeAllFaces) == kCubeAllFaces)
        t->kindFlags |= kQoTexKindCube;
    return format;
}

// All index bits are 0, so each of the 16 texels takes the first colour; b only fills the second
// endpoint. With a = 0x000000FF and b = 0 the bytes are 00 F8 and then six zeros.
void QoTexSolidBlock(void* block, uint32_t a, uint32_t b) {
    const uint16_t ca = TexPool565(a);
    const uint16_t cb = TexPool565(b);
    const uint8_t bytes[8] = {
        uint8_t(ca), uint8_t(ca >> 8), uint8_t(cb), uint8_t(cb >> 8), 0, 0, 0, 0};
    std::memcpy(block, bytes, sizeof bytes);
}

int32_t QoD3DFormatToTexType(uint32_t format) {
    // Tested before the device's formats, so an unknown format cannot match a device field that
    // holds the same value.
    if (format == gfx::kFormatUnknown)
        return 0;
    // The device's chosen formats first: one of them may be a format of the
    // table below.
    const QoD3DDeviceManager& d = QoDeviceRecord;
    if (format == d.depthTextureFormat)
        return kQoTexFormatDeviceDepthTexture;
    if (format == d.depthStencilFormat)
        return kQoTexFormatDeviceDepthStencil;
    switch (format) {
        case gfx::kFormatA8R8G8B8:
        case gfx::kFormatX8R8G8B8:
            return kQoTexFormatArgbTarget;
        case gfx::kFormatD24S8:
            return kQoTexFormatDepth;
        case gfx::kFormatL8:
            return kQoTexFormatL8;
        case gfx::kFormatDxt1:
            return kQoTexFormatDxt1;
        case gfx::kFormatDxt5:
            return kQoTexFormatDxt5;
        case gfx::kFormatA16B16G16R16F:
            return kQoTexFormatRgba16F;
        case gfx::kFormatA32B32G32R32F:
            return kQoTexFormatRgba32F;
        case gfx::kFormatA2R10G10B10:
            return kQoTexFormatA2Rgb10;
        case gfx::kFormatR32F:
            return kQoTexFormatR32F;
        default:
            return 0;
    }
}

void QoTexPoolResetForTests() {
    // Goes through QoRndrTargetFree, so owned device objects are released; the spare list is only
    // forgotten.
    for (int32_t i = 0; i < kQoRndrTargetPoolSize; ++i)
        if (g_texPoolInUse[i])
            QoRndrTargetFree(&g_texPoolRecords[i]);
    QoTexPoolHead = nullptr;
    QoTexPoolCount = 0;
}
