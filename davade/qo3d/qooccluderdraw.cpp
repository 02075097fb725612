/*
 * Emits an occluder list as coloured triangles through the primitive calls. QoOccluderListDraw
 * picks the path by the list's prepared flag, because the projected corners are filled in by
 * QoOccluderListPrepare; a quad added later clears the flag and sends the list back to the world
 * path. Both paths share the materials and the running colour seed kept in QoOccluderDisplay.
 */
#include "davade/qo3d/qooccluderdraw.h"

#include "davade/qo3d/qodebugpalette.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qoprim.h"

constinit QoOccluderDisplayState QoOccluderDisplay = {};

namespace {

constexpr int32_t kOccluderDrawFormat = 5;
// The corners of a quad's two triangles.
constexpr int32_t kOccluderDrawCorners[6] = {0, 1, 2, 2, 3, 0};

// A linear congruential step whose unsigned arithmetic wraps modulo 2^32. From seed 0 the first
// colour is 0xFF6EF35F; the forced alpha goes into the returned value, not into the seed.
uint32_t OccluderDrawNextColour() {
    uint32_t& x = QoOccluderDisplay.colourSeed;
    x = x * 1664525u + 1013904223u;
    return x | 0xFF000000u;
}

QoMaterial* OccluderDrawMaterial(int32_t form, int32_t which) {
    // Folds any nonzero switch to 1, which keeps the index inside the array.
    which = which ? 1 : 0;
    QoMaterial*& slot = QoOccluderDisplay.materials[form][which];
    if (slot)
        return slot;
    slot = QoDebugMaterialCreate(which ? 0.5f : 1.0f, which ? 3 : 1);
    return slot;
}

// An occluder's two triangles at four corners in the generator's next colour,
// as 2-D (clip space) or 3-D vertices.
void OccluderDrawQuad(const QoVec4* corners, bool screen) {
    const uint32_t colour = OccluderDrawNextColour();
    for (int32_t c : kOccluderDrawCorners) {
        const QoVec4& p = corners[c];
        QoPrimVtxColour(0, colour);
        if (screen)
            QoPrimVtxPos2D(0, p.x, p.y, p.z);
        else
            QoPrimVtxPos(0, p.x, p.y, p.z);
    }
}

void OccluderDrawScreen(const QoOccluderList* list, int32_t which) {
    if (!list->order)
        return;
    QoPrimPushCoordSys(1, 0);
    if (QoPrim2dBegin(kQoPrimTypeTriList, kOccluderDrawFormat, OccluderDrawMaterial(0, which), 0,
                      0)) {
        for (int32_t i = 0; i < list->count && i < list->capacity; ++i) {
            const int32_t k = list->order[i];
            if (k < 0 || k >= list->count)
                continue;
            const QoOccluder& o = list->items[k];
            if (o.minW < 0.0f || o.maxW < 0.0f)
                continue;
            OccluderDrawQuad(o.screenCorners, true);
        }
        QoPrim2dEnd(0);
    }
    // Stands outside the begin test so that the push above is undone even when the begin fails.
    QoPrimPopCoordSys(0);
}

void OccluderDrawWorld(const QoOccluderList* list, int32_t which) {
    const int32_t count = list->count < list->capacity ? list->count : list->capacity;
    if (count <= 0)
        return;
    // The vertex count is declared up front, so it has to match the 6 vertices each quad emits: 3
    // occluders make 18.
    if (!QoPrim3dBegin(kQoPrimTypeTriList, kOccluderDrawFormat, OccluderDrawMaterial(1, which),
                       nullptr, uint32_t(count) * 6u, 0, 0, nullptr))
        return;
    for (int32_t k = 0; k < count; ++k)
        OccluderDrawQuad(list->items[k].corners, false);
    QoPrim3dEnd(0);
}

}  // namespace

void QoOccluderListDraw(const QoOccluderList* list, int32_t which) {
    if (!list || !list->items)
        return;
    if (list->prepared)
        OccluderDrawScreen(list, which);
    else
        OccluderDrawWorld(list, which);
}

void QoOccluderDisplayResetForTests() { QoOccluderDisplay = {}; }
