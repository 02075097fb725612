// Animation blocks: relocation of single, chained and table blocks with their
// nested tables, sub-animations and block sizes.
//
// Offsets stay offsets: relocation rebases the first animation's header onto
// its own start and then checks the whole block read-only (every chain link,
// table entry, nested record and nested animation inside the loaded size,
// chains that only run forwards, bounded nesting), so that QoAnimGetSub and
// QoAnimGetDataSize can follow a relocated block without further checks.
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

struct AnimBlockWalk {
    const uint8_t* top;
    uint64_t size;    // bytes loaded from the first animation's start
    uint64_t budget;  // animations the walk may still visit
};

QoAnimHeader AnimBlockHeader(const AnimBlockWalk& w, uint64_t at) {
    QoAnimHeader h;
    std::memcpy(&h, w.top + at, sizeof h);
    return h;
}

// One animation's own fields, read as its own animation.
bool AnimBlockCheckOne(AnimBlockWalk& w, uint64_t at) {
    if (w.budget == 0)
        return AnimBlockRefuse("too many animations");
    --w.budget;
    if (at + kQoAnimHeaderSize > w.size)
        return AnimBlockRefuse("animation header outside the block");
    const QoAnimHeader h = AnimBlockHeader(w, at);
    if ((h.tag & 0xFFFFFF00u) != kQoAnimTag)
        return AnimBlockRefuse("sub-animation without its tag");
    if (h.totalSize < kQoAnimHeaderSize || h.totalSize > w.size - at)
        return AnimBlockRefuse("recorded size outside the block");
    for (uint32_t f : {h.decoderOfs, h.constOfs, h.codesOfs, h.keyOfs, h.maskOfs, h.furtherOfs})
        if (f != 0 && (f < kQoAnimHeaderSize || f > h.totalSize))
            return AnimBlockRefuse("offset outside the animation");
    if (h.maskOfs != 0 && uint64_t(h.maskOfs) + h.jointCount > h.totalSize)
        return AnimBlockRefuse("node flags outside the animation");
    return true;
}

bool AnimBlockCheck(AnimBlockWalk& w, uint64_t at, int32_t depth);

// The nested table of the animation at `at` (versions 0x38 and above).
bool AnimBlockCheckNested(AnimBlockWalk& w, uint64_t at, const QoAnimHeader& h, int32_t depth) {
    if (h.nestedOfs == 0)
        return true;
    const uint64_t nt = at + h.nestedOfs;
    if (h.nestedOfs < kQoAnimHeaderSize || nt + 8 > w.size)
        return AnimBlockRefuse("nested table outside the block");
    const uint16_t version = QoAnimLoad<uint16_t>(w.top + nt);
    const uint16_t count = QoAnimLoad<uint16_t>(w.top + nt + 2);
    const uint32_t recs = QoAnimLoad<uint32_t>(w.top + nt + 4);
    if (version < 3 || count == 0)
        return true;
    if (recs < 8 || nt + recs + uint64_t(count) * kAnimBlockNestedRecord > w.size)
        return AnimBlockRefuse("nested records outside the block");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = w.top + nt + recs + uint64_t(i) * kAnimBlockNestedRecord;
        const uint16_t itemCount = QoAnimLoad<uint16_t>(r + 16);
        const uint32_t items = QoAnimLoad<uint32_t>(r + 20);
        const uint32_t nested = QoAnimLoad<uint32_t>(r + 24);
        if (items != 0 && nt + items + uint64_t(itemCount) * 8 > w.size)
            return AnimBlockRefuse("nested items outside the block");
        if (nested != 0) {
            if (nested < 8)
                return AnimBlockRefuse("nested animation inside its table");
            if (!AnimBlockCheck(w, nt + nested, depth + 1))
                return false;
        }
    }
    return true;
}

// The animation at `at` with whatever its version chains or tables.
bool AnimBlockCheck(AnimBlockWalk& w, uint64_t at, int32_t depth) {
    if (depth > kAnimBlockMaxDepth)
        return AnimBlockRefuse("nesting too deep");
    if (!AnimBlockCheckOne(w, at))
        return false;
    const QoAnimHeader h = AnimBlockHeader(w, at);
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
            if (!AnimBlockCheckOne(w, cur))
                return false;
            link = AnimBlockHeader(w, cur).chainOfs;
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
    const int16_t count = QoAnimLoad<int16_t>(w.top + t);
    const uint32_t arr = QoAnimLoad<uint32_t>(w.top + t + 4);
    if (count < 0)
        return AnimBlockRefuse("negative sub-animation count");
    if (count == 0)
        return true;
    if (arr < kQoAnimHeaderSize || at + arr + uint64_t(count) * 4 > w.size)
        return AnimBlockRefuse("sub-animation entries outside the block");
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t e = QoAnimLoad<uint32_t>(w.top + at + arr + uint64_t(i) * 4);
        if (e == 0)
            continue;  // the animation itself
        if (e < kQoAnimHeaderSize)
            return AnimBlockRefuse("sub-animation inside the first header");
        const uint64_t sub = at + e;
        if (!AnimBlockCheckOne(w, sub))
            return false;
        if (!AnimBlockCheckNested(w, sub, AnimBlockHeader(w, sub), depth))
            return false;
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
    if ((h.tag & 0xFFFFFF00u) != kQoAnimTag)
        return true;  // keyed data is not relocated here
    const uint32_t version = h.tag & 0xFF;
    const bool rebase = !(version & 1) && !h.relocated;
    QoAnimHeader saved = h;
    if (rebase) {
        if (swap && version >= 0x36)
            return AnimBlockRefuse("chained or table block of the other byte order");
        const int64_t shift = top - static_cast<const uint8_t*>(blockBase);
        uint32_t* fields[] = {&h.constOfs, &h.decoderOfs, &h.keyOfs,   &h.codesOfs,
                              &h.maskOfs,  &h.furtherOfs, &h.chainOfs, &h.nestedOfs};
        const size_t n = version >= 0x38 ? 8 : 6;
        for (size_t i = 0; i < n; ++i) {
            uint32_t v = swap ? __builtin_bswap32(*fields[i]) : *fields[i];
            if (v != 0) {
                const int64_t local = int64_t(v) - shift;
                if (local < int64_t(kQoAnimHeaderSize) || local > int64_t(UINT32_MAX))
                    return AnimBlockRefuse("offset outside the block");
                v = uint32_t(local);
            }
            *fields[i] = v;
        }
        std::memcpy(top, &h, sizeof h);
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
    if (t == 0)
        return AnimBlockFlagsEnd(a, a);
    const int16_t count = QoAnimLoad<int16_t>(a + t);
    return QoAnimLoad<uint32_t>(a + t + 4) + uint32_t(count > 0 ? count : 0) * 4;
}
