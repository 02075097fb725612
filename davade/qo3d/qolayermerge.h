// Three-layer lightmaps merged into one texture when a scene is loaded
// without "UseHires": the three DXT1 layers are averaged texel by texel into
// a new DXT1 texture of the same size and levels, the lightmap switches to
// the single-texture kind (5) that draws it, and the three source textures
// are released. It keeps the texture memory and the per-pixel work of such
// lightmaps low on ordinary settings. Loading thread, before the scene is
// drawn.
#pragma once

#include <cstdint>

struct QoScene;
struct QoTexSet;

constexpr int32_t kQoLightmapKindSingle = 5;
constexpr int32_t kQoLightmapKindSingleDeferred = 6;

// The byte the merge stores for three layer bytes: their mean, rounded down.
inline uint8_t QoLayerMergeByte(uint8_t a, uint8_t b, uint8_t c) {
    return uint8_t((uint32_t(a) + b + c) / 3u);
}

// Merges the lightmaps of the scene's draw block, in order: a single-texture
// lightmap (kind 5 or 6) stays; one whose three layers are one texture turns
// kind 5 without a new texture; a triple merged before in this call takes
// that texture; else, when the three are textures of the scene's own set
// (not shared), all three DXT1 of one size and level count, every level is
// merged into a new texture. The merged texture becomes the lightmap's first
// texture, the other two 0. Any other triple is left as it is (reported).
// Once every lightmap is done, each source no lightmap names any more is
// released and the set's slots that named it are cleared, the first slot of
// a merge taking the merged texture (so that it goes with the scene); a
// merge none of whose sources can go is undone. Nothing for a null scene or
// set, a scene without lightmaps, or with "UseHires" on. Returns the merged
// textures kept.
int32_t QoLayerMergeScene(QoScene* scene, QoTexSet* set);
