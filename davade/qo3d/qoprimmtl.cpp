/*
 * Builds unlit materials for prim batches and keeps the holders that own them in a packed array.
 * Creation checks for room, builds the material, fills the holder and lists it last, so a failed
 * build leaves the list unchanged. Release goes the other way: the list entry, then the material,
 * then the holder's fields. The list stores holder addresses, so a holder must stay at its address
 * while it is listed.
 */
#include "davade/qo3d/qoprimmtl.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"

constinit QoPrimMtlManager QoPrimMtls = {};

namespace {

QoPrimMtlManager* PrimMtl_manager(QoPrimMtlManager* manager) {
    return manager ? manager : &QoPrimMtls;
}

// An unlit material drawn from both sides, the vertex colour times the
// texture times the settings' scales, finalised.
QoMaterial* PrimMtl_build(int32_t textureHandle, int32_t blendMode, const float* settings) {
    QoMaterial* material = QoMtlCreate(-1, kQoMtlCreateUnlit);
    if (!material)
        return nullptr;
    material->r = settings ? settings[0] : 1.0f;
    material->g = settings ? settings[1] : 1.0f;
    material->b = settings ? settings[2] : 1.0f;
    material->alpha = 1.0f;
    material->textureHandle = textureHandle;
    material->shaderAttr.layerTexture[0] = textureHandle;
    QoMtlSetCullMode(material, 2);
    QoMtlSetBlendMode(material, blendMode);
    QoShaderAttrSetFeature(&material->shaderAttr, kQoFeatUnlit, true);
    QoShaderAttrSetVertex(&material->shaderAttr, kQoVtxLayer0Colour, true);
    material->constValues.diffuseColor[0] = 0xFFFFFFFFu;
    return QoMtlUpdate(material);
}

}  // namespace

QoMaterial* QoMtlCreateLayer(int32_t layer, int32_t textureHandle) {
    if (layer < 0 || layer >= 16)
        return nullptr;
    // The null settings give scales of 1. The material goes into no holder and no list.
    return PrimMtl_build(textureHandle, 1, nullptr);
}

// The holder must be empty on entry, because its fields are overwritten without releasing a
// material they name.
bool QoPrimMtlCreate(QoPrimMtlManager* manager, QoPrimMtlHandle* holder, int32_t textureHandle,
                     int32_t blendMode, const float* settings) {
    if (!holder)
        return false;
    *holder = QoPrimMtlHandle{};
    QoPrimMtlManager* m = PrimMtl_manager(manager);
    if (m != &QoPrimMtls) {
        // A release unlists its holder from the engine's manager alone.
        QO_WARNING("QoPrimMtlCreate: only the engine's prim manager lists materials");
        return false;
    }
    // Checked before the build, so no material is made that could not be listed. A count of 63
    // still passes and fills the last slot.
    if (m->count < 0 || m->count >= kQoPrimMtlManagerCapacity) {
        QO_WARNING("QoPrimMtlCreate: the prim manager holds %d materials", m->count);
        return false;
    }
    QoMaterial* material = PrimMtl_build(textureHandle, blendMode, settings);
    if (!material)
        return false;
    holder->material = material;
    holder->frame = QoMtlFrameSerial;
    m->holders[m->count++] = holder;
    return true;
}

void QoPrimMtlRemove(QoPrimMtlManager* manager, QoPrimMtlHandle* holder) {
    QoPrimMtlManager* m = PrimMtl_manager(manager);
    for (int32_t i = 0; holder && i < m->count; ++i) {
        if (m->holders[i] != holder)
            continue;
        // Closes the gap and keeps the order: removing B from A, B, C moves C to slot 1, clears
        // slot 2 and leaves a count of 2.
        for (int32_t j = i + 1; j < m->count; ++j)
            m->holders[j - 1] = m->holders[j];
        m->holders[--m->count] = nullptr;
        return;
    }
}

void QoPrimMtlRelease(QoPrimMtlHandle* holder) {
    if (!holder || !holder->material)
        return;
    // Unlisted while the holder is still filled, so the list keeps no pointer to an emptied
    // holder. A second release finds no material and returns early.
    QoPrimMtlRemove(&QoPrimMtls, holder);
    QoMtlRelease(holder->material);
    *holder = QoPrimMtlHandle{};
}

uint32_t QoFrameNumber() { return QoFrameCount; }

// Clears the list alone; the listed holders keep their materials.
void QoPrimMtlResetForTests() { QoPrimMtls = QoPrimMtlManager{}; }
