/*
 * Swaps a material for a copy that names the override texture. Setting the override resolves the
 * texture to a table handle; each draw then looks for this frame's copy, else rewrites a free one,
 * else creates one until the limit is reached. The copies stay in one static array that grows
 * until it is forgotten, and frame serials decide when a copy may be rewritten.
 */
#include "davade/qo3d/qotexoverride.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotextable.h"

namespace {

struct TexOverrideSubstitute {
    QoMaterial* material;      // made by the material system, kept
    const QoMaterial* source;  // what it stood for in frame `serial`
    int32_t handle;
    uint32_t serial;
    // Fixed when the material is created, as is lit; a substitute is reused only for materials
    // that match both.
    int16_t group;
    uint8_t lit;
    uint8_t drawn;  // recorded in frame `serial`
};

struct TexOverrideState {
    const QoTexture* texture;
    int32_t handle;
    TexOverrideSubstitute substitutes[kQoTexOverrideSubstitutes];
    int32_t count;
    uint8_t fullReported;
};
constinit TexOverrideState g_texOverride = {};

// The handle the table knows the texture by; 0 when it is not there.
int32_t TexOverrideHandleOf(const QoTexture* texture) {
    if (!texture)
        return 0;
    for (int32_t handle = 1; handle <= kQoTexTableSize; ++handle)
        if (const QoTexTableEntry* e = QoTexTableEntryOf(handle); e && e->texture == texture)
            return handle;
    return 0;
}

// Whether the substitute may take new settings: not recorded in this frame
// nor in the one the render thread may be replaying.
bool TexOverrideFree(const TexOverrideSubstitute& s) {
    // Recorded in frame 10, it is held in 10 and 11 and free from 12. The unsigned difference
    // stays right when the serial wraps.
    return !s.drawn || QoMtlFrameSerial - s.serial >= 2;
}

}  // namespace

void QoRndrSetOverrideTexture(const QoTexture* texture) {
    g_texOverride.texture = texture;
    // The handle is looked up only here, so a texture added to the table later has no effect until
    // it is set again.
    g_texOverride.handle = TexOverrideHandleOf(texture);
}

const QoTexture* QoRndrOverrideTexture() { return g_texOverride.texture; }

QoMaterial* QoTexOverrideMaterial(QoMaterial* material) {
    TexOverrideState& st = g_texOverride;
    const QoRenderList* list = material ? material->renderList : nullptr;
    if (!material || !st.handle || !list)
        return material;
    const uint32_t serial = QoMtlFrameSerial;
    TexOverrideSubstitute* taken = nullptr;
    for (int32_t i = 0; i < st.count; ++i) {
        TexOverrideSubstitute& s = st.substitutes[i];
        if (s.drawn && s.serial == serial && s.source == material && s.handle == st.handle)
            return s.material;
        // The free candidate is only remembered: the scan must go on, since the copy already made
        // for this material may lie further along.
        if (!taken && TexOverrideFree(s) && s.group == list->group && s.lit == list->lit)
            taken = &s;
    }
    if (!taken && st.count < kQoTexOverrideSubstitutes) {
        QoMaterial* made = QoMtlCreate(list->group, list->lit ? 0u : uint32_t(kQoMtlCreateUnlit));
        if (made) {
            taken = &st.substitutes[st.count++];
            *taken = TexOverrideSubstitute{made, nullptr, 0, 0, list->group, list->lit, 0};
        }
    }
    if (!taken) {
        if (!st.fullReported) {
            QO_WARNING(
                "QoTexOverrideMaterial: all %d substitutes are in use; the model shows "
                "its own textures",
                kQoTexOverrideSubstitutes);
            st.fullReported = 1;
        }
        return material;
    }
    QoMaterial* m = taken->material;
    // The copy brings the material's own handles along, so the override is written after it. A
    // zero layer or override handle stays zero.
    QoMtlCopy(m, material);
    m->textureHandle = st.handle;
    if (m->shaderAttr.layerTexture[0])
        m->shaderAttr.layerTexture[0] = st.handle;
    if (m->overrideTexture)
        m->overrideTexture = st.handle;
    taken->source = material;
    taken->handle = st.handle;
    taken->serial = serial;
    taken->drawn = 1;
    return m;
}

int32_t QoTexOverrideSubstituteCount() { return g_texOverride.count; }

void QoTexOverrideForget() { g_texOverride = TexOverrideState{}; }
