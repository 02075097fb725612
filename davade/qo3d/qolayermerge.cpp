#include "davade/qo3d/qolayermerge.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexload.h"
#include "davade/qo3d/qotextable.h"

#include <squish.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kLayerMergeBlockBytes = 8;

struct LayerMergeEntry {
    int32_t layers[3];
    int32_t merged;
};

// The set's slot of a handle that is the scene's own, -1 when the set does
// not hold it or holds it as shared.
int32_t LayerMergeOwnSlot(const QoTexSet* set, int32_t handle) {
    for (int32_t i = 0; i < set->count; ++i)
        if (set->ids[i] == handle)
            return set->entries && (set->entries[i].flags & kQoTexSetEntryShared) ? -1 : i;
    return -1;
}

const QoTexture* LayerMergeTexture(int32_t handle) {
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    return e ? e->texture : nullptr;
}

// True when the three layers can be merged: loaded 2-D DXT1 textures of the
// scene's own, of one size and level count.
bool LayerMergeFits(const QoTexSet* set, const int32_t* layers) {
    const QoTexture* first = LayerMergeTexture(layers[0]);
    for (int32_t k = 0; k < 3; ++k) {
        const QoTexture* t = LayerMergeTexture(layers[k]);
        if (!t || !first || !QoTexIsLoaded(layers[k]) || LayerMergeOwnSlot(set, layers[k]) < 0)
            return false;
        if ((t->format != kQoTexFormatDxt1 && t->format != kQoTexFormatDxt1a) ||
            (t->kindFlags & kQoTexKindCube) || t->width != first->width ||
            t->height != first->height || t->levelCount != first->levelCount || t->levelCount < 1)
            return false;
    }
    return true;
}

// Averages one level of the three layers into the merged texture, block by
// block. False when a level cannot be locked or its rows do not fit.
bool LayerMergeLevel(const int32_t* layers, int32_t merged, int32_t level, int32_t width,
                     int32_t height) {
    const uint32_t w = uint32_t(width) >> level ? uint32_t(width) >> level : 1u;
    const uint32_t h = uint32_t(height) >> level ? uint32_t(height) >> level : 1u;
    const uint32_t blocksX = (w + 3) / 4, blocksY = (h + 3) / 4;
    const uint32_t rowBytes = blocksX * kLayerMergeBlockBytes;
    const uint8_t* src[3] = {};
    uint32_t pitch[4] = {};
    int32_t locked = 0;
    bool ok = true;
    for (; locked < 3 && ok; ++locked) {
        src[locked] = QoTexLockLevel(layers[locked], level, &pitch[locked]);
        ok = src[locked] && pitch[locked] >= rowBytes;
    }
    uint8_t* dst = ok ? QoTexLockLevel(merged, level, &pitch[3]) : nullptr;
    ok = ok && dst && pitch[3] >= rowBytes;
    if (ok) {
        uint8_t texels[3][64];
        uint8_t mean[64];
        for (uint32_t by = 0; by < blocksY; ++by)
            for (uint32_t bx = 0; bx < blocksX; ++bx) {
                const size_t at = size_t(bx) * kLayerMergeBlockBytes;
                for (int32_t k = 0; k < 3; ++k)
                    squish::Decompress(texels[k], src[k] + size_t(by) * pitch[k] + at,
                                       squish::kDxt1);
                for (int32_t i = 0; i < 64; ++i)
                    mean[i] = QoLayerMergeByte(texels[0][i], texels[1][i], texels[2][i]);
                squish::Compress(mean, dst + size_t(by) * pitch[3] + at,
                                 squish::kDxt1 | squish::kColourClusterFit);
            }
    }
    if (dst)
        QoTexUnlockLevel(merged, level);
    for (int32_t k = 0; k < locked; ++k)
        if (src[k])
            QoTexUnlockLevel(layers[k], level);
    return ok;
}

// A new texture holding the mean of the three layers at every level; 0 when
// it cannot be made or filled.
int32_t LayerMergeMake(const int32_t* layers) {
    const QoTexture* first = LayerMergeTexture(layers[0]);
    const int32_t width = first->width, height = first->height, levels = first->levelCount;
    const int32_t merged = QoTexCreateBlank(width, height, first->format, levels);
    if (!merged)
        return 0;
    for (int32_t l = 0; l < levels; ++l)
        if (!LayerMergeLevel(layers, merged, l, width, height)) {
            QoTexReleaseDDS(merged);
            return 0;
        }
    return merged;
}

