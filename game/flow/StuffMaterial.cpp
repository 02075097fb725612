#include "game/flow/StuffMaterial.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/qotex.h"

#include <cstdio>

namespace {

constexpr int32_t kStuffPathChars = 96;
constexpr int32_t kStuffBlendAlpha = 1;

}  // namespace

int32_t Level_LoadStuffMaterial(const char* name, QoPrimMtlHandle* out) {
    if (!out)
        return 0;
    *out = QoPrimMtlHandle{};
    if (!name || !name[0])
        return 0;
    char path[kStuffPathChars];
    const int written = std::snprintf(path, sizeof path, "stuff\\%s", name);
    if (written < 0 || written >= kStuffPathChars) {
        QO_WARNING("level texture name too long: %.32s...", name);
        return 0;
    }
    const int32_t texture = QoTexLoadDDSFile(path);
    if (!texture)
        return 0;
    if (!QoPrimMtlCreate(nullptr, out, texture, kStuffBlendAlpha, nullptr)) {
        QoTexReleaseDDS(texture);
        return 0;
    }
    return texture;
}

void Level_FreeStuffMaterial(QoPrimMtlHandle* holder, int32_t* texture) {
    if (holder)
        QoPrimMtlRelease(holder);
    if (texture && *texture) {
        QoTexReleaseDDS(*texture);
        *texture = 0;
    }
}
