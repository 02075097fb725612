/*
 * Loads a texture by name, wraps it in a prim material held by the caller, and releases the two
 * together.
 */
#include "game/flow/StuffMaterial.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qotex.h"

#include <cstdio>

namespace {

// Counts the terminator: after the six characters of the folder prefix, a name may have at most
// 89.
constexpr int32_t kStuffPathChars = 96;
constexpr int32_t kStuffBlendAlpha = 1;

}  // namespace

int32_t Level_LoadStuffTexture(const char* name) {
    if (!name || !name[0])
        return 0;
    char path[kStuffPathChars];
    const int written = std::snprintf(path, sizeof path, "stuff\\%s", name);
    if (written < 0 || written >= kStuffPathChars) {
        QO_WARNING("level texture name too long: %.32s...", name);
        return 0;
    }
    return QoTexLoadDDSFile(path);
}

// Overwrites the holder without releasing it, so it must not still own a material.
bool Level_MakeStuffMaterial(int32_t texture, QoPrimMtlHandle* out) {
    if (!out)
        return false;
    *out = QoPrimMtlHandle{};
    return texture && QoPrimMtlCreate(nullptr, out, texture, kStuffBlendAlpha, nullptr);
}

void Level_FreeStuffMaterial(QoPrimMtlHandle* holder, int32_t* texture) {
    if (holder)
        QoPrimMtlRelease(holder);
    // Zeroing the handle makes a repeated call skip the texture release.
    if (texture && *texture) {
        QoTexReleaseDDS(*texture);
        *texture = 0;
    }
}
