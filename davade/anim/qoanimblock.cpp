// Animation blocks: relocation of single, chained and table blocks with their
// nested tables, sub-animations and block sizes, and the swap of blocks of
// the other byte order.
//
// Offsets stay offsets: relocation rebases the first animation's header onto
// its own start and then checks the whole block read-only (every chain link,
// table entry, nested record and nested animation inside the loaded size,
// chains that only run forwards, bounded nesting), so that QoAnimGetSub and
// QoAnimGetDataSize can follow a relocated block without further checks.
//
// The swap is the same walk reading the other byte order: every region is
// checked against the loaded size before a byte of it is touched, every
// count and offset read is bounded (also where an earlier swap changed the
// bytes), and a walk swaps at most the block's size in bytes, so overlapping
// regions end it instead of running it long. A refused block may be partly
// swapped: it is no animation.
#include <cstring>
#include <initializer_list>

#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"

namespace {

constexpr int32_t kAnimBlockMaxDepth = 4;
constexpr uint32_t kAnimBlockNestedRecord = 44;

bool AnimBlockRefuse(const char* what) {
    QO_WARNING("animation block refused: %s", what);
    return false;
}

bool AnimBlockTagged(uint32_t word) { return (word & 0xFFFFFF00u) == kQoAnimTag; }

inline uint16_t AnimBlockRead16Swapped(const uint8_t* p) {
    return __builtin_bswap16(QoAnimLoad<uint16_t>(p));
}
inline uint32_t AnimBlockRead32Swapped(const uint8_t* p) {
    return __builtin_bswap32(QoAnimLoad<uint32_t>(p));
}
void AnimBlockSwap16s(uint8_t* p, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, p += 2) {
        const uint16_t v = AnimBlockRead16Swapped(p);
        std::memcpy(p, &v, 2);
    }
}
void AnimBlockSwap32s(uint8_t* p, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, p += 4) {
        const uint32_t v = AnimBlockRead32Swapped(p);
        std::memcpy(p, &v, 4);
    }
}

// The header fields by width: the tag, the u16 fields at 4 to 14, 20 and 22,
// the words from 24 on (recorded size, bias, scale, offsets, word 68); the
// bytes at 16 to 19 have no order.
void AnimBlockSwapHeader(uint8_t* p) {
    AnimBlockSwap32s(p, 1);
    AnimBlockSwap16s(p + 4, 6);
    AnimBlockSwap16s(p + 20, 2);
    AnimBlockSwap32s(p + 24, (kQoAnimHeaderSize - 24) / 4);
}

struct AnimBlockWalk {
    uint8_t* top;
    uint64_t size;      // bytes loaded from the first animation's start
    uint64_t budget;    // animations the walk may still visit
    bool swap = false;  // the block is of the other byte order: swap it on the way
    uint64_t work = 0;  // bytes a swapping walk may still swap

    uint16_t U16(uint64_t at) const {
        return swap ? AnimBlockRead16Swapped(top + at) : QoAnimLoad<uint16_t>(top + at);
    }
    uint32_t U32(uint64_t at) const {
        return swap ? AnimBlockRead32Swapped(top + at) : QoAnimLoad<uint32_t>(top + at);
    }
    // A swapping walk takes `bytes` more of its allowance.
    bool Claim(uint64_t bytes) {
        if (!swap)
            return true;
        if (bytes > work)
            return AnimBlockRefuse("regions overlap");
        work -= bytes;
        return true;
    }
};

enum class AnimBlockVisit { kRefused, kVisited, kAlready };

AnimBlockVisit AnimBlockFail(const char* what) {
    AnimBlockRefuse(what);
    return AnimBlockVisit::kRefused;
}

// The end of the region that starts at `from` inside an animation: the
// nearest later start of another of its regions, else its recorded size.
uint64_t AnimBlockRegionEnd(const QoAnimHeader& h, uint64_t from) {
    uint64_t end = h.totalSize;
    const uint32_t version = h.tag & 0xFF;
    const uint32_t starts[] = {h.decoderOfs,
                               h.constOfs,
                               h.codesOfs,
                               h.keyOfs,
                               h.maskOfs,
                               h.furtherOfs,
                               version >= 0x38 ? h.chainOfs : 0u,
                               version >= 0x38 ? h.nestedOfs : 0u};
    for (uint32_t s : starts)
        if (s > from && s < end)
            end = s;
    return end;
}

