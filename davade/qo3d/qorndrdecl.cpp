/*
 * Turns vertex format words into device declarations and remembers them in one table sorted by
 * format. A lookup searches the table first; on a miss the word is expanded into an element list
 * and a stride, the device makes the declaration under its lock, and the result is inserted where
 * the search ended, which keeps the order. Callers of this path borrow the table's pointer until
 * the table is cleared. The path from explicit slots shares only the device call and never touches
 * the table.
 */
#include "davade/qo3d/qorndrdecl.h"

#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qocore/qocritsect.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// The table's entries {format, declaration, stride} as three arrays, so
// that the search reads the formats alone.
struct RndrDeclCache {
    // Strictly ascending over the first `count` entries, without duplicates; the binary search
    // depends on it.
    uint32_t formats[kQoVtxDeclCacheSize];
    // Never null within `count`, since a refused declaration is not inserted.
    gfx::VertexDeclaration* declarations[kQoVtxDeclCacheSize];
    // Bytes per vertex in stream 0 only.
    int32_t strides[kQoVtxDeclCacheSize];
    int32_t count;
};

constinit RndrDeclCache g_rndrDeclCache = {};

// The most elements a format word makes: two morph positions, three
// vectors, two colours, two coordinate sets, weights, indices, two extras,
// the second position, and the end marker.
constexpr int32_t kRndrDeclMaxElements = 16;

// An element list under construction. `add` does not check for room: it relies on the longest
// format needing 15 entries with the end marker, so a new kind of element must be counted in
// kRndrDeclMaxElements.
struct RndrDeclList {
    gfx::VertexElement e[kRndrDeclMaxElements];
    int32_t n = 0;
    void add(uint16_t stream, uint16_t offset, uint8_t type, uint8_t usage, uint8_t index) {
        e[n++] = gfx::VertexElement{stream, offset, type, gfx::kDeclMethodDefault, usage, index};
    }
};

// The elements of a format word; returns the stride.
int32_t RndrDeclBuild(uint32_t f, RndrDeclList& l) {
    // Both types take 4 bytes, so the shader level changes the element types but not the stride.
    // The level is not part of the table's key: a declaration keeps the types it was made with
    // until the table is cleared.
    const uint8_t packed = QoShaderLevel < 2 ? gfx::kDeclColour : gfx::kDeclUbyte4N;
    // The running byte offset in stream 0, which ends as the stride. Position, packed normal,
    // colour 0 and one float pair (format 0x909) give 12 + 4 + 4 + 8 = 28; with half floats the
    // pair takes 4 and the stride is 24.
    uint16_t o = 0;
    // Morph positions take precedence over the plain position bit. They lie in streams 1 and 2, so
    // `o` stays 0 and the next element starts stream 0.
    if (f & kQoVtxFmtMorph) {
        l.add(1, 0, gfx::kDeclFloat3, gfx::kUsagePosition, 0);
        l.add(2, 0, gfx::kDeclFloat3, gfx::kUsagePosition, 1);
    } else if (f & kQoVtxFmtPosition) {
        l.add(0, 0, gfx::kDeclFloat3, gfx::kUsagePosition, 0);
        o = 12;
    }
    // The order of the rows is the order in the vertex. The third vector goes out as tangent index
    // 1, so shaders must read it under that usage.
    const struct {
        uint32_t floatBit, packedBits;
        uint8_t usage, index;
    } vectors[] = {{kQoVtxFmtNormal, kQoVtxFmtNormalPacked, gfx::kUsageNormal, 0},
                   {kQoVtxFmtTangent, kQoVtxFmtTangentPacked, gfx::kUsageTangent, 0},
                   {kQoVtxFmtBinormal, kQoVtxFmtBinormalPacked, gfx::kUsageTangent, 1}};
    for (const auto& v : vectors) {
        // Any one of the packed bits is enough, and packed wins when the float bit is set too.
        if (f & v.packedBits) {
            l.add(0, o, packed, v.usage, v.index);
            o += 4;
        } else if (f & v.floatBit) {
            l.add(0, o, gfx::kDeclFloat3, v.usage, v.index);
            o += 12;
        }
    }
    if (f & kQoVtxFmtColour0) {
        l.add(0, o, gfx::kDeclColour, gfx::kUsageColour, 0);
        o += 4;
    }
    if (f & kQoVtxFmtColour1) {
        l.add(0, o, gfx::kDeclColour, gfx::kUsageColour, 1);
        o += 4;
    }
    const bool half = (f & kQoVtxFmtTexHalf) != 0;
    auto pair = [&](uint8_t index) {
        l.add(0, o, half ? gfx::kDeclFloat16x2 : gfx::kDeclFloat2, gfx::kUsageTexCoord, index);
        o += half ? 4 : 8;
    };
    auto quad = [&](uint8_t index) {
        l.add(0, o, half ? gfx::kDeclFloat16x4 : gfx::kDeclFloat4, gfx::kUsageTexCoord, index);
        o += half ? 8 : 16;
    };
    // Values 0 and 5 to 7 add no coordinates and no bytes, whatever the half-float bit says.
    switch ((f & kQoVtxFmtTexMask) >> kQoVtxFmtTexShift) {
        case 1:
            pair(0);
            break;
        case 2:
            quad(0);
            break;
        case 3:
            quad(0);
            pair(1);
            break;
        case 4:
            quad(0);
            quad(1);
            break;
        default:
            break;
    }
    if (f & kQoVtxFmtBlendWeights) {
        l.add(0, o, gfx::kDeclFloat2, gfx::kUsageBlendWeight, 0);
        o += 8;
    } else if (f & kQoVtxFmtBlendWeightsPacked) {
        l.add(0, o, packed, gfx::kUsageBlendWeight, 0);
        o += 4;
    }
    if (f & kQoVtxFmtBlendIndices) {
        l.add(0, o, gfx::kDeclFloat3, gfx::kUsageBlendIndices, 0);
        o += 12;
    } else if (f & kQoVtxFmtBlendIndicesPacked) {
        l.add(0, o, QoShaderLevel < 2 ? gfx::kDeclColour : gfx::kDeclUbyte4,
              gfx::kUsageBlendIndices, 0);
        o += 4;
    }
    // The two extras share one format bit and go out as coordinate sets 6 and 7, clear of sets 0
    // and 1 used above.
    if (f & kQoVtxFmtExtras) {
        l.add(0, o, packed, gfx::kUsageTexCoord, 6);
        l.add(0, uint16_t(o + 4), gfx::kDeclColour, gfx::kUsageTexCoord, 7);
        o += 8;
    }
    // Read from stream 1, so it adds nothing to the returned stride.
    if (f & kQoVtxFmtSecondPosition)
        l.add(1, (f & kQoVtxFmtMorph) ? 12 : 0, gfx::kDeclFloat3, gfx::kUsagePosition, 1);
    l.e[l.n++] = gfx::kDeclEnd;
    return o;
}

