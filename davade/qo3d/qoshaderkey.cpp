// The shader key: the CRC-16 table, the summary, the 107-byte record and the
// two key makers.
#include "davade/qo3d/qoshaderkey.h"

#include <cstring>

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qocore/qocrc16.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "davade/shaderBuilder/qoshadertexts.h"

namespace {

// Reduces a shader request to a 32-bit key in three stages: the description is hashed into one
// summary word, laid out behind that word in a fixed 107-byte record, and the record is run
// through CRC-16 in both directions. The named key fills the same record from two words and skips
// the summary. Besides the description, the result depends on the render set-up, two settings and,
// unless it is left out, the build stamp, so these must be settled before keys are made. Moving a
// record byte or reordering the mixed words changes the keys of existing shaders.
uint32_t ShaderKeyRotl(uint32_t v, int32_t n) { return (v << n) | (v >> (32 - n)); }

// The summary's inputs mixed a word at a time (the mixing steps of
// MurmurHash3's 32-bit form).
struct ShaderKeySummary {
    uint32_t hash = 0x51A6E3D7u;
    // Order matters: the same two words added the other way round give another hash. No word count
    // is mixed in at the end, because the summary adds the same number of words on each call.
    void add(uint32_t value) {
        value *= 0xCC9E2D51u;
        value = ShaderKeyRotl(value, 15) * 0x1B873593u;
        hash = ShaderKeyRotl(hash ^ value, 13) * 5 + 0xE6546B64u;
    }
    uint32_t result() const {
        uint32_t h = hash;
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        return h ^ (h >> 16);
    }
};

// Writes the low byte first whatever the host's order: 0x00001000 becomes 00 10 00 00.
void ShaderKeyPut32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace

// The table is complete before the entry point runs.
void QoShaderKeyInit() {}

// With n of 0 or less the loop does not run and the result is the start value 0xFFFF.
uint16_t QoShaderCrc16(const uint8_t* bytes, int32_t n, bool backwards) {
    QoShaderKeyInit();
    uint16_t crc = 0xFFFF;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[backwards ? n - 1 - i : i];
        crc = uint16_t((crc << 8) ^ QoCrc16Table[((crc >> 8) ^ b) & 0xFF]);
    }
    return crc;
}

uint32_t QoShaderDescSummary(const ShaderBuildDesc* d) {
    const QoShaderAttr* a = d->attr;
    static const QoMaterial kNone{};
    const QoMaterial& m = d->mtl ? *d->mtl : kNone;
    const int32_t limit = d->textureLimit;
    ShaderKeySummary s;
    // The description.
    s.add(uint32_t(d->level));
    s.add(uint32_t(d->passFlags));
    s.add(uint32_t(d->shadowPass) | uint32_t(d->albedoOutput) << 1 |
          uint32_t(d->normalOutput) << 2 | uint32_t(d->motionBlurPass) << 3 |
          uint32_t(d->depthOutput) << 4 | uint32_t(d->deferred) << 5 |
          uint32_t(d->mrtAlphaBlend) << 6 | uint32_t(d->useShadowMap) << 7 |
          uint32_t(d->forwardLights) << 8 | uint32_t(d->lowCost) << 9);
    s.add(d->targetCount);
    // The block: textures by presence.
    s.add(a->version < 2 ? a->version : 2);
    // An id equal to the limit counts as absent. With limit 0, layer ids {17, 0, 9, 0} and a
    // surface texture, the bits are 1 + 4 + 32 = 0x25. The layers must stay within bits 0 to 3, as
    // bit 4 is the reflectivity texture.
    uint32_t present = 0;
    for (int32_t i = 0; i < kQoShaderLayers; ++i)
        present |= uint32_t(a->layerTexture[i] > limit) << i;
    present |= uint32_t(a->reflectivityTexture > limit) << 4;
    present |= uint32_t(a->surfaceTexture > limit) << 5;
    present |= uint32_t(a->specularTexture > limit) << 6;
    present |= uint32_t(m.overrideTexture > limit) << 7;
    s.add(present);
    s.add(uint32_t(a->layerCombine[0]) | uint32_t(a->layerCombine[1]) << 8 |
          uint32_t(a->layerCombine[2]) << 16);
    // Factors 0.4 and 0.9 both add 1, so changing the factor below 1 needs no new program.
    s.add(a->fresnelFactor < 1.0f ? 1 : 0);
    s.add(uint32_t(a->lightmapUvSet) | uint32_t(a->surfaceUvSet) << 8 |
          uint32_t(a->specularUvSet) << 16 | uint32_t(a->layer1UvSet) << 24);
    s.add(uint32_t(a->layer2UvSet) | uint32_t(a->layer3UvSet) << 8 |
          uint32_t(a->vertexFetchUvSet) << 16 | uint32_t(a->shadowLayerAlpha != 0) << 24);
    uint32_t vertexBits = 0;
    std::memcpy(&vertexBits, a->vertexBytes, 4);
    s.add(vertexBits);
    uint32_t features[2] = {};
    std::memcpy(features, a->featureBytes, 8);
    s.add(features[0]);
    s.add(features[1]);
    s.add(uint32_t(a->texAnimFrames > 0) | uint32_t(a->texAnimCurves > 0) << 1 |
          uint32_t(a->forwardDirectional != 0) << 2 | uint32_t(a->forwardPoint != 0) << 3);
    // The material.
    s.add(uint32_t(QoShaderMtlBlendMode(&m)) | uint32_t(m.opacityBits & 7) << 4 |
          uint32_t(m.deferredClass & 3) << 8 | uint32_t(m.noMrtBlend != 0) << 12 |
          uint32_t(m.alphaTested != 0) << 13 | uint32_t(m.previousPosition != 0) << 14 |
          uint32_t(m.use2dW != 0) << 15 | uint32_t(m.perspectiveDivide != 0) << 16 |
          uint32_t(m.forcePs20 != 0) << 17);
    s.add(uint32_t(m.motionBlurSamples));
    // The render set-up and settings the rules read.
    const QoShaderRenderSetup& r = QoShaderSetup;
    // These are globals and not part of the description: the same request gets another key once
    // one of them changes.
    s.add(uint32_t(r.separateDepthTexture != 0) | uint32_t(r.depthPackedRgb != 0) << 1 |
          uint32_t(r.depthFloat != 0) << 2 | uint32_t(r.lightmapToDiffuse != 0) << 3 |
          uint32_t(g_pcSettings.UseHires != 0) << 4 |
          uint32_t(g_pcSettings.AllowVendorExtensions != 0) << 5);
    return s.result();
}