// The fields of one animation of the other byte order (checked by the
// caller as far as its header goes): scale records and the 32-bit constant
// area as words, the value and type tables as 16-bit entries, each group's
// data as the words of its channels.
bool AnimBlockSwapFields(AnimBlockWalk& w, uint8_t* a, const QoAnimHeader& h) {
    const uint64_t total = h.totalSize;
    // Scale records up to the next region.
    uint64_t scaleWords = 0;
    if (h.decoderOfs)
        scaleWords = (AnimBlockRegionEnd(h, h.decoderOfs) - h.decoderOfs) / 4;
    // The value table; with raw constants only the entries ahead of them,
    // then the constant area.
    uint64_t entries = 0, constWords = 0, constArea = 0;
    if (h.constOfs) {
        const uint64_t end = AnimBlockRegionEnd(h, h.constOfs);
        entries = (end - h.constOfs) / 2;
        if (h.flags & kQoAnimEvalRawConsts) {
            entries = entries < h.firstEntries ? entries : h.firstEntries;
            constArea = (uint64_t(h.constOfs) + uint64_t(h.firstEntries) * 2 + 3) & ~uint64_t(3);
            constWords = constArea < end ? (end - constArea) / 4 : 0;
        }
    }
    // The type table and the data bytes of one group: types 6, 8 and 10 hold
    // one word a group, 7 two, 11 four.
    const uint64_t types = h.codesOfs ? uint64_t(h.jointCount) * h.channelsPerNode : 0;
    if (h.codesOfs + types * 2 > total)
        return AnimBlockRefuse("type table outside the animation");
    const uint32_t typeMask = (h.flags & kQoAnimEvalStepInCode) ? 0x7FFFu : 0xFFFFu;
    uint64_t groupBytes = 0;
    for (uint64_t i = 0; i < types; ++i) {
        const uint32_t type = AnimBlockRead16Swapped(a + h.codesOfs + i * 2) & typeMask;
        groupBytes += type == 6 || type == 8 || type == 10 ? 4
                      : type == 7                          ? 8
                      : type == 11                         ? 16
                                                           : 0;
    }
    const uint64_t groups = (uint64_t(h.frameCount) + 7) / 4;
    if (groupBytes && (!h.keyOfs || (groups > 1 && groupBytes > h.blockStride) ||
                       h.keyOfs + (groups - 1) * h.blockStride + groupBytes > total))
        return AnimBlockRefuse("sample data outside the animation");
    if (!w.Claim(kQoAnimHeaderSize + scaleWords * 4 + entries * 2 + constWords * 4 + types * 2 +
                 groups * groupBytes))
        return false;
    AnimBlockSwapHeader(a);
    AnimBlockSwap32s(a + h.decoderOfs, scaleWords);
    AnimBlockSwap16s(a + h.constOfs, entries);
    AnimBlockSwap32s(a + constArea, constWords);
    AnimBlockSwap16s(a + h.codesOfs, types);
    for (uint64_t g = 0; groupBytes && g < groups; ++g)
        AnimBlockSwap32s(a + h.keyOfs + g * h.blockStride, groupBytes / 4);
    return true;
}

// One animation's own fields, read as its own animation, into `h` (in this
// byte order). A swapping walk swaps them, and leaves alone an animation
// whose tag already reads in this byte order: another reference swapped it.
AnimBlockVisit AnimBlockOne(AnimBlockWalk& w, uint64_t at, QoAnimHeader* hOut) {
    if (w.budget == 0)
        return AnimBlockFail("too many animations");
    --w.budget;
    if (at + kQoAnimHeaderSize > w.size)
        return AnimBlockFail("animation header outside the block");
    uint8_t raw[kQoAnimHeaderSize];
    std::memcpy(raw, w.top + at, sizeof raw);
    const bool swapped = w.swap && !AnimBlockTagged(QoAnimLoad<uint32_t>(raw));
    if (swapped)
        AnimBlockSwapHeader(raw);
    QoAnimHeader& h = *hOut;
    std::memcpy(&h, raw, sizeof h);
    if (!AnimBlockTagged(h.tag))
        return AnimBlockFail("sub-animation without its tag");
    if (w.swap && !swapped)
        return AnimBlockVisit::kAlready;
    if (h.totalSize < kQoAnimHeaderSize || h.totalSize > w.size - at)
        return AnimBlockFail("recorded size outside the block");
    for (uint32_t f : {h.decoderOfs, h.constOfs, h.codesOfs, h.keyOfs, h.maskOfs, h.furtherOfs})
        if (f != 0 && (f < kQoAnimHeaderSize || f > h.totalSize))
            return AnimBlockFail("offset outside the animation");
    if (h.maskOfs != 0 && uint64_t(h.maskOfs) + h.jointCount > h.totalSize)
        return AnimBlockFail("node flags outside the animation");
    if (swapped && !AnimBlockSwapFields(w, w.top + at, h))
        return AnimBlockVisit::kRefused;
    return AnimBlockVisit::kVisited;
}