// True when a lightmap of the block names the texture.
bool LayerMergeNamed(const QoSceneDrawBlock* draw, int32_t handle) {
    for (int32_t i = 0; i < draw->lightmapCount; ++i)
        for (int32_t k = 0; k < 3; ++k)
            if (draw->lightmaps[i].textures[k] == handle)
                return true;
    return false;
}

// The entry's sources that no lightmap names any more released, and the
// set's slots that named them cleared, the first taking the merged texture.
// False, with nothing released, when none of them can go (the merged
// texture would then have no slot to go with the scene).
bool LayerMergeRelease(const QoSceneDrawBlock* draw, QoTexSet* set, const LayerMergeEntry& e) {
    bool gone[3] = {};
    bool any = false;
    for (int32_t k = 0; k < 3; ++k) {
        gone[k] = !LayerMergeNamed(draw, e.layers[k]);
        any = any || gone[k];
    }
    if (!any)
        return false;
    bool placed = false;
    for (int32_t i = 0; i < set->count; ++i)
        for (int32_t k = 0; k < 3; ++k)
            if (gone[k] && set->ids[i] == e.layers[k]) {
                set->ids[i] = placed ? 0 : e.merged;
                placed = true;
                break;
            }
    for (int32_t k = 0; k < 3; ++k)
        if (gone[k] && (k == 0 || e.layers[k] != e.layers[0]) &&
            (k < 2 || e.layers[2] != e.layers[1]))
            QoTexReleaseDDS(e.layers[k]);
    return true;
}

}  // namespace

int32_t QoLayerMergeScene(QoScene* scene, QoTexSet* set) {
    if (!scene || !set || !set->ids || g_pcSettings.UseHires)
        return 0;
    QoSceneDrawBlock* draw = scene->draw;
    if (!draw || !draw->lightmaps || draw->lightmapCount <= 0)
        return 0;
    // Every merge is made while all the sources still exist; the sources go
    // afterwards, each once no lightmap names it.
    std::vector<LayerMergeEntry> cache;
    cache.reserve(size_t(draw->lightmapCount));
    std::vector<int32_t> entryOf(size_t(draw->lightmapCount), -1);
    std::vector<int32_t> kindOf(size_t(draw->lightmapCount), 0);
    for (int32_t i = 0; i < draw->lightmapCount; ++i) {
        QoLightmapRecord& l = draw->lightmaps[i];
        if (l.kind == kQoLightmapKindSingle || l.kind == kQoLightmapKindSingleDeferred)
            continue;
        const int32_t* t = l.textures;
        if (t[0] == t[1] && t[1] == t[2]) {
            l.kind = kQoLightmapKindSingle;
            continue;
        }
        int32_t entry = -1;
        for (size_t e = 0; e < cache.size(); ++e)
            if (cache[e].layers[0] == t[0] && cache[e].layers[1] == t[1] &&
                cache[e].layers[2] == t[2])
                entry = int32_t(e);
        if (entry < 0) {
            if (!LayerMergeFits(set, t)) {
                QO_DEBUG_MSG(
                    "lightmap %d kept in three layers: not three DXT1 textures of the "
                    "scene's own of one size",
                    i);
                continue;
            }
            const int32_t merged = LayerMergeMake(t);
            if (!merged) {
                QO_WARNING("lightmap %d kept in three layers: the merged texture cannot be made",
                           i);
                continue;
            }
            entry = int32_t(cache.size());
            cache.push_back({{t[0], t[1], t[2]}, merged});
        }
        entryOf[size_t(i)] = entry;
        kindOf[size_t(i)] = l.kind;
        l.kind = kQoLightmapKindSingle;
        l.textures[0] = cache[size_t(entry)].merged;
        l.textures[1] = l.textures[2] = 0;
    }
    int32_t made = 0;
    for (size_t e = 0; e < cache.size(); ++e) {
        if (LayerMergeRelease(draw, set, cache[e])) {
            ++made;
            continue;
        }
        // Every source is still drawn elsewhere: the lightmaps keep them.
        for (int32_t i = 0; i < draw->lightmapCount; ++i)
            if (entryOf[size_t(i)] == int32_t(e)) {
                QoLightmapRecord& l = draw->lightmaps[i];
                std::memcpy(l.textures, cache[e].layers, sizeof l.textures);
                l.kind = kindOf[size_t(i)];
            }
        QoTexReleaseDDS(cache[e].merged);
    }
    return made;
}