void QoShaderKeyRecord(const ShaderBuildDesc* d, bool stampFree, uint8_t r[kQoShaderKeyBytes]) {
    // Bytes that no rule below writes, such as 40 and 63 to 106, are hashed too, and the key maker
    // passes an uninitialised array. Without the clearing, equal requests could get different
    // keys.
    std::memset(r, 0, kQoShaderKeyBytes);
    const QoShaderAttr* a = d->attr;
    static const QoMaterial kNone{};
    const QoMaterial& m = d->mtl ? *d->mtl : kNone;
    const bool shadow = d->shadowPass;
    const bool notShadow = !shadow;
    const int32_t limit = d->textureLimit;
    auto F = [a](int32_t bit) { return QoShaderAttrFeature(a, bit); };
    auto V = [a](int32_t bit) { return QoShaderAttrVertex(a, bit); };

    ShaderKeyPut32(r, QoShaderDescSummary(d));
    // A shadow pass replaces the feature bytes with one constant, leaving bytes 8 to 11 zero. The
    // features still count through the summary and the single flags further down.
    if (shadow) {
        ShaderKeyPut32(r + 4, 0x00001000u);
    } else {
        std::memcpy(r + 4, a->featureBytes, 4);
        // Bits 6 and 7 of the first feature byte and bit 0 of the second are dropped here, but the
        // summary has already mixed them in.
        r[4] &= uint8_t(~0xC0);
        r[5] &= uint8_t(~0x01);
        std::memcpy(r + 8, a->featureBytes + 4, 4);
    }
    if (!stampFree)
        std::memcpy(r + 12, QoShaderBuildStamp(), 8);
    r[20] = 1;
    r[21] = notShadow && (F(kQoFeatNormalMap) || F(kQoFeatParallaxMap)) ? a->surfaceUvSet : 0;
    r[22] = notShadow && a->specularTexture > limit ? a->specularUvSet : 0;
    // A shadow pass needs the layer textures only for the alpha test, so without it bytes 23 to 26
    // stay 0.
    const bool layersDrawn = notShadow || m.alphaTested;
    r[23] = layersDrawn && QoShaderLayer0Textured(d) ? 1 : 0;
    const uint8_t selectors[3] = {a->layer1UvSet, a->layer2UvSet, a->layer3UvSet};
    for (int32_t k = 0; k < 3; ++k) {
        if (d->level >= 2 && layersDrawn && a->layerTexture[k + 1] > limit)
            r[24 + k] = selectors[k];
        if (d->level >= 2 && notShadow && F(kQoFeatLayer1 + k) &&
            a->layerCombine[k] != kQoCombineNone)
            r[28 + k] = a->layerCombine[k];
    }
    r[27] = notShadow && (F(kQoFeatVtfDisplacement) || F(kQoFeatVtfNormalMap)) ? a->vertexFetchUvSet
                                                                               : 0;
    r[31] = 1;
    r[32] = 1;
    r[33] = d->normalOutput;
    r[34] = d->motionBlurPass;
    r[35] = d->depthOutput;
    const bool surface = a->surfaceTexture > limit;
    // The normal map wins over the parallax map: with both features and a surface texture the byte
    // is 2.
    r[36] = notShadow && F(kQoFeatNormalMap) && surface     ? 2
            : notShadow && F(kQoFeatParallaxMap) && surface ? 1
                                                            : 0;
    r[37] = notShadow && F(kQoFeatReflectivity2) ? (a->reflectivityTexture > limit ? 2 : 1) : 0;
    r[38] = a->texAnimFrames > 0;
    r[39] = a->texAnimCurves > 0;
    r[41] = notShadow && F(kQoFeatDapple);
    r[42] = shadow;
    r[43] = F(kQoFeatSwizzledNormals);
    r[44] = d->mrtAlphaBlend;
    r[45] = V(kQoVtxNormalData0) || V(kQoVtxNormalData1);
    r[46] = V(kQoVtxFastBlend);
    r[47] = d->useShadowMap;
    // The && turns the masked flag into 0 or 1, so a flag above bit 7 is not lost in the byte.
    r[48] = shadow && (d->passFlags & SHADER_PASS_DUAL_PARABOLOID);
    r[49] = shadow && (d->passFlags & SHADER_PASS_CUBE);
    r[50] = shadow && m.alphaTested;
    r[51] = uint8_t(a->version);
    r[52] = d->forwardLights;
    r[53] = a->forwardDirectional;
    r[54] = a->forwardPoint;
    r[55] = a->forwardExtra;
    if (QoShaderAttrSkinned(a)) {
        // The first weight bit alone gives 2, both give 3 and neither gives 4, which keeps a
        // skinned block without weight bits apart from an unskinned one, whose byte is 0.
        const int32_t code =
            2 * (F(kQoFeatSkinWeights1) ? 1 : 0) + (F(kQoFeatSkinWeights2) ? 1 : 0);
        r[56] = uint8_t(code ? code : 4);
    }
    r[57] = uint8_t(d->level);
    r[58] = d->lowCost;
    r[59] = QoShaderMtlBlendMode(&m) != 0;
    r[60] = m.use2dW;
    r[61] = m.perspectiveDivide;
    r[62] = notShadow && QoShaderMtlParticle(d->mtl);
}