bool AnimBlockCheck(AnimBlockWalk& w, uint64_t at, int32_t depth);

// The nested table of the animation at `at` (versions 0x38 and above) with
// its records, their item arrays and value lists, and nested animations.
bool AnimBlockCheckNested(AnimBlockWalk& w, uint64_t at, const QoAnimHeader& h, int32_t depth) {
    if (h.nestedOfs == 0)
        return true;
    const uint64_t nt = at + h.nestedOfs;
    if (h.nestedOfs < kQoAnimHeaderSize || nt + 8 > w.size)
        return AnimBlockRefuse("nested table outside the block");
    const uint16_t version = w.U16(nt);
    const uint16_t count = w.U16(nt + 2);
    const uint32_t recs = w.U32(nt + 4);
    const bool withRecords = version >= 3 && count != 0;
    if (withRecords && (recs < 8 || nt + recs + uint64_t(count) * kAnimBlockNestedRecord > w.size))
        return AnimBlockRefuse("nested records outside the block");
    if (w.swap) {
        if (!w.Claim(8 + (withRecords ? uint64_t(count) * kAnimBlockNestedRecord : 0)))
            return false;
        AnimBlockSwap16s(w.top + nt, 2);
        AnimBlockSwap32s(w.top + nt + 4, 1);
    }
    if (!withRecords)
        return true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t r = nt + recs + uint64_t(i) * kAnimBlockNestedRecord;
        const uint16_t valueCount = w.U16(r + 14);
        const uint16_t itemCount = w.U16(r + 16);
        const uint32_t items = w.U32(r + 20);
        const uint32_t nested = w.U32(r + 24);
        const uint32_t values = w.U32(r + 28);
        const uint32_t eleven = w.U32(r + 36);
        const uint64_t itemBytes = items ? uint64_t(itemCount) * 8 : 0;
        const uint64_t valueBytes = values ? uint64_t(valueCount) * 2 : 0;
        const uint64_t elevenBytes = eleven ? 22 : 0;
        if ((items && (items < 8 || nt + items + itemBytes > w.size)) ||
            (values && (values < 8 || nt + values + valueBytes > w.size)) ||
            (eleven && (eleven < 8 || nt + eleven + elevenBytes > w.size)))
            return AnimBlockRefuse("nested record data outside the block");
        if (nested != 0 && nested < 8)
            return AnimBlockRefuse("nested animation inside its table");
        if (w.swap) {
            if (!w.Claim(itemBytes + valueBytes + elevenBytes))
                return false;
            AnimBlockSwap16s(w.top + r + 4, 7);
            AnimBlockSwap32s(w.top + r + 20, 3);
            AnimBlockSwap32s(w.top + r + 36, 1);
            AnimBlockSwap32s(w.top + nt + items, itemBytes / 4);
            AnimBlockSwap16s(w.top + nt + values, valueBytes / 2);
            AnimBlockSwap16s(w.top + nt + eleven, elevenBytes / 2);
        }
        if (nested != 0 && !AnimBlockCheck(w, nt + nested, depth + 1))
            return false;
    }
    return true;
}

