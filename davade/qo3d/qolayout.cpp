/*
 * Works out the row count, pitch and byte size of texture levels, and keeps a free list of image
 * areas that are handed out by nearest size. The list is doubly linked through the areas
 * themselves, so adding and taking need no allocation. QoRtAtlasCut fills it once from a static
 * array; a taken area is off the list until someone passes it to QoRtAreaAdd again.
 */
#include "davade/qo3d/qolayout.h"

#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"

constinit QoRtAreaList QoRtAreaFree = {};

void QoTexLevelPitch(const QoTexture* texture, int32_t level, uint32_t* unit, uint32_t* rows,
                     uint32_t* pitch, uint32_t* pitchAgain, uint32_t* size) {
    bool block = false;
    switch (texture->format) {
        case 1:
        case 2:
            *unit = 8;
            block = true;
            break;
        case 6:
            *unit = 16;
            block = true;
            break;
        case 7:
        case 11:
            *unit = 4;
            break;
        case 8:
            *unit = 8;
            break;
        case 9:
            *unit = 16;
            break;
        default:
            break;
    }
    // Both stay 0 for a level out of range, which also keeps a negative shift count, undefined in
    // C++, from being evaluated.
    uint64_t r = 0, p = 0;
    if (level >= 0 && level < 32) {
        const uint64_t w = uint64_t(uint32_t(texture->width)) >> level;
        const uint64_t h = uint64_t(uint32_t(texture->height)) >> level;
        if (block) {
            // The minimum keeps small levels at one whole block: format 1 at 64 x 64, level 5, is
            // 2 x 2 texels, 2 / 4 is 0, and the result is one row of 8 bytes.
            r = h / 4 > 1 ? h / 4 : 1;
            p = *unit * (w / 4) > *unit ? *unit * (w / 4) : *unit;
        } else {
            r = h;
            p = w * *unit;
        }
    }
    // The product uses the 64-bit pitch before it is clamped, and each result saturates on its own
    // instead of wrapping to a small number.
    const uint64_t s = p * r;
    *rows = uint32_t(r);
    *pitch = p > UINT32_MAX ? UINT32_MAX : uint32_t(p);
    if (pitchAgain)
        *pitchAgain = *pitch;
    *size = s > UINT32_MAX ? UINT32_MAX : uint32_t(s);
}

bool QoTexLevelLayoutOf(const QoTexture* texture, int32_t level, int32_t facesBefore,
                        uint32_t* offset, uint32_t* size, uint32_t* unit) {
    // Passes the index of the last level, not the count, so a one-level texture passes 0.
    return QoTexLevelLayout(texture->width, texture->height, texture->format,
                            texture->levelCount - 1, (texture->kindFlags & kQoTexKindCube) != 0,
                            level, facesBefore, offset, size, unit);
}

// The area is linked in place, so it must outlive its stay on the list and must not be on it
// already, as its links are overwritten.
void QoRtAreaAdd(QoRtArea* area) {
    if (!area)
        return;
    QoRtAreaList& l = QoRtAreaFree;
    area->next = nullptr;
    area->prev = l.tail;
    if (l.tail)
        l.tail->next = area;
    else
        l.head = area;
    l.tail = area;
    ++l.count;
}

QoRtArea* QoRtAreaTakeNearest(int32_t width, int32_t height) {
    QoRtAreaList& l = QoRtAreaFree;
    QoRtArea* best = nullptr;
    __int128 bestDistance = 0;  // squares of 33-bit differences need more than 64 bits
    for (QoRtArea* a = l.head; a; a = a->next) {
        const __int128 dx = int64_t(a->width) - width;
        const __int128 dy = int64_t(a->height) - height;
        const __int128 d = dx * dx + dy * dy;
        // The nearest area can be smaller than wanted: for 100 x 100, a 90 x 90 area (distance
        // 200) beats a 128 x 128 one (1568), so the caller has to check the size it gets.
        if (!best || d <= bestDistance) {
            best = a;
            bestDistance = d;
        }
        if (d == 0)
            break;
    }
    if (!best)
        return nullptr;
    if (best->prev)
        best->prev->next = best->next;
    else
        l.head = best->next;
    if (best->next)
        best->next->prev = best->prev;
    else
        l.tail = best->prev;
    best->next = best->prev = nullptr;
    --l.count;
    return best;
}

namespace {

// One left half, three quarters from each of the first two cuts and four from the last: 1 + 3 + 3
// + 4.
constexpr int32_t kLayoutAtlasAreas = 11;
constinit QoRtArea g_layoutAtlasAreas[kLayoutAtlasAreas] = {};
constinit bool g_layoutAtlasCut = false;

int32_t LayoutAtlasHalve(int32_t d) {
    const int32_t h = d / 2;
    // Halves of 2 or 3 also drop to 1: 8 gives 4, but 7 gives 1.
    return h <= 3 ? 1 : h;
}

}  // namespace

// For 1024 x 512 the list receives one 512 x 512 area, three of 256 x 256, three of 128 x 128 and
// four of 64 x 64.
int32_t QoRtAtlasCut(int32_t width, int32_t height) {
    if (g_layoutAtlasCut)
        return 0;
    g_layoutAtlasCut = true;
    int32_t n = 0;
    auto add = [&n](int32_t w, int32_t h, float ua, float va, float ub, float vb) {
        QoRtArea& a = g_layoutAtlasAreas[n++];
        a = QoRtArea{nullptr, nullptr, w, h, ua, va, ub, vb};
        QoRtAreaAdd(&a);
    };
    add(width / 2, height, 0.0f, 0.0f, 0.5f, 1.0f);
    // The right half, quartered three times; its bottom-right quarter is cut again.
    float u0 = 0.5f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    int32_t w = width / 2, h = height;
    for (int32_t cut = 0; cut < 3; ++cut) {
        w = LayoutAtlasHalve(w);
        h = LayoutAtlasHalve(h);
        const float um = (u0 + u1) * 0.5f, vm = (v0 + v1) * 0.5f;
        add(w, h, u0, v0, um, vm);
        add(w, h, um, v0, u1, vm);
        add(w, h, u0, vm, um, v1);
        if (cut == 2)
            add(w, h, um, vm, u1, v1);
        // Only the top-left corner moves, since the bottom-right quarter shares the corner (1, 1):
        // after the first cut the rest starts at (0.75, 0.5).
        u0 = um;
        v0 = vm;
    }
    return n;
}

// Clearing the flag as well lets QoRtAtlasCut fill the emptied list again.
void QoRtAreaResetForTests() {
    QoRtAreaFree = QoRtAreaList{};
    g_layoutAtlasCut = false;
}