uint32_t QoShaderKeyHash(const uint8_t record[kQoShaderKeyBytes]) {
    // Both CRCs in one pass: two independent chains.
    QoShaderKeyInit();
    uint32_t h1 = 0xFFFF;
    uint32_t h2 = 0xFFFF;
    for (int32_t i = 0; i < kQoShaderKeyBytes; ++i) {
        // The mask keeps each chain at 16 bits, so the two halves join without overlap: 0x1234 and
        // 0xABCD give 0x1234ABCD.
        h1 = ((h1 << 8) ^ QoCrc16Table[((h1 >> 8) ^ record[kQoShaderKeyBytes - 1 - i]) & 0xFF]) &
             0xFFFF;
        h2 = ((h2 << 8) ^ QoCrc16Table[((h2 >> 8) ^ record[i]) & 0xFF]) & 0xFFFF;
    }
    return h1 << 16 | h2;
}

uint32_t QoShaderBuildKey(const ShaderBuildDesc* desc, bool stampFree) {
    // The manager's look-up skips key 0, so such a request is not matched with an earlier shader.
    if (!desc || !desc->attr || (desc->passFlags & SHADER_PASS_MOTION_BLUR))
        return 0;
    uint8_t record[kQoShaderKeyBytes];
    QoShaderKeyRecord(desc, stampFree, record);
    return QoShaderKeyHash(record);
}

uint32_t QoShaderBuildNamedKey(uint32_t a, uint32_t b) {
    uint8_t record[kQoShaderKeyBytes] = {};
    ShaderKeyPut32(record + 4, a);
    ShaderKeyPut32(record + 8, b);
    std::memcpy(record + 12, QoShaderBuildStamp(), 8);
    record[20] = 1;
    return QoShaderKeyHash(record);
}