// The animation at `at` with whatever its version chains or tables.
bool AnimBlockCheck(AnimBlockWalk& w, uint64_t at, int32_t depth) {
    if (depth > kAnimBlockMaxDepth)
        return AnimBlockRefuse("nesting too deep");
    QoAnimHeader h;
    const AnimBlockVisit v = AnimBlockOne(w, at, &h);
    if (v != AnimBlockVisit::kVisited)
        return v == AnimBlockVisit::kAlready;
    const uint32_t version = h.tag & 0xFF;
    if (version < 0x36)
        return true;
    if (version < 0x38) {
        // A chain runs forwards only, so it ends within the block.
        uint64_t cur = at;
        for (uint32_t link = h.chainOfs; link != 0;) {
            if (link < kQoAnimHeaderSize)
                return AnimBlockRefuse("chain link runs backwards");
            cur += link;
            QoAnimHeader next;
            const AnimBlockVisit m = AnimBlockOne(w, cur, &next);
            if (m == AnimBlockVisit::kRefused)
                return false;
            if (m == AnimBlockVisit::kAlready)
                break;
            link = next.chainOfs;
        }
        return true;
    }
    if (!AnimBlockCheckNested(w, at, h, depth))
        return false;
    if (h.chainOfs == 0)
        return true;
    const uint64_t t = at + h.chainOfs;
    if (h.chainOfs < kQoAnimHeaderSize || t + 8 > w.size)
        return AnimBlockRefuse("sub-animation table outside the block");
    const int16_t count = int16_t(w.U16(t));
    const uint32_t arr = w.U32(t + 4);
    if (count < 0)
        return AnimBlockRefuse("negative sub-animation count");
    // An empty table may name no array; one it names lies inside the block
    // (the block's size ends there).
    if ((count > 0 || arr != 0) &&
        (arr < kQoAnimHeaderSize || at + arr + uint64_t(count) * 4 > w.size))
        return AnimBlockRefuse("sub-animation entries outside the block");
    if (w.swap) {
        if (!w.Claim(8 + uint64_t(count) * 4))
            return false;
        AnimBlockSwap16s(w.top + t, 1);
        AnimBlockSwap32s(w.top + t + 4, 1);
        AnimBlockSwap32s(w.top + at + arr, uint64_t(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t e = QoAnimLoad<uint32_t>(w.top + at + arr + uint64_t(i) * 4);
        if (e == 0)
            continue;  // the animation itself
        if (e < kQoAnimHeaderSize)
            return AnimBlockRefuse("sub-animation inside the first header");
        QoAnimHeader sub;
        const AnimBlockVisit m = AnimBlockOne(w, at + e, &sub);
        if (m == AnimBlockVisit::kRefused)
            return false;
        if (m == AnimBlockVisit::kVisited && !AnimBlockCheckNested(w, at + e, sub, depth))
            return false;
    }
    return true;
}

}  // namespace

bool QoAnimSwapEndian(void* anim, size_t size) {
    if (!anim || size < kQoAnimHeaderSize)
        return AnimBlockRefuse("shorter than its header");
    uint8_t* top = static_cast<uint8_t*>(anim);
    if (!AnimBlockTagged(AnimBlockRead32Swapped(top)))
        return AnimBlockRefuse("not a sampled animation of the other byte order");
    AnimBlockWalk w{top, size, size / 8 + 16, true, size};
    return AnimBlockCheck(w, 0, 0);
}

namespace {

// Rebases the offsets of the first header from the block base onto the
// animation's start; `storedSwapped` reads them in the other byte order and
// `keepSwapped` writes them back in it. False, with the header as it was,
// when one falls outside.
bool AnimBlockRebase(uint8_t* top, const void* blockBase, uint32_t version, bool storedSwapped,
                     bool keepSwapped) {
    const int64_t shift = top - static_cast<const uint8_t*>(blockBase);
    const uint32_t last = version >= 0x38 ? 64 : 56;
    uint8_t saved[kQoAnimHeaderSize];
    std::memcpy(saved, top, sizeof saved);
    for (uint32_t at = 36; at <= last; at += 4) {
        uint32_t v = QoAnimLoad<uint32_t>(top + at);
        v = storedSwapped ? __builtin_bswap32(v) : v;
        if (v != 0) {
            const int64_t local = int64_t(v) - shift;
            if (local < int64_t(kQoAnimHeaderSize) || local > int64_t(UINT32_MAX)) {
                std::memcpy(top, saved, sizeof saved);
                return AnimBlockRefuse("offset outside the block");
            }
            v = uint32_t(local);
        }
        v = keepSwapped ? __builtin_bswap32(v) : v;
        std::memcpy(top + at, &v, 4);
    }
    return true;
}

}  // namespace

bool QoAnimRelocate(void* anim, const void* blockBase, int32_t swap, size_t size) {
    if (!anim || size < kQoAnimHeaderSize)
        return AnimBlockRefuse("shorter than its header");
    uint8_t* top = static_cast<uint8_t*>(anim);
    QoAnimHeader h;
    std::memcpy(&h, top, sizeof h);
    if ((h.tag & 0xFFFFFF00u) != kQoAnimTag) {
        if (!swap || (__builtin_bswap32(h.tag) & 0xFFFFFF00u) != kQoAnimTag)
            return true;  // keyed data is not relocated here
        // A whole block of the other byte order: its first header is rebased
        // (still in that order), then everything is swapped and the block
        // relocates as one of this order.
        const uint32_t version = __builtin_bswap32(h.tag) & 0xFF;
        if (!(version & 1) && !h.relocated && !AnimBlockRebase(top, blockBase, version, true, true))
            return false;
        if (!QoAnimSwapEndian(anim, size))
            return false;
        return QoAnimRelocate(anim, anim, 0, size);
    }
    const uint32_t version = h.tag & 0xFF;
    const bool rebase = !(version & 1) && !h.relocated;
    const QoAnimHeader saved = h;
    if (rebase) {
        // Only the offsets swapped: a single animation's header can say so,
        // a chain or table cannot tell which of its words are swapped.
        if (swap && version >= 0x36)
            return AnimBlockRefuse("chained or table block with only its offsets swapped");
        if (!AnimBlockRebase(top, blockBase, version, swap != 0, false))
            return false;
    }
    AnimBlockWalk w{top, size, size / 8 + 16};
    if (!AnimBlockCheck(w, 0, 0)) {
        if (rebase)
            std::memcpy(top, &saved, sizeof saved);
        return false;
    }
    if (rebase)
        top[18] = 1;
    return true;
}

void* QoAnimRelocate(void* block, size_t size) {
    if (!block || size == 0)
        return nullptr;
    uint8_t* b = static_cast<uint8_t*>(block);
    if (size < 8 || b[5] != 'I' || b[6] != 'N' || b[7] != 'A')
        return QoAnimConvertOld(block, size);
    const uint32_t table = QoAnimLoad<uint32_t>(b);
    if (table != 0) {
        if (table > size - 4) {
            AnimBlockRefuse("relocation table outside the block");
            return nullptr;
        }
        const uint32_t count = QoAnimLoad<uint32_t>(b + table);
        if (count > (size - table - 4) / 4) {
            AnimBlockRefuse("relocation table outside the block");
            return nullptr;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t slot = uint64_t(table) + 4 + 4 * uint64_t(i);
            const int64_t field = int64_t(slot) + int32_t(QoAnimLoad<uint32_t>(b + slot));
            if (field < 0 || uint64_t(field) + 4 > size) {
                AnimBlockRefuse("relocation outside the block");
                return nullptr;
            }
        }
    }
    void* anim = b + 4;
    return QoAnimRelocate(anim, anim, 0, size - 4) ? anim : nullptr;
}

void* QoAnimConvertOld(void*, size_t) {
    AnimBlockRefuse("an animation block of the old format");
    return nullptr;
}

const void* QoAnimGetSub(const void* anim, int32_t n) {
    if (n <= 0 || !QoAnimIsVersioned(anim))
        return anim;
    const uint8_t* a = static_cast<const uint8_t*>(anim);
    const uint32_t version = a[0];
    if (version < 0x36)
        return anim;
    if (version < 0x38) {
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t link = QoAnimLoad<uint32_t>(a + 60);
            if (link == 0)
                return nullptr;
            a += link;
        }
        return a;
    }
    const uint32_t t = QoAnimLoad<uint32_t>(a + 60);
    if (t == 0 || n >= QoAnimLoad<int16_t>(a + t))
        return anim;
    const uint32_t e = QoAnimLoad<uint32_t>(a + QoAnimLoad<uint32_t>(a + t + 4) + uint64_t(n) * 4);
    return a + e;
}

