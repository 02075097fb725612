// The shader-attribute block: initialiser, layer amounts, bit setters and the
// predicate table.
#include "davade/shaderBuilder/qoshaderattr.h"

#include <cstring>

namespace {

// The bit number counts within the array that the flag selects, so the same number means different
// things for the two kinds.
struct QoShaderAttrPredicateBit {
    bool vertex;  // a vertex bit, else a feature bit
    int32_t bit;
};

// One entry per QoShaderPredicate, in order (the table of qoshaderattr.h).
constexpr QoShaderAttrPredicateBit kQoShaderAttrPredicates[kQoPredCount] = {
    {false, kQoFeatAnisotropic},   {false, kQoFeatAnisotropicFlip}, {false, kQoFeatPhong},
    {false, kQoFeatZubo},          {false, kQoFeatDiffuseEnv},      {false, kQoFeatFresnel},
    {false, kQoFeatReflectivity2}, {true, kQoVtxLayer1Alpha},       {true, kQoVtxLayer1Alpha + 1},
    {true, kQoVtxLayer1Alpha + 2},
};

// Bit 30 lands in byte 3 (30 >> 3) with mask 0x40 (30 & 7 is 6). A number outside the array is
// ignored, so nothing beyond the given bytes is written.
void QoShaderAttrSetBit(uint8_t* bytes, int32_t count, int32_t bit, bool on) {
    if (bit < 0 || bit >= count * 8)
        return;
    const uint8_t mask = uint8_t(1u << (bit & 7));
    bytes[bit >> 3] = on ? uint8_t(bytes[bit >> 3] | mask) : uint8_t(bytes[bit >> 3] & ~mask);
}

}  // namespace

void QoShaderAttrSetFeature(QoShaderAttr* a, int32_t bit, bool on) {
    // The count is in bytes: 8 admits bits 0 to 63, and the 4 of the vertex setter admits bits 0
    // to 31.
    QoShaderAttrSetBit(a->featureBytes, 8, bit, on);
}

void QoShaderAttrSetVertex(QoShaderAttr* a, int32_t bit, bool on) {
    QoShaderAttrSetBit(a->vertexBytes, 4, bit, on);
}

void QoShaderAttrInit(QoShaderAttr* a) {
    // Clears padding along with the fields. It has to come first, since the values below would
    // otherwise be wiped.
    std::memset(static_cast<void*>(a), 0, sizeof *a);
    a->version = 2;
    a->forwardDirectional = 1;
    a->forwardPoint = 1;
    a->forwardExtra = 0;
}

void QoShaderAttrSetLayerAmount(QoShaderAttr* a, int32_t layer, float value) {
    if (!a || layer < 0 || layer >= kQoShaderLayers)
        return;
    // NaN counts as 0.
    a->layerAmount[layer] = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

bool QoShaderAttrPredicate(const QoShaderAttr* a, int32_t predicate) {
    if (predicate < 0 || predicate >= kQoPredCount)
        return false;
    // Indexed by the enum value, so a predicate added or moved in QoShaderPredicate needs the same
    // change in the table.
    const QoShaderAttrPredicateBit& p = kQoShaderAttrPredicates[predicate];
    return p.vertex ? QoShaderAttrVertex(a, p.bit) : QoShaderAttrFeature(a, p.bit);
}