gfx::VertexDeclaration* RndrDeclCreate(const gfx::VertexElement* elements) {
    gfx::VertexDeclaration* declaration = nullptr;
    QoCritSectEnter(QoDeviceLock);
    // Resetting the pointer on failure makes null the one sign of a refusal, whatever the call
    // left in it.
    if (plat::failed(QoD3DCreateVertexDeclaration(elements, &declaration)))
        declaration = nullptr;
    QoCritSectLeave(QoDeviceLock);
    return declaration;
}

// The first entry whose format is not below `format`: a binary search
// whose steps choose without branching.
int32_t RndrDeclLowerBound(uint32_t format) {
    const uint32_t* formats = g_rndrDeclCache.formats;
    int32_t n = g_rndrDeclCache.count;
    // An empty table must return here, because the last line reads *base even when no loop step
    // ran.
    if (n == 0)
        return 0;
    const uint32_t* base = formats;
    // Each step keeps the upper part only if its first format is still below the wanted one, so
    // `base` never passes the answer by more than the final test corrects. With formats 2, 5, 9
    // and 9 wanted: n = 3 moves base to 5, n = 2 leaves it there, and 5 < 9 adds one, giving index
    // 2. A full table of 256 takes 8 steps.
    while (n > 1) {
        const int32_t half = n / 2;
        base = base[half] < format ? base + half : base;
        n -= half;
    }
    return int32_t(base - formats) + (*base < format ? 1 : 0);
}

}  // namespace