namespace {

// The end of the node flag bytes of the animation at `a`, from `start`; 0
// when it has none.
uint32_t AnimBlockFlagsEnd(const uint8_t* start, const uint8_t* a) {
    const QoAnimHeader* h = QoAnimHead(a);
    const uint32_t mask = QoAnimLoad<uint32_t>(&h->maskOfs);
    if (mask == 0)
        return 0;
    return uint32_t(a - start) + mask + QoAnimLoad<uint16_t>(&h->jointCount);
}

}  // namespace

uint32_t QoAnimGetDataSize(const void* anim) {
    if (!QoAnimIsVersioned(anim))
        return 0;
    const uint8_t* a = static_cast<const uint8_t*>(anim);
    const uint32_t version = a[0];
    if (version < 0x38) {
        const uint8_t* last = a;
        if (version >= 0x36)
            for (uint32_t link = QoAnimLoad<uint32_t>(last + 60); link != 0;
                 link = QoAnimLoad<uint32_t>(last + 60))
                last += link;
        return AnimBlockFlagsEnd(a, last);
    }
    const uint32_t nested = QoAnimLoad<uint32_t>(a + 64);
    if (nested != 0 && QoAnimLoad<uint16_t>(a + nested) >= 3) {
        const uint8_t* nt = a + nested;
        const uint16_t count = QoAnimLoad<uint16_t>(nt + 2);
        const uint32_t recs = QoAnimLoad<uint32_t>(nt + 4);
        for (int32_t i = int32_t(count) - 1; i >= 0; --i) {
            const uint32_t sub =
                QoAnimLoad<uint32_t>(nt + recs + uint64_t(i) * kAnimBlockNestedRecord + 24);
            if (sub != 0)
                return AnimBlockFlagsEnd(a, nt + sub);
        }
    }
    const uint32_t t = QoAnimLoad<uint32_t>(a + 60);
    const uint32_t arr = t ? QoAnimLoad<uint32_t>(a + t + 4) : 0;
    if (arr == 0)  // no table, or an empty one without an array
        return AnimBlockFlagsEnd(a, a);
    const int16_t count = QoAnimLoad<int16_t>(a + t);
    return arr + uint32_t(count > 0 ? count : 0) * 4;
}

