/*
 * Builds the debug colour table at compile time and makes the material for the overlays on demand,
 * keeping that one pointer in a file-level variable that later calls share.
 */
#include "davade/qo3d/qodebugpalette.h"

#include "davade/qo3d/qomtl.h"
#include "davade/shaderBuilder/qoshaderattr.h"

namespace {

// Hues as 0xRRGGBB.
constexpr uint32_t kDebugPaletteHues[16] = {
    0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00, 0x00FF00, 0x00FF80, 0x00FFFF, 0x0080FF,
    0x0000FF, 0x8000FF, 0xFF00FF, 0xFF0080, 0xFF8080, 0x80FF80, 0x8080FF, 0xFFC040,
};
constexpr uint32_t kDebugPaletteLevels[4] = {255, 204, 153, 115};

struct DebugPaletteTable {
    uint32_t colours[kQoDebugPaletteSize];
};

constexpr DebugPaletteTable DebugPaletteMake() {
    DebugPaletteTable t{};
    for (int32_t k = 0; k < kQoDebugPaletteSize; ++k) {
        // Seven is odd, so k * 7 & 15 reaches all 16 hues once per block of 16 entries. Entry 17
        // takes hue 7 (0x0080FF) at level 204: g is 128 * 204 / 255 = 102, b is 204, and the
        // stored word is 0xFFCC6600, with blue above green above red.
        const uint32_t rgb = kDebugPaletteHues[(k * 7) & 15];
        const uint32_t level = kDebugPaletteLevels[k >> 4];
        const uint32_t r = ((rgb >> 16) & 0xFF) * level / 255;
        const uint32_t g = ((rgb >> 8) & 0xFF) * level / 255;
        const uint32_t b = (rgb & 0xFF) * level / 255;
        t.colours[k] = 0xFF000000u | (b << 16) | (g << 8) | r;
    }
    return t;
}

constexpr DebugPaletteTable kDebugPalette = DebugPaletteMake();

constinit QoMaterial* g_debugOverlayMaterial = nullptr;

}  // namespace

constinit const uint32_t* const QoDebugPalette = kDebugPalette.colours;

QoMaterial* QoDebugMaterialCreate(float alpha, int32_t depthMode) {
    QoMaterial* m = QoMtlCreate(-1, kQoMtlCreateUnlit);
    if (!m)
        return nullptr;
    m->r = m->g = m->b = 1.0f;
    m->alpha = alpha;
    QoMtlSetBlendMode(m, 1);
    QoMtlSetDepthMode(m, depthMode);
    QoMtlSetCullMode(m, 2);
    QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatUnlit, true);
    QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer0Colour, true);
    m->constValues.diffuseColor[0] = 0xFFFFFFFFu;
    return QoMtlUpdate(m);
}

QoMaterial* QoDebugOverlayMaterial() {
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!g_debugOverlayMaterial)
        g_debugOverlayMaterial = QoDebugMaterialCreate(1.0f, 3);
    return g_debugOverlayMaterial;
}

void QoDebugPaletteResetForTests() { g_debugOverlayMaterial = nullptr; }