gfx::VertexDeclaration* QoRndrVertexDecl(uint32_t format, int32_t* stride) {
    RndrDeclCache& c = g_rndrDeclCache;
    const int32_t at = RndrDeclLowerBound(format);
    // The search returns `count` when every format is lower, so the range test must come before
    // the read.
    if (at < c.count && c.formats[at] == format) {
        if (stride)
            *stride = c.strides[at];
        return c.declarations[at];
    }
    RndrDeclList list;
    const int32_t built = RndrDeclBuild(format, list);
    // Written before anything can fail, so the caller gets the stride even when the result is
    // null.
    if (stride)
        *stride = built;
    // Tested only after a miss: formats already in a full table are still found.
    if (c.count >= kQoVtxDeclCacheSize) {
        QO_WARNING("vertex declaration table full (%d): format 0x%08x not drawn",
                   kQoVtxDeclCacheSize, format);
        return nullptr;
    }
    gfx::VertexDeclaration* declaration = RndrDeclCreate(list.e);
    if (!declaration)
        return nullptr;
    // Moves the tail up one place, from the end down so that no entry is overwritten before it is
    // copied. All three arrays must move together, as one index joins them.
    for (int32_t i = c.count; i > at; --i) {
        c.formats[i] = c.formats[i - 1];
        c.declarations[i] = c.declarations[i - 1];
        c.strides[i] = c.strides[i - 1];
    }
    c.formats[at] = format;
    c.declarations[at] = declaration;
    c.strides[at] = built;
    ++c.count;
    return declaration;
}

gfx::VertexDeclaration* QoRndrVertexDeclFromSlots(const QoVtxDecl* slots, int32_t streamCount,
                                                  uint32_t slotMask) {
    // Indexed by the slot's type code. Entry 0 is a filler, since type 0 marks an unused slot and
    // is skipped below.
    static constexpr uint8_t kTypes[10] = {0,
                                           gfx::kDeclFloat1,
                                           gfx::kDeclFloat2,
                                           gfx::kDeclFloat3,
                                           gfx::kDeclFloat4,
                                           gfx::kDeclFloat16x2,
                                           gfx::kDeclFloat16x4,
                                           gfx::kDeclUbyte4,
                                           gfx::kDeclUbyte4N,
                                           gfx::kDeclColour};
    // Usage and index of each slot; 0xFF for the slots with no meaning.
    static constexpr uint8_t kUsages[16][2] = {{gfx::kUsagePosition, 0},
                                               {gfx::kUsageNormal, 0},
                                               {gfx::kUsageColour, 0},
                                               {gfx::kUsageTangent, 0},
                                               {gfx::kUsageColour, 1},
                                               {gfx::kUsageTexCoord, 0},
                                               {0xFF, 0},
                                               {gfx::kUsageTexCoord, 1},
                                               {0xFF, 0},
                                               {gfx::kUsageBlendIndices, 0},
                                               {gfx::kUsageBlendWeight, 0},
                                               {gfx::kUsageTangent, 1},
                                               {gfx::kUsageTexCoord, 6},
                                               {gfx::kUsageTexCoord, 7},
                                               {gfx::kUsagePosition, 1},
                                               {gfx::kUsageTexCoord, 5}};
    if (!slots || streamCount < 0)
        return nullptr;
    // The clamp keeps the element array below large enough: 16 slots for each stream plus the end
    // marker.
    if (streamCount > int32_t(gfx::kMaxStreams))
        streamCount = int32_t(gfx::kMaxStreams);
    gfx::VertexElement elements[gfx::kMaxStreams * 16 + 1];
    int32_t n = 0;
    for (int32_t s = 0; s < streamCount; ++s)
        for (int32_t i = 0; i < 16; ++i) {
            const QoVtxElement& slot = slots[s].elements[i];
            // One mask serves all streams. With slotMask 0x21, slots 0 and 5 take part, giving
            // position and coordinate set 0 from each stream that fills them. The type test also
            // guards the index into kTypes.
            if (!(slotMask & (1u << i)) || slot.type == 0 || slot.type > 9 || kUsages[i][0] == 0xFF)
                continue;
            elements[n++] = gfx::VertexElement{uint16_t(s),       slot.offset,
                                               kTypes[slot.type], gfx::kDeclMethodDefault,
                                               kUsages[i][0],     kUsages[i][1]};
        }
    // With no slot chosen the list is the end marker alone, and it still goes to the device.
    elements[n] = gfx::kDeclEnd;
    return RndrDeclCreate(elements);
}

int32_t QoRndrVertexDeclCount() { return g_rndrDeclCache.count; }

// Gives up the table's own references, so pointers got earlier from QoRndrVertexDecl must not be
// used afterwards. Later lookups build their declarations anew.
void QoRndrVertexDeclCacheClear() {
    RndrDeclCache& c = g_rndrDeclCache;
    QoCritSectEnter(QoDeviceLock);
    for (int32_t i = 0; i < c.count; ++i)
        if (c.declarations[i])
            c.declarations[i]->release();
    QoCritSectLeave(QoDeviceLock);
    c = RndrDeclCache{};
}