// ---- Keyed animations ------------------------------------------------------------

namespace {

struct AnimKeyedSwap {
    uint8_t* a;
    uint64_t size;  // the animation's recorded size
    uint64_t work;
};

// Key-data bytes of `count` keys of a kind, with the kind's header.
uint64_t AnimKeyedSwapKeyBytes(int32_t kind, uint64_t count) {
    switch (kind) {
        case 1:
            return 16 * count;
        case 2:
            return 8 + 4 * count;
        case 3:
            return 8 * count;
        case 5:
            return 18 + 6 * count;
        case 6:
            return 16 + 4 * count;
        default:
            return 0;
    }
}

bool AnimKeyedSwapFits(const AnimKeyedSwap& k, uint32_t offset, uint64_t bytes) {
    return bytes == 0 || (offset >= sizeof(QoAnimKeyedHeader) && offset + bytes <= k.size);
}

// One keyed channel record and what it names (read in the other byte
// order), checked and, with `apply`, swapped.
bool AnimKeyedSwapChannel(AnimKeyedSwap& k, uint32_t rec, int32_t kind, uint64_t blocks,
                          bool apply) {
    if (!AnimKeyedSwapFits(k, rec, sizeof(QoAnimKeyedChannel)))
        return AnimBlockRefuse("keyed channel outside the animation");
    uint8_t* r = k.a + rec;
    const uint32_t masks = AnimBlockRead32Swapped(r);
    const uint32_t firsts = AnimBlockRead32Swapped(r + 4);
    const uint32_t keys = AnimBlockRead32Swapped(r + 8);
    const uint32_t count = AnimBlockRead32Swapped(r + 12);
    const uint64_t keyBytes = AnimKeyedSwapKeyBytes(kind, count);
    if (!AnimKeyedSwapFits(k, masks, blocks * 4) || !AnimKeyedSwapFits(k, firsts, blocks * 2) ||
        !AnimKeyedSwapFits(k, keys, keyBytes))
        return AnimBlockRefuse("keyed channel data outside the animation");
    const uint64_t bytes = sizeof(QoAnimKeyedChannel) + blocks * 6 + keyBytes;
    if (bytes > k.work)
        return AnimBlockRefuse("keyed regions overlap");
    k.work -= bytes;
    if (!apply)
        return true;
    AnimBlockSwap32s(r, 4);
    AnimBlockSwap32s(k.a + masks, blocks);
    AnimBlockSwap16s(k.a + firsts, blocks);
    uint8_t* p = k.a + keys;
    switch (kind) {
        case 1:
        case 3:
            AnimBlockSwap32s(p, keyBytes / 4);
            break;
        case 2:
        case 6: {
            const uint32_t head = kind == 2 ? 2 : 4;
            AnimBlockSwap32s(p, head);
            for (uint64_t i = 0; i < count; ++i)
                AnimBlockSwap16s(p + head * 4 + i * 4, 1);
            break;
        }
        case 5:
            AnimBlockSwap32s(p, 3);
            for (uint64_t i = 0; i < count; ++i) {
                AnimBlockSwap16s(p + 18 + i * 6, 1);
                AnimBlockSwap16s(p + 18 + i * 6 + 4, 1);
            }
            break;
        default:
            break;
    }
    return true;
}

// The slots and what they name; with `apply`, swapped.
bool AnimKeyedSwapWalk(AnimKeyedSwap& k, const QoAnimKeyedHeader& h, bool apply) {
    const uint64_t slots = uint64_t(h.nodeCount) * h.channelsPerNode;
    const uint64_t blocks = uint64_t(h.blockCount);
    k.work = k.size;
    for (uint64_t s = 0; s < slots; ++s) {
        const int32_t kind = k.a[h.kindsOfs + s];
        uint8_t* slot = k.a + h.slotsOfs + s * 4;
        if (kind >= 1 && kind <= 6 &&
            !AnimKeyedSwapChannel(k, AnimBlockRead32Swapped(slot), kind, blocks, apply))
            return false;
        if (apply)
            AnimBlockSwap32s(slot, 1);
    }
    return true;
}

}  // namespace

void* QoAnimKeyedFixUp(uint32_t storedOffset, void* blockBase, size_t blockSize) {
    const uint32_t offset = __builtin_bswap32(storedOffset);
    if (offset == 0)
        return nullptr;
    if (!blockBase || uint64_t(offset) + sizeof(QoAnimKeyedHeader) > blockSize) {
        AnimBlockRefuse("keyed animation outside the block");
        return nullptr;
    }
    uint8_t* a = static_cast<uint8_t*>(blockBase) + offset;
    if (AnimBlockTagged(QoAnimLoad<uint32_t>(a)) || AnimBlockTagged(AnimBlockRead32Swapped(a))) {
        AnimBlockRefuse("not a keyed animation");
        return nullptr;
    }
    uint8_t raw[sizeof(QoAnimKeyedHeader)];
    std::memcpy(raw, a, sizeof raw);
    AnimBlockSwap32s(raw, 1);
    AnimBlockSwap16s(raw + 4, 4);
    AnimBlockSwap32s(raw + 12, 3);
    QoAnimKeyedHeader h;
    std::memcpy(&h, raw, sizeof h);
    AnimKeyedSwap k{a, 0, 0};
    k.size = h.size > 0 ? uint64_t(h.size) : 0;
    const uint64_t slots =
        h.nodeCount > 0 && h.channelsPerNode > 0 ? uint64_t(h.nodeCount) * h.channelsPerNode : 0;
    if (k.size < sizeof(QoAnimKeyedHeader) || k.size > blockSize - offset || slots == 0 ||
        h.blockCount <= 0 || !(h.frameCount >= 1.0f) ||
        !AnimKeyedSwapFits(k, h.slotsOfs, slots * 4) || !AnimKeyedSwapFits(k, h.kindsOfs, slots) ||
        (h.nodeFlagsOfs && !AnimKeyedSwapFits(k, h.nodeFlagsOfs, uint64_t(h.nodeCount)))) {
        AnimBlockRefuse("keyed animation header");
        return nullptr;
    }
    // Check every slot's data before the first byte changes; the second walk
    // checks again as it swaps (a record two slots share reads differently
    // the second time).
    if (!AnimKeyedSwapWalk(k, h, false))
        return nullptr;
    std::memcpy(a, raw, sizeof raw);
    if (!AnimKeyedSwapWalk(k, h, true) || QoAnimRelocateOld(a, k.size) <= 0)
        return nullptr;
    return a;
}
